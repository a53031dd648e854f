#include "ui/result_actions.h"

#include "commands/main_window_state.h"
#include "ui/object_names.h"
#include "ui/source_decoding.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>

namespace lintwin {

namespace {

// An entry of the popup that shows its key; the key itself is a shortcut of the window, so
// that it works while the popup is closed.
QAction* addEntry(QMenu* popup, const char* name, const QString& text, const QKeySequence& keys) {
    QAction* entry = popup->addAction(text);
    entry->setObjectName(QLatin1String(name));
    entry->setShortcut(keys);
    entry->setShortcutContext(Qt::WidgetShortcut);
    return entry;
}

// The rules of removal besides the first, one entry away, so that the popup stays short.
QMenu* addSubmenu(QMenu* popup, const char* name, const QString& text) {
    QMenu* submenu = popup->addMenu(text);
    submenu->setObjectName(QLatin1String(name));
    return submenu;
}

}  // namespace

ResultActions::ResultActions(MainWindowState& state, const SourceDecoding& decoding, QMenu* popup,
                             QWidget* window)
    : QObject(window),
      m_state(state),
      m_decoding(decoding),
      m_saveCopy(addEntry(popup, object_name::kSaveCopyEntry,
                          QStringLiteral("Save Copy Without Repeats..."),
                          QKeySequence(Qt::CTRL | Qt::Key_S))),
      m_saveByRule(addSubmenu(popup, object_name::kSaveByRuleMenu,
                              QStringLiteral("Save Copy by Another Rule"))),
      m_saveKeepingLast(addSaveEntry(m_saveByRule, object_name::kSaveKeepingLastEntry,
                                     QStringLiteral("Save Copy Keeping Last Occurrences..."),
                                     {RemovalRule::Kept::Last, false})),
      m_saveOccurringOnce(addSaveEntry(m_saveByRule, object_name::kSaveOccurringOnceEntry,
                                       QStringLiteral("Save Copy of Lines That Occur Once..."),
                                       {RemovalRule::Kept::None, false})),
      m_copyAll(addEntry(popup, object_name::kCopyAllEntry, QStringLiteral("Copy All Entries"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C))),
      m_saveEntries(addEntry(popup, object_name::kSaveEntriesEntry,
                             QStringLiteral("Save Entries As..."),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S))) {
    connect(m_saveCopy, &QAction::triggered, this, &ResultActions::saveCopyWithoutRepeats);
    connect(m_copyAll, &QAction::triggered, this, &ResultActions::copyAllEntries);
    connect(m_saveEntries, &QAction::triggered, this, &ResultActions::saveEntries);
    connect(popup, &QMenu::aboutToShow, this, &ResultActions::updateEnabled);
    updateEnabled();

    auto* saveKeys = new QShortcut(m_saveCopy->shortcut(), window);
    connect(saveKeys, &QShortcut::activated, this, &ResultActions::saveCopyWithoutRepeats);
    auto* copyKeys = new QShortcut(m_copyAll->shortcut(), window);
    connect(copyKeys, &QShortcut::activated, this, &ResultActions::copyAllEntries);
    auto* saveEntriesKeys = new QShortcut(m_saveEntries->shortcut(), window);
    connect(saveEntriesKeys, &QShortcut::activated, this, &ResultActions::saveEntries);
}

void ResultActions::updateEnabled() {
    const bool copies = m_state.copyWithoutRepeatsAvailable();
    for (QAction* entry :
         {m_saveCopy, m_saveByRule->menuAction(), m_saveKeepingLast, m_saveOccurringOnce}) {
        entry->setEnabled(copies);
    }
    const bool entries = m_state.resultsComplete() && m_state.results().entryCount() > 0;
    m_copyAll->setEnabled(entries);
    m_saveEntries->setEnabled(entries);
}

void ResultActions::saveCopyWithoutRepeats() {
    // The keys come here whatever the state; the command itself knows when it can run.
    m_state.saveCopyWithoutRepeats();
}

// The other rules of removal, saved the same way; they have no keys of their own.
QAction* ResultActions::addSaveEntry(QMenu* popup, const char* name, const QString& text,
                                     RemovalRule rule) {
    QAction* entry = popup->addAction(text);
    entry->setObjectName(QLatin1String(name));
    connect(entry, &QAction::triggered, this,
            [this, rule] { m_state.saveCopyWithoutRepeats(rule); });
    return entry;
}

void ResultActions::copyAllEntries() {
    // Each entry as the list shows it, but with the whole line, as copying a line gives it.
    m_state.copyAllEntries(m_decoding);
}

void ResultActions::saveEntries() {
    // The very text Copy All Entries makes.
    m_state.saveEntries(m_decoding);
}

}  // namespace lintwin
