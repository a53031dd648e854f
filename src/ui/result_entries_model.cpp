#include "result_entries_model.h"

#include "main_window_state.h"

#include <QString>

namespace lintwin {

ResultEntriesModel::ResultEntriesModel(const MainWindowState& state, QObject* parent)
    : GrowingListModel(parent), m_state(state) {}

QVariant ResultEntriesModel::rowText(int row) const {
    const auto index = static_cast<std::size_t>(row);
    if (index >= m_state.results().entryCount()) {
        return {};
    }
    const std::string entry = m_state.resultEntry(index);
    return QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(entry.size()));
}

}  // namespace lintwin
