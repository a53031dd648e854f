#include "ui/list_search.h"

#include "finder/slice_budget.h"

#include <QAbstractItemModel>

#include <chrono>

namespace lintwin {

namespace {

// Long enough to read many thousands of rows, short enough that a keystroke waits no longer.
constexpr std::chrono::milliseconds kSliceLength{8};
// Rows read between looks at the clock, a unit of the slice's budget.
constexpr int kRowsPerLook = 64;

}  // namespace

ListSearch::ListSearch(const QAbstractItemModel& rows, QObject* parent)
    : QObject(parent), m_rows(rows) {
    m_slices.setSliceHandler([this] { runSlice(); });
    connect(&m_rows, &QAbstractItemModel::modelReset, this, &ListSearch::cancel);
}

void ListSearch::start(const QString& text, int from, Direction direction) {
    m_text = QStringMatcher(text, Qt::CaseInsensitive);
    m_direction = direction;
    m_rowCount = m_rows.rowCount();
    m_running = !text.isEmpty() && m_rowCount > 0;
    if (!m_running) {
        emit notFound();
        return;
    }
    if (from < 0) {
        from = m_rowCount - 1;
    } else if (from >= m_rowCount) {
        from = 0;
    }
    m_start = from;
    m_next = from;
    m_left = m_rowCount;
    // The first slice runs at once: in a short list the answer comes with the keystroke.
    runSlice();
}

void ListSearch::cancel() {
    m_running = false;
}

void ListSearch::runSlice() {
    if (!m_running) {
        return;
    }
    SliceBudget budget = SliceBudget::forDuration(kSliceLength);
    const int step = m_direction == Direction::Forward ? 1 : -1;
    while (m_left > 0) {
        for (int look = 0; look < kRowsPerLook && m_left > 0; ++look, --m_left) {
            const int row = m_next;
            m_next += step;
            if (m_next == m_rowCount) {
                m_next = 0;
            } else if (m_next < 0) {
                m_next = m_rowCount - 1;
            }
            const QString shown = m_rows.data(m_rows.index(row, 0)).toString();
            if (m_text.indexIn(shown) >= 0) {
                m_running = false;
                const bool wrapped =
                    m_direction == Direction::Forward ? row < m_start : row > m_start;
                emit found(row, wrapped);
                return;
            }
        }
        if (budget.spend()) {
            m_slices.requestSlice();
            return;
        }
    }
    m_running = false;
    emit notFound();
}

}  // namespace lintwin
