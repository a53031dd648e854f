#pragma once

#include <QStyledItemDelegate>

namespace lintwin {

// Paints a row as the list would, and on the first row of each group its size, "×3", at the
// row's right edge in the muted text colour; the entry's text gives way to it. The size is
// the model's ResultEntriesModel::kGroupSizeRole, so only rows in view cost anything.
class GroupSizeDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace lintwin
