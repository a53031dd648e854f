/*
 * Measures the gaps between the events of a one-millisecond timer from start() on, and answers
 * their longest and a percentile from what is still held after stop().
 */
#include "event_loop_gaps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lintwin::bench {

EventLoopGaps::EventLoopGaps() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const Clock::time_point now = Clock::now();
        m_gaps.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
        if (m_onTick) {
            m_onTick();
        }
    });
}

void EventLoopGaps::start(std::function<void()> onTick) {
    m_gaps.clear();
    m_onTick = std::move(onTick);
    m_last = Clock::now();
    m_timer.start();
}

void EventLoopGaps::stop() {
    m_timer.stop();
    m_onTick = nullptr;
}

double EventLoopGaps::longestMs() const {
    return m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
}

double EventLoopGaps::percentileMs(double share) const {
    if (m_gaps.empty()) {
        return 0;
    }
    std::vector<double> sorted = m_gaps;
    // Nearest rank, counted from 0: a share of 0.99 over 150 gaps gives ceil(148.5) - 1 = 148.
    // `share` must be above 0 and at most 1, or the rank falls outside the gaps.
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size()))) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(rank),
                     sorted.end());
    return sorted[rank];
}

}  // namespace lintwin::bench
