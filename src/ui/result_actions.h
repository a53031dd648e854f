#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace lintwin {

class MainWindowState;
class SourceDecoding;

// What can be done with complete results, below the popup's own entry: save the file without
// its repeats (Ctrl+S), put all the entries on the clipboard (Ctrl+Shift+C) and save them to a
// file. All wait for a scan that ran to its end; a stopped one has only part of the results.
class ResultActions final : public QObject {
    Q_OBJECT

public:
    // The shortcuts act anywhere in `window`.
    ResultActions(MainWindowState& state, const SourceDecoding& decoding, QMenu* popup,
                  QWidget* window);

private:
    void updateEnabled();
    void saveCopyWithoutRepeats();
    void copyAllEntries();
    void saveEntries();

    MainWindowState& m_state;
    const SourceDecoding& m_decoding;
    QAction* m_saveCopy;
    QAction* m_copyAll;
    QAction* m_saveEntries;
};

}  // namespace lintwin
