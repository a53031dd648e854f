/*
 * Paints the ordinary scroll bar, then lays a stroke over it for the marked rows. Painting asks
 * for the stroke positions, which are cached and recomputed only when their inputs differ. A
 * change of marks reaches the bar by signal, while the row count and the groove are compared at
 * each paint.
 */
#include "ui/marked_scroll_bar.h"

#include "ui/occurrence_marks.h"
#include "ui/stroke_pixel_rows.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace lintwin {

namespace {

constexpr int kStrokeHeight = 2;  // pixels
constexpr int kNarrowestStrip = 3;

}  // namespace

// The marks are held by reference, so they must outlive the bar.
MarkedScrollBar::MarkedScrollBar(const OccurrenceMarks& marks, std::function<int()> rowCount,
                                 QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), m_marks(marks), m_rowCount(std::move(rowCount)) {
    connect(&m_marks, &OccurrenceMarks::changed, this, [this] {
        m_strokesStale = true;
        update();
    });
}

QRect MarkedScrollBar::markArea() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    // A strip along the groove's outer edge: a group spread over the whole file would
    // otherwise paint over the slider, which then cannot be seen.
    const int width = std::min(groove.width(), std::max(kNarrowestStrip, groove.width() / 4));
    // QRect's right() is the last column inside, hence the + 1 to end flush with the edge.
    return {groove.right() + 1 - width, groove.top(), width, groove.height()};
}

const std::vector<int>& MarkedScrollBar::strokeRows() {
    const QRect area = markArea();
    const int rows = m_rowCount();
    if (!m_strokesStale && area == m_strokeArea && rows == m_strokeRowCount) {
        return m_strokes;
    }
    m_strokesStale = false;
    m_strokeArea = area;
    m_strokeRowCount = rows;
    // An empty list skips the call, and a negative count never reaches the unsigned cast, where it
    // would turn huge.
    m_strokes = rows > 0 ? strokePixelRows(m_marks.lines(), static_cast<std::uint64_t>(rows),
                                           area.top(), area.height())
                         : std::vector<int>{};
    return m_strokes;
}

void MarkedScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    const std::vector<int>& strokes = strokeRows();
    if (strokes.empty()) {
        return;
    }
    QPainter painter(this);
    const QColor colour = OccurrenceMarks::scrollMarkColour();
    for (const int y : strokes) {
        // Uses the area strokeRows() has just stored, so strip and strokes agree. A stroke for y
        // covers rows y - 1 and y.
        painter.fillRect(m_strokeArea.left(), y - kStrokeHeight / 2, m_strokeArea.width(),
                         kStrokeHeight, colour);
    }
}

}  // namespace lintwin
