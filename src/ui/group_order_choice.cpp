/*
 * Applies a checkable menu entry to the order of the results list. A toggle runs reorder(), which
 * notes the current entry, lets applyChoice() build or clear the order, refreshes the rows and
 * moves the current index to the row where that entry now is. Rows about to be inserted go through
 * applyChoice() too while the entry is checked. A build that cannot be done ends in refuse().
 */
#include "ui/group_order_choice.h"

#include "commands/detail_texts.h"
#include "ui/command_text.h"
#include "ui/group_order.h"
#include "ui/object_names.h"
#include "ui/result_entries_model.h"

#include <QAction>
#include <QListView>
#include <QMenu>

#include <new>

namespace lintwin {

GroupOrderChoice::GroupOrderChoice(GroupOrder& order, ResultEntriesModel* model, QListView* list,
                                   QMenu* popup, MemoryProbe memoryAvailable,
                                   std::function<void(const QString&)> tellProblem, QObject* parent)
    : QObject(parent),
      m_order(order),
      m_model(model),
      m_list(list),
      m_memoryAvailable(std::move(memoryAvailable)),
      m_tellProblem(std::move(tellProblem)),
      m_entry(popup->addAction(commandText(detail_text::kLargestGroupsFirst))) {
    m_entry->setObjectName(QLatin1String(object_name::kLargestFirstEntry));
    m_entry->setCheckable(true);
    connect(m_entry, &QAction::toggled, this, &GroupOrderChoice::reorder);
    // New results come whole after the old are gone: the order is made before their rows
    // exist, so no row is ever read through an order for other results.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_order.clear(); });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        if (m_entry->isChecked()) {
            applyChoice();
        }
    });
}

bool GroupOrderChoice::applyChoice() {
    if (!m_entry->isChecked()) {
        m_order.clear();
        return true;
    }
    // Also for new results, whose rows are not there yet: the order's tables are 32-bit.
    if (m_order.entryCount() > GroupOrder::kMostEntries) {
        refuse(commandText(detail_text::kTooManyToOrder));
        return false;
    }
    // Three 32-bit numbers per group: a million groups need 12,000,000 bytes.
    const std::uint64_t need = GroupOrder::memoryNeed(m_order.groupCount());
    const std::optional<std::uint64_t> available =
        m_memoryAvailable ? m_memoryAvailable() : std::nullopt;
    bool made = false;
    // Without a probe, or when it gives no number, the build is simply tried and std::bad_alloc
    // decides.
    if (!available || *available >= need) {
        try {
            m_order.largestFirst();
            made = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!made) {
        refuse(QString::fromStdString(detail_text::noMemoryToOrder(need, available)));
    }
    return made;
}

void GroupOrderChoice::refuse(const QString& problem) {
    {
        // Unchecking would otherwise emit toggled and run reorder() again from inside this call.
        const QSignalBlocker quiet(m_entry);
        m_entry->setChecked(false);
    }
    m_tellProblem(problem);
}

void GroupOrderChoice::reorder() {
    const QModelIndex current = m_list->currentIndex();
    const bool chosen = current.isValid() && m_list->selectionModel()->isSelected(current);
    // Read before applyChoice() changes the order, because afterwards the same row number can mean
    // another entry. The 0 is a filler: without a current index the method returns before using
    // it.
    const std::size_t entry =
        current.isValid() ? m_order.entryOfRow(static_cast<std::size_t>(current.row())) : 0;
    if (!applyChoice()) {
        return;
    }
    m_model->refreshAll();
    if (!current.isValid()) {
        return;
    }
    const QModelIndex now = m_model->index(static_cast<int>(m_order.rowOfEntry(entry)));
    // An entry that was current but not selected becomes current again without being selected.
    m_list->selectionModel()->setCurrentIndex(
        now, chosen ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    m_list->scrollTo(now);
}

}  // namespace lintwin
