#pragma once

#include <QObject>

class QListView;
class QWidget;

namespace lintwin {

class FindBar;

// Finding in the window's two lists: Ctrl+F opens the find bar under the list that has the
// keyboard (the source list when neither has), F3 and Shift+F3 find the next and the
// previous row in that list.
class ListFinding final : public QObject {
    Q_OBJECT

public:
    ListFinding(QListView& source, QListView& results, QWidget& window);

    // Each open bar takes its room from the bottom of its list, once the lists are placed.
    void placeBars();

signals:
    // A bar was opened or closed: the lists are to be placed again.
    void barsChanged();

private:
    FindBar& barInUse() const;

    FindBar* m_sourceBar;
    FindBar* m_resultsBar;
};

}  // namespace lintwin
