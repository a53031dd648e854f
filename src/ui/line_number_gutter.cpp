/*
 * Paints the row numbers beside a LineListView. At each paint it asks the list for its palette,
 * row count, row height and first shown row and keeps none of them, so the numbers match the
 * list's state at that moment. The strip's width is worked out apart from this, in widthFor.
 */
#include "ui/line_number_gutter.h"

#include "ui/line_list_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace lintwin {

namespace {

constexpr int kPaddingChars = 1;  // a blank of about one digit's width on each side

int digitCount(int number) {
    int digits = 1;
    for (; number >= 10; number /= 10) {
        ++digits;
    }
    return digits;
}

}  // namespace

LineNumberGutter::LineNumberGutter(LineListView& list) : QWidget(&list), m_list(list) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// No rows are measured as one. 1234 rows have 4 digits, so the strip is 4 + 2 = 6 digits wide.
int LineNumberGutter::widthFor(int rows) const {
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    return digit * (digitCount(std::max(rows, 1)) + 2 * kPaddingChars);
}

void LineNumberGutter::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QPalette& colours = m_list.palette();
    painter.fillRect(event->rect(), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::PlaceholderText));

    const int rows = m_list.model() != nullptr ? m_list.model()->rowCount(m_list.rootIndex()) : 0;
    const int rowHeight = m_list.rowHeight();
    const int first = m_list.firstShownRow();
    const int right = width() - fontMetrics().horizontalAdvance(QLatin1Char('9')) * kPaddingChars;
    // With rows 20 pixels high, an exposed top of 50 starts at shown row 2, whose top is 40.
    const int from = std::max(0, event->rect().top() / rowHeight);
    for (int shown = from; first + shown < rows; ++shown) {
        const int top = shown * rowHeight;
        if (top > event->rect().bottom()) {
            break;
        }
        painter.drawText(QRect(0, top, right, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(qint64{first} + shown + 1));
    }
}

}  // namespace lintwin
