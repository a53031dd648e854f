#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace lintwin {

// How much work one slice may do before it returns to the event loop: a time limit, a
// count of work units, or both. Long jobs call spend() after every unit of work. A scan
// looks at its stop alone: it runs on a thread of its own, to its end or its stop.
class SliceBudget {
public:
    using Clock = std::chrono::steady_clock;

    static SliceBudget unlimited() { return SliceBudget(kNoLimit, Clock::duration::max()); }
    static SliceBudget forDuration(Clock::duration limit) { return SliceBudget(kNoLimit, limit); }
    static SliceBudget forUnits(std::uint64_t units) {
        return SliceBudget(units, Clock::duration::max());
    }
    // Runs to the end unless `stop` is set: for work on a thread of its own, which another
    // thread may end. The flag must outlive the budget.
    static SliceBudget untilStopped(const std::atomic<bool>& stop) {
        SliceBudget budget = unlimited();
        budget.m_stop = &stop;
        return budget;
    }

    // For tests, to stop the work at a known point: `check` is asked too at every look for a
    // stop, on whichever thread it is made, and once it has said yes it must go on saying so.
    void stopWhen(std::function<bool()> check) { m_stopCheck = std::move(check); }

    // Whether the work was asked to end; may be called from any thread.
    bool stopRequested() const {
        return (m_stop != nullptr && m_stop->load(std::memory_order_relaxed)) ||
               (m_stopCheck && m_stopCheck());
    }

    // Records one unit of work; true once the slice has used up its budget.
    bool spend() {
        ++m_spent;
        if (m_spent >= m_units || stopRequested()) {
            return true;
        }
        return m_hasDeadline && Clock::now() >= m_deadline;
    }

private:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

    SliceBudget(std::uint64_t units, Clock::duration limit)
        : m_units(units), m_hasDeadline(limit != Clock::duration::max()) {
        if (m_hasDeadline) {
            m_deadline = Clock::now() + limit;
        }
    }

    std::uint64_t m_units;
    std::uint64_t m_spent = 0;
    bool m_hasDeadline;
    Clock::time_point m_deadline{};
    const std::atomic<bool>* m_stop = nullptr;
    std::function<bool()> m_stopCheck;
};

// Runs a load or a scan to its end in one call, for callers with no event loop to return to.
template <typename Work>
void runToEnd(Work& work) {
    SliceBudget budget = SliceBudget::unlimited();
    while (work.step(budget)) {
    }
}

}  // namespace lintwin
