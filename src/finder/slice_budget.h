#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>

namespace lintwin {

// How much work one slice may do before it returns to the event loop: a time limit, a
// count of work units, or both. Long jobs call spend() after every unit of work.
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

    // True when the slice may run to the end of the work: a caller with no event loop.
    bool isUnlimited() const { return m_units == kNoLimit && !m_hasDeadline; }

    // Whether the work was asked to end; may be called from any thread.
    bool stopRequested() const {
        return m_stop != nullptr && m_stop->load(std::memory_order_relaxed);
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
};

// Runs work that goes a slice at a time (a load, a scan) to its end in one call, for callers
// with no event loop to return to.
template <typename Work>
void runToEnd(Work& work) {
    SliceBudget budget = SliceBudget::unlimited();
    while (work.step(budget)) {
    }
}

}  // namespace lintwin
