/*
 * Shows a flat list of equally tall rows whose positions are computed from two numbers: the scroll
 * bar's value, which is the first shown row, and the measured row height. rowTop() and rowAt()
 * convert between rows and viewport pixels, and hit testing, painting and selection build on them,
 * so no position is stored per row. updateGeometries() turns the row count and the height into the
 * scroll range and then places the optional line number strip; inserted rows and font or style
 * changes lead to it.
 */
#include "ui/line_list_view.h"

#include "ui/line_number_gutter.h"
#include "ui/row_tip.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>
#include <cstdint>

// Every override calls the item view's own handling, never the list view's: that one lays
// out and remembers every row.

namespace lintwin {

namespace {

// Rows far outside the viewport are placed this far away at most.
constexpr std::int64_t kFarAway = 1 << 24;

}  // namespace

LineListView::LineListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    // Scrolling per item makes the scroll bar count rows, which firstShownRow() relies on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    measureRowHeight();
}

// Zero also when there is no model, so callers that stop at zero rows may use model() afterwards.
int LineListView::rowCount() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int LineListView::firstShownRow() const {
    return verticalScrollBar()->value();
}

// Counts only rows that fit whole: 410 pixels with rows of 20 give 20, and the half row below is
// left out. Callers that must cover that cut row as well go one row further. At least 1, so that a
// very low viewport still has a page to scroll by.
int LineListView::wholeRowsShown() const {
    return std::max(1, viewport()->height() / m_rowHeight);
}

int LineListView::rowTop(int row) const {
    // Computed in 64 bits, since row 200,000,000 at 20 pixels lies 4,000,000,000 pixels down, past
    // the range of int. The clamp then brings the result back into that range with room to add a
    // height.
    const std::int64_t top = (std::int64_t{row} - firstShownRow()) * m_rowHeight;
    return static_cast<int>(std::clamp<std::int64_t>(top, -kFarAway, kFarAway));
}

// The inverse of rowTop() for a point in the viewport: with row 100 first and rows of 20 pixels, y
// 45 gives row 102. The answer is -1 above the viewport and below the last row.
int LineListView::rowAt(int y) const {
    if (y < 0) {
        return -1;
    }
    const std::int64_t row = firstShownRow() + std::int64_t{y} / m_rowHeight;
    return row < rowCount() ? static_cast<int>(row) : -1;
}

void LineListView::measureRowHeight() {
    // Every row has the height of a row of text, whatever it holds.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // wholeRowsShown() and rowAt() divide by this height, so it must not be zero whatever the
    // style answers.
    m_rowHeight = std::max(1, size.height());
}

// An index of another model, parent or column, or one past the last row, gets an empty rectangle.
// A row outside the viewport still gets a valid one, and scrollTo() uses that to tell usable
// indexes from the rest.
QRect LineListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn() || index.row() >= rowCount()) {
        return {};
    }
    return {0, rowTop(index.row()), viewport()->width(), m_rowHeight};
}

void LineListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!visualRect(index).isValid()) {
        return;
    }
    const int row = index.row();
    const int shown = wholeRowsShown();
    const int first = firstShownRow();
    int wanted = first;
    switch (hint) {
        case EnsureVisible:
            if (row < first) {
                wanted = row;
            } else if (row >= first + shown) {
                // Brings the row in as the last whole one: with row 10 first and 20 shown, row 35
                // makes row 16 the first.
                wanted = row - shown + 1;
            }
            break;
        case PositionAtTop:
            wanted = row;
            break;
        case PositionAtBottom:
            wanted = row - shown + 1;
            break;
        case PositionAtCenter:
            // With 20 rows shown, row 100 makes row 91 the first, leaving nine rows above it and
            // ten below.
            wanted = row - (shown - 1) / 2;
            break;
    }
    verticalScrollBar()->setValue(wanted);  // the scroll bar keeps it in range
}

QModelIndex LineListView::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    const int row = rowAt(point.y());
    return row >= 0 ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

void LineListView::doItemsLayout() {
    // Measured first, because the item view's layout calls updateGeometries(), which needs the new
    // height.
    measureRowHeight();
    QAbstractItemView::doItemsLayout();
}

void LineListView::reset() {
    QAbstractItemView::reset();
}

// Does nothing on purpose: the item view would look for the typed letters by matching row after
// row of the model.
void LineListView::keyboardSearch(const QString&) {}

bool LineListView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // The height comes before the geometry, as the page size and the scroll range are
            // derived from it.
            measureRowHeight();
            updateGeometries();
            break;
        case QEvent::PaletteChange:
            emit paletteChanged();
            break;
        default:
            break;
    }
    return QAbstractItemView::event(event);
}

