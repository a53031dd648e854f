/*
 * Catches key presses before the list handles them and moves the current row by whole groups.
 * step() turns the current row into its place in the order, goes to the neighbouring place and
 * selects the first row there.
 */
#include "ui/group_steps.h"

#include "finder/scan_results.h"
#include "ui/group_order.h"

#include <QKeyEvent>
#include <QListView>

namespace lintwin {

GroupSteps::GroupSteps(const GroupOrder& order, const ScanResults& results, QListView* list)
    : QObject(list), m_order(order), m_results(results), m_list(list) {
    m_list->installEventFilter(this);
}

bool GroupSteps::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, on macOS as a rule, and would then fail the
        // exact comparison with Ctrl.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ControlModifier &&
            (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            step(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GroupSteps::step(int by) {
    const auto rows = static_cast<std::size_t>(m_list->model()->rowCount());
    const std::size_t groups = m_results.groupCount();
    // placeOfRow() needs a row below the entry count, so a model with more rows than that is left
    // alone.
    if (rows == 0 || groups == 0 || rows > m_results.entryCount()) {
        return;
    }
    const QModelIndex current = m_list->currentIndex();
    // Without a current row, either key chooses the first group.
    std::size_t place = 0;
    if (current.isValid()) {
        const std::size_t now = m_order.placeOfRow(static_cast<std::size_t>(current.row()));
        if ((by > 0 && now + 1 >= groups) || (by < 0 && now == 0)) {
            return;
        }
        place = by > 0 ? now + 1 : now - 1;
    }
    const std::size_t row = m_order.firstRowOf(place);
    // The model may have fewer rows than there are entries, so a group can start past its last
    // row.
    if (row >= rows) {
        return;
    }
    const QModelIndex target = m_list->model()->index(static_cast<int>(row), 0);
    m_list->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(target);
}

}  // namespace lintwin
