#pragma once

#include <QDialog>

#include <cstddef>
#include <functional>

class QLabel;
class QLineEdit;

namespace lintwin {

// Asks for the number of a source line. A number the source has no line for is refused with
// the reason, and the dialog stays open to be mended.
class GoToLineDialog final : public QDialog {
    Q_OBJECT

public:
    // `lineCount` tells how many lines the source has when OK is pressed: a load may still be
    // adding lines.
    GoToLineDialog(std::function<std::size_t()> lineCount, QWidget* mainWindow);

    // The 0-based line chosen, once accepted.
    std::size_t line() const { return m_line; }

    void accept() override;

private:
    std::function<std::size_t()> m_lineCount;
    QLineEdit* m_number;
    QLabel* m_problem;
    std::size_t m_line = 0;
};

}  // namespace lintwin
