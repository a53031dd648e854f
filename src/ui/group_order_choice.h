#pragma once

#include "finder/system_memory.h"

#include <QObject>

#include <functional>

class QAction;
class QListView;
class QMenu;

namespace lintwin {

class GroupOrder;
class ResultEntriesModel;

// The results popup's "Largest Groups First", a choice that outlasts scans and Opens: while
// it is checked, the results list shows the largest groups first. Changing the order keeps
// the chosen entry chosen. The order's memory is counted before it is taken; when it is not
// there, the choice is unchecked and `tellProblem` says why.
class GroupOrderChoice final : public QObject {
    Q_OBJECT

public:
    GroupOrderChoice(GroupOrder& order, ResultEntriesModel* model, QListView* list, QMenu* popup,
                     MemoryProbe memoryAvailable, std::function<void(const QString&)> tellProblem,
                     QObject* parent);

    QAction* entry() const { return m_entry; }

private:
    void reorder();
    // Makes the order the choice asks for; false when it could not.
    bool applyChoice();
    // Unchecks the choice, saying why.
    void refuse(const QString& problem);

    GroupOrder& m_order;
    ResultEntriesModel* m_model;
    QListView* m_list;
    MemoryProbe m_memoryAvailable;
    std::function<void(const QString&)> m_tellProblem;
    QAction* m_entry;
};

}  // namespace lintwin
