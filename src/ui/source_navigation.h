#pragma once

#include <QObject>
#include <QPointer>

class QListView;
class QWidget;

namespace lintwin {

class GoToLineDialog;
class ResultNavigation;
struct ScanResults;

// Navigation from the source list: a click or Enter on a repeated line selects its entry in
// the results, the way selecting an entry selects its line; Enter on a line that is not
// repeated passes on to the window. Ctrl+G asks for a line number and selects that line.
class SourceNavigation final : public QObject {
    Q_OBJECT

public:
    SourceNavigation(const ScanResults& scanResults, ResultNavigation& results, QListView& source,
                     QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the current source line is repeated, its entry then shown.
    bool showEntryOfCurrentLine();
    void askForLine();

    const ScanResults& m_scanResults;
    ResultNavigation& m_results;
    QListView& m_source;
    QWidget& m_window;
    QPointer<GoToLineDialog> m_dialog;
};

}  // namespace lintwin
