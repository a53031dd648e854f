#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

namespace lintwin::bench {

// A timer due every millisecond: the time between two of its events is how long the event
// loop was kept from handling anything else.
class EventLoopGaps final : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    EventLoopGaps();

    // Starts afresh; `onTick` runs at every event, e.g. to see whether a command has ended.
    void start(std::function<void()> onTick);
    void stop();

    double longestMs() const;
    double percentileMs(double share) const;
    std::size_t count() const { return m_gaps.size(); }

private:
    QTimer m_timer;
    Clock::time_point m_last{};
    std::vector<double> m_gaps;
    std::function<void()> m_onTick;
};

}  // namespace lintwin::bench
