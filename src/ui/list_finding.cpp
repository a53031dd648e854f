/*
 * Makes one find bar for each of two lists and gives the window the keys that drive them. Each key
 * asks barInUse() when it is pressed, so its target follows the keyboard focus. A bar's
 * shownChanged is passed on as barsChanged, after which the lists are to be placed again and
 * placeBars() called.
 */
#include "ui/list_finding.h"

#include "ui/find_bar.h"
#include "ui/object_names.h"

#include <QAction>
#include <QApplication>
#include <QListView>

namespace lintwin {

ListFinding::ListFinding(QListView& source, QListView& results, QWidget& window)
    : QObject(&window),
      m_sourceBar(
          new FindBar(source, object_name::kSourceFindField, object_name::kSourceFindLabel)),
      m_resultsBar(
          new FindBar(results, object_name::kResultsFindField, object_name::kResultsFindLabel)) {
    for (FindBar* bar : {m_sourceBar, m_resultsBar}) {
        connect(bar, &FindBar::shownChanged, this, &ListFinding::barsChanged);
    }
    // The action is added to the window itself, so its key works wherever the focus is in that
    // window.
    const auto addKey = [this, &window](const QKeySequence& keys, auto handler) {
        auto* action = new QAction(&window);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
        connect(action, &QAction::triggered, this, handler);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { barInUse().open(); });
    addKey(QKeySequence(Qt::Key_F3), [this] {
        FindBar& bar = barInUse();
        bar.reveal();
        bar.findNext();
    });
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        FindBar& bar = barInUse();
        bar.reveal();
        bar.findPrevious();
    });
}

FindBar& ListFinding::barInUse() const {
    const QWidget* focus = QApplication::focusWidget();
    // Typing in the results bar's field counts as being in the results list.
    if (m_resultsBar->hasFocusedField() || focus == &m_resultsBar->list()) {
        return *m_resultsBar;
    }
    return *m_sourceBar;
}

void ListFinding::placeBars() {
    m_sourceBar->placeUnderList();
    m_resultsBar->placeUnderList();
}

}  // namespace lintwin
