#pragma once

#include <QObject>

class QListView;

namespace lintwin {

class GroupOrder;
struct ScanResults;

// Ctrl+Down and Ctrl+Up in the results list choose the first entry of the next and of the
// previous group, in the order the list shows; at either end the choice stays.
class GroupSteps final : public QObject {
    Q_OBJECT

public:
    GroupSteps(const GroupOrder& order, const ScanResults& results, QListView* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int by);

    const GroupOrder& m_order;
    const ScanResults& m_results;
    QListView* m_list;
};

}  // namespace lintwin
