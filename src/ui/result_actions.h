#pragma once

#include "finder/removal_rule.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace lintwin {

class MainWindowState;
class SourceDecoding;

// What can be done with complete results, below the popup's own entry: save the file without
// its repeats (Ctrl+S) or by another rule (keeping last occurrences, or only the lines that
// occur once), put all the entries on the clipboard (Ctrl+Shift+C) and save them to a file.
// All wait for a scan that ran to its end; a stopped one has only part of the results.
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
    QAction* addSaveEntry(QMenu* popup, const char* name, const QString& text, RemovalRule rule);

    MainWindowState& m_state;
    const SourceDecoding& m_decoding;
    QAction* m_saveCopy;
    QMenu* m_saveByRule;
    QAction* m_saveKeepingLast;
    QAction* m_saveOccurringOnce;
    QAction* m_copyAll;
    QAction* m_saveEntries;
};

}  // namespace lintwin
