#include "growing_list_model.h"

#include <algorithm>

namespace lintwin {

int GrowingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant GrowingListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return role == Qt::DisplayRole ? rowText(index.row()) : rowRole(index.row(), role);
}

QVariant GrowingListModel::rowRole(int, int) const {
    return {};
}

void GrowingListModel::growTo(std::size_t count) {
    const int rows = static_cast<int>(std::min<std::size_t>(count, kMaxRows));
    if (rows <= m_rows) {
        return;
    }
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void GrowingListModel::refreshAll() {
    if (m_rows > 0) {
        emit dataChanged(index(0), index(m_rows - 1));
    }
}

void GrowingListModel::clear() {
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

}  // namespace lintwin
