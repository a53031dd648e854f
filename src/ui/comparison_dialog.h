#pragma once

#include "finder/comparison.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace lintwin {

// The choices of how the next scan compares lines, shown as they stand. OK takes them only
// when the key fields and their separator can be read; else the dialog says why and stays.
class ComparisonDialog final : public QDialog {
    Q_OBJECT

public:
    ComparisonDialog(const Comparison& current, QWidget* mainWindow);

    // Once accepted: the choices made.
    const Comparison& comparison() const { return m_comparison; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The choices as they stand, or nothing with the reason shown.
    std::optional<Comparison> readChoices();

    QCheckBox* m_ignoreCase;
    QCheckBox* m_ignoreSpace;
    QSpinBox* m_skipFields;
    QSpinBox* m_skipChars;
    QSpinBox* m_checkChars;
    QLineEdit* m_keyFields;
    QLineEdit* m_separator;
    QLabel* m_problem;
    Comparison m_comparison;
};

}  // namespace lintwin
