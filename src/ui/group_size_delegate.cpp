/*
 * Splits a row that carries a group size into an area for the entry and one at the row's end for
 * the size mark. A row without a valid size is painted as usual. Otherwise the entry is painted
 * first in its shortened rectangle, then the style's item panel over the mark's area, and the
 * mark's text last, since the panel would cover it.
 */
#include "ui/group_size_delegate.h"

#include "commands/detail_texts.h"
#include "ui/result_entries_model.h"

#include <QApplication>
#include <QPainter>

namespace lintwin {

void GroupSizeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QVariant size = index.data(ResultEntriesModel::kGroupSizeRole);
    if (!size.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString mark = QString::fromStdString(detail_text::groupSizeMark(size.toULongLong()));
    const QFontMetrics metrics(option.font);
    const int margin = metrics.averageCharWidth();
    const int width = metrics.horizontalAdvance(mark) + 2 * margin;

    // At the row's end: the right, or the left in a right-to-left layout.
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    // QRect::right() is the last pixel inside, hence the ones. In a left-to-right row from x 0 to
    // 299, a mark 40 wide takes 260 to 299 and the entry 0 to 259.
    QRect markPlace = option.rect;
    QStyleOptionViewItem entry = option;
    if (rightToLeft) {
        markPlace.setRight(option.rect.left() + width - 1);
        entry.rect.setLeft(markPlace.right() + 1);
    } else {
        markPlace.setLeft(option.rect.right() - width + 1);
        entry.rect.setRight(markPlace.left() - 1);
    }
    QStyledItemDelegate::paint(painter, entry, index);

    // The row's background and selection go on under the mark, drawn for the whole row so
    // that no edge of the entry's own shows between them.
    QStyleOptionViewItem whole = option;
    initStyleOption(&whole, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    painter->save();
    // The clip reaches two pixels into the entry's side to cover the edge of the panel painted for
    // the shortened rectangle. Intersecting keeps any clip the painter already has.
    painter->setClipRect(markPlace.adjusted(rightToLeft ? 0 : -2, 0, rightToLeft ? 2 : 0, 0),
                         Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, widget);
    painter->restore();

    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(markPlace.adjusted(margin, 0, -margin, 0),
                      (rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, mark);
    painter->restore();
}

}  // namespace lintwin
