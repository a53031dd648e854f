#pragma once

#include "platform/slice_scheduler.h"

#include <QObject>
#include <QString>
#include <QStringMatcher>

#include <cstdint>

class QAbstractItemModel;

namespace lintwin {

// Looks for a text in the rows of a list, case ignored, one row after another from a given
// row on, round past the end to where it began. It reads rows for a few milliseconds at a
// time between the window's events, so a list of millions never holds the window up; a new
// search, or the list's rows being replaced, ends the one before it.
class ListSearch final : public QObject {
    Q_OBJECT

public:
    enum class Direction { Forward, Backward };

    explicit ListSearch(const QAbstractItemModel& rows, QObject* parent = nullptr);

    // Looks for `text` from row `from` on; `from` past either end starts at the other.
    void start(const QString& text, int from, Direction direction);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // `wrapped`: found only after going round past the end (or the start) of the list.
    void found(int row, bool wrapped);
    void notFound();

private:
    void runSlice();

    const QAbstractItemModel& m_rows;
    SliceScheduler m_slices;
    QStringMatcher m_text;
    Direction m_direction = Direction::Forward;
    int m_rowCount = 0;  // the rows there were when the search began
    int m_start = 0;
    int m_next = 0;
    std::int64_t m_left = 0;  // rows still to read
    bool m_running = false;
};

}  // namespace lintwin
