/*
 * Keeps a row count and a palette, and turns changes to them into the signals views listen to.
 * data() passes each request to the subclass, to rowText() for the display role and to rowRole()
 * for the others.
 */
#include "ui/growing_list_model.h"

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

void GrowingListModel::setListPalette(const QPalette& palette) {
    if (palette == m_palette) {
        return;
    }
    m_palette = palette;
    refreshAll();
}

void GrowingListModel::growTo(std::size_t count) {
    // Capped before the cast, as a larger count would not fit an int.
    const int rows = static_cast<int>(std::min<std::size_t>(count, kMaxRows));
    if (rows <= m_rows) {
        return;
    }
    // The last row is inclusive: growing from 100 to 250 rows announces 100 to 249. The count
    // changes only between the begin and end calls.
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void GrowingListModel::refreshAll() {
    if (m_rows > 0) {
        rowsChanged(0, static_cast<std::size_t>(m_rows) - 1);
    }
}

void GrowingListModel::rowsChanged(std::size_t first, std::size_t last) {
    const auto rows = static_cast<std::size_t>(m_rows);
    if (first >= rows || first > last) {
        return;
    }
    last = std::min(last, rows - 1);
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
}

void GrowingListModel::clear() {
    beginResetModel();
    m_rows = 0;
    endResetModel();
}

}  // namespace lintwin
