/*
 * Ties the source list to the results and to a line number dialog. A click and the Enter key both
 * end in showEntryOfCurrentLine(), which looks up the entry of the current row and hands it to the
 * result navigation. The shortcut opens the dialog, and accepting that moves the list's current
 * row.
 */
#include "ui/source_navigation.h"

#include "finder/entry_of_line.h"
#include "ui/go_to_line_dialog.h"
#include "ui/result_navigation.h"

#include <QAction>
#include <QKeyEvent>
#include <QListView>

namespace lintwin {

SourceNavigation::SourceNavigation(const ScanResults& scanResults, ResultNavigation& results,
                                   QListView& source, QWidget& window)
    : QObject(&window),
      m_scanResults(scanResults),
      m_results(results),
      m_source(source),
      m_window(window) {
    connect(&m_source, &QListView::clicked, this, [this] { showEntryOfCurrentLine(); });
    // The filter sees key presses before the list handles them itself.
    m_source.installEventFilter(this);

    auto* goTo = new QAction(&window);
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    goTo->setShortcutContext(Qt::WindowShortcut);
    window.addAction(goTo);
    connect(goTo, &QAction::triggered, this, &SourceNavigation::askForLine);
}

bool SourceNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_source && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed only when an entry was shown; otherwise it takes its usual way
        // through the list.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && showEntryOfCurrentLine()) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SourceNavigation::showEntryOfCurrentLine() {
    const QModelIndex current = m_source.currentIndex();
    if (!current.isValid()) {
        return false;
    }
    // The row serves as the zero-based line number, one row for each line.
    const std::optional<std::size_t> entry =
        entryOfLine(m_scanResults, static_cast<std::uint64_t>(current.row()));
    if (!entry) {
        return false;
    }
    m_results.showEntry(*entry);
    return true;
}

void SourceNavigation::askForLine() {
    // A closed dialog lingers until deleted.
    if (m_dialog != nullptr && m_dialog->isVisible()) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // The count is passed as a function, so it can be asked for afresh while the list grows.
    m_dialog = new GoToLineDialog(
        [this] { return static_cast<std::size_t>(m_source.model()->rowCount()); }, &m_window);
    // Closing deletes the dialog, and the QPointer then reads as null, so the next request makes a
    // new one.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this, dialog = m_dialog.data()] {
        // The dialog is still alive here, as closing only schedules its deletion; its line() is
        // used as a zero-based row.
        const QModelIndex line = m_source.model()->index(static_cast<int>(dialog->line()), 0);
        m_source.selectionModel()->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
        m_source.scrollTo(line, QAbstractItemView::PositionAtCenter);
        m_source.setFocus(Qt::OtherFocusReason);
    });
    m_dialog->open();
}

}  // namespace lintwin