bool LineListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && model() != nullptr) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(index);
            const QString shown = index.data(Qt::DisplayRole).toString();
            // Only text too wide for its row gets this tip. For other rows the event goes on to
            // the item view.
            if (itemDelegateForIndex(index)->sizeHint(option, index).width() >
                option.rect.width()) {
                QToolTip::showText(help->globalPos(), rowTip(shown), viewport(), option.rect);
                return true;
            }
        }
    }
    return QAbstractItemView::viewportEvent(event);
}

void LineListView::scrollContentsBy(int, int dy) {
    // The strip is a separate widget, so moving the viewport's pixels does not move its numbers.
    if (m_gutter != nullptr) {
        m_gutter->update();
    }
    // The scroll bar counts rows, so dy does too: going down three rows gives -3, and the picture
    // moves up by three row heights. Only the uncovered part then needs painting. After a jump of
    // a page or more there is nothing worth moving, and the whole viewport is repainted.
    if (std::abs(dy) < wholeRowsShown()) {
        viewport()->scroll(0, dy * m_rowHeight);
    } else {
        viewport()->update();
    }
}

void LineListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // A change of a single index is cheap, so the item view handles it, as it does invalid
    // indexes.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The item view would unite the rectangles of every row in the range, a walk over
    // millions of rows when a change spans the file; only the rows shown can look different.
    const int first = std::max(topLeft.row(), firstShownRow());
    // One row past the whole ones, to include a row cut off at the bottom.
    const int last = std::min(bottomRight.row(), firstShownRow() + wholeRowsShown());
    if (first <= last) {
        viewport()->update(
            QRect(0, rowTop(first), viewport()->width(), rowTop(last + 1) - rowTop(first)));
    }
    // The item view is passed over for a range, so assistive tools have to be told of the change
    // here.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(topLeft.row());
        event.setLastRow(bottomRight.row());
        event.setFirstColumn(topLeft.column());
        event.setLastColumn(bottomRight.column());
        QAccessible::updateAccessibility(&event);
    }
}

void LineListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The scroll range depends on the row count, so it is renewed even when the new rows are out
    // of sight.
    updateGeometries();
    // With row 100 first and 30 whole rows shown, row 130 may be partly visible, while rows added
    // from 131 on change nothing in view.
    if (start <= firstShownRow() + wholeRowsShown()) {
        viewport()->update();
    }
}

void LineListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    viewport()->update();
}

void LineListView::mouseMoveEvent(QMouseEvent* event) {
    QAbstractItemView::mouseMoveEvent(event);
}

void LineListView::mouseReleaseEvent(QMouseEvent* event) {
    QAbstractItemView::mouseReleaseEvent(event);
}

void LineListView::wheelEvent(QWheelEvent* event) {
    QAbstractItemView::wheelEvent(event);
}

void LineListView::timerEvent(QTimerEvent* event) {
    QAbstractItemView::timerEvent(event);
}

void LineListView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
}

void LineListView::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    if (rows == 0) {
        if (hasFocus()) {
            // An empty list reached by Tab still shows that it has the focus.
            QStylePainter painter(viewport());
            QStyleOptionFocusRect focus;
            focus.initFrom(viewport());
            focus.rect = viewport()->rect().adjusted(1, 1, -1, -1);
            focus.backgroundColor = palette().color(QPalette::Base);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const bool enabled = (base.state & QStyle::State_Enabled) != 0;
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex hovered = viewport()->underMouse() ? indexAt(pointer) : QModelIndex();

    const QRect area = event->rect();
    const int from = std::max(0, rowAt(std::max(0, area.top())));
    for (int row = from; row < rows; ++row) {
        const int top = rowTop(row);
        if (top > area.bottom()) {
            break;
        }
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        // Each row starts from a fresh copy, so the selection, focus and colour group of one row
        // do not carry over to the next.
        QStyleOptionViewItem option = base;
        option.rect = QRect(0, top, viewport()->width(), m_rowHeight);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        // In a disabled list the base option's colours stay; otherwise each row's own flags choose
        // between normal and disabled colours.
        if (enabled) {
            option.palette.setCurrentColorGroup((model()->flags(index) & Qt::ItemIsEnabled) != 0
                                                    ? QPalette::Normal
                                                    : QPalette::Disabled);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hovered);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

int LineListView::horizontalOffset() const {
    return 0;
}

int LineListView::verticalOffset() const {
    // Item positions are measured from the viewport, never from the start of the list.
    return 0;
}

QModelIndex LineListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, modelColumn(), rootIndex());
    }
    const std::int64_t row = current.row();
    // A page is one row less than fits, so one row stays in view for orientation: with 20 rows
    // shown, Page Down goes from row 50 to 69. At least 1, so that the keys still move in a very
    // low viewport.
    const std::int64_t page = std::max(1, wholeRowsShown() - 1);
    std::int64_t next = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            next = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            next = row + 1;
            break;
        case MovePageUp:
            next = row - page;
            break;
        case MovePageDown:
            next = row + page;
            break;
        case MoveHome:
            next = 0;
            break;
        case MoveEnd:
            next = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    // Moves past either end stop at the first or last row. There is no wrapping round.
    next = std::clamp<std::int64_t>(next, 0, rows - 1);
    return model()->index(static_cast<int>(next), modelColumn(), rootIndex());
}

void LineListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr) {
        return;
    }
    const QRect area = rect.normalized();
    // One row chosen: the one under the pointer, which is where the rectangle ends.
    if (selectionMode() == SingleSelection) {
        const QModelIndex pointed = indexAt(QPoint(0, area.bottom()));
        if (pointed.isValid()) {
            selectionModel()->select(pointed, command);
        }
        return;
    }
    const int top = rowAt(std::max(0, area.top()));
    // The rectangle starts below the last row. The empty selection still carries the command, so a
    // command that clears will clear what was selected.
    if (top < 0) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    const int below = rowAt(area.bottom());
    // A rectangle that ends below the last row selects down to that row.
    const int bottom = below >= 0 ? below : rowCount() - 1;
    selectionModel()->select(QItemSelection(model()->index(top, modelColumn(), rootIndex()),
                                            model()->index(bottom, modelColumn(), rootIndex())),
                             command);
}

QRegion LineListView::visualRegionForSelection(const QItemSelection& selection) const {
    // One band per selected range, cut to the rows in view.
    const int first = firstShownRow();
    // One row past the whole ones, so that a partly visible row is repainted too. The cut also
    // bounds the height computed below, however many rows a range spans.
    const int last = first + wholeRowsShown();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom) {
            region += QRect(0, rowTop(top), viewport()->width(), (bottom - top + 1) * m_rowHeight);
        }
    }
    return region;
}

QModelIndexList LineListView::selectedIndexes() const {
    return QAbstractItemView::selectedIndexes();
}

void LineListView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    const int shown = wholeRowsShown();
    bar->setSingleStep(1);
    bar->setPageStep(shown);
    // The largest value puts the last row at the bottom: 100 rows with 20 shown give 0 to 80. When
    // all rows fit, the range is empty.
    bar->setRange(0, std::max(0, rowCount() - shown));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    // Placed last, since the width of the strip may change the viewport's margins and its position
    // follows the viewport's geometry.
    placeGutter();
}

void LineListView::showLineNumbers() {
    // Later calls do nothing, so the list has one strip at most.
    if (m_gutter == nullptr) {
        m_gutter = new LineNumberGutter(*this);
        m_gutter->show();
        updateGeometries();
    }
}

void LineListView::placeGutter() {
    if (m_gutter == nullptr) {
        return;
    }
    // The rows give up the strip's width; the list itself keeps its place and size.
    const int width = m_gutter->widthFor(rowCount());
    // Set only when it differs: a new margin resizes the viewport, and the resize comes back here
    // through updateGeometries(). The second time the width matches and the round ends.
    if (viewportMargins().left() != width) {
        setViewportMargins(width, 0, 0, 0);
    }
    const QRect rows = viewport()->geometry();
    m_gutter->setGeometry(rows.left() - width, rows.top(), width, rows.height());
    m_gutter->update();
}

// Positions follow from row numbers alone, so a hidden row would still take up its space.
bool LineListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void LineListView::selectionChanged(const QItemSelection& selected,
                                    const QItemSelection& deselected) {
    if (QAccessible::isActive() && !selected.isEmpty() && selected.first().isValid()) {
        QAccessibleEvent event(this, QAccessible::SelectionAdd);
        // Rows are the accessible children here, numbered from 0. Of a larger selection only the
        // top row of the first range is announced.
        event.setChild(selected.first().top());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void LineListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The new current row is announced only while the list has the focus; otherwise assistive
    // tools would be told of a focus that is elsewhere.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

QSize LineListView::viewportSizeHint() const {
    return QAbstractItemView::viewportSizeHint();
}

}  // namespace lintwin
