/*
 * Gathers the times of a running scan in one block of atomics that the scan's threads write and
 * the watching threads read. hook() returns a closure that stamps the start of each phase and sets
 * a stop check on its budget; the check serves as a probe and answers false, so it never asks for
 * a stop. The closure shares ownership of the block and can therefore outlive the watch. begin()
 * has to run before each scan, because it clears the starts and gaps of the one before.
 */
#include "scan_phase_watch.h"

namespace lintwin::bench {

namespace {

using Rep = ScanPhaseWatch::Clock::rep;

Rep now() {
    return ScanPhaseWatch::Clock::now().time_since_epoch().count();
}

void raiseTo(std::atomic<Rep>& most, Rep value) {
    // A failed exchange reloads seen, so the loop ends as soon as another thread has stored
    // something at least as large.
    Rep seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

struct ScanPhaseWatch::Shared {
    std::atomic<int> phase = -1;
    // Counts the phases begun, so that a thread's first look in a phase starts afresh.
    std::atomic<std::uint64_t> epoch = 0;
    // Indexed by phase; 0 means the phase has not begun, which beganAt() turns into nothing.
    std::array<std::atomic<Rep>, kPhases> began{};
    std::array<std::atomic<Rep>, kPhases> longestLookGap{};
    std::atomic<Rep> lastLook = 0;
};

ScanPhaseWatch::ScanPhaseWatch() : m_shared(std::make_shared<Shared>()) {}

void ScanPhaseWatch::begin(Clock::time_point clicked) {
    m_shared->phase = -1;
    ++m_shared->epoch;
    for (std::size_t i = 0; i < kPhases; ++i) {
        m_shared->began[i] = 0;
        m_shared->longestLookGap[i] = 0;
    }
    m_shared->lastLook = clicked.time_since_epoch().count();
}

ScanPhaseHook ScanPhaseWatch::hook() const {
    return [shared = m_shared](Phase next, const std::atomic<bool>&, SliceBudget& budget) {
        const auto index = static_cast<std::size_t>(next);
        if (index >= kPhases) {
            return;
        }
        const Rep began = now();
        shared->began[index] = began;
        shared->lastLook = began;
        const std::uint64_t epoch = ++shared->epoch;
        shared->phase = static_cast<int>(index);
        budget.stopWhen([shared, index, epoch, began] {
            // Each thread keeps its own last look. On a new epoch it restarts from the phase's
            // start, so a thread that first looks 8 ms into a phase records a gap of 8 ms.
            thread_local std::uint64_t seenEpoch = 0;
            thread_local Rep last = 0;
            const Rep looked = now();
            if (seenEpoch != epoch) {
                seenEpoch = epoch;
                last = began;
            }
            raiseTo(shared->longestLookGap[index], looked - last);
            last = looked;
            raiseTo(shared->lastLook, looked);
            return false;
        });
    };
}

std::optional<ScanPhaseWatch::Phase> ScanPhaseWatch::phase() const {
    const int phase = m_shared->phase.load();
    return phase < 0 ? std::nullopt : std::optional(static_cast<Phase>(phase));
}

std::optional<ScanPhaseWatch::Clock::time_point> ScanPhaseWatch::beganAt(Phase phase) const {
    const Rep began = m_shared->began[static_cast<std::size_t>(phase)].load();
    return began == 0 ? std::nullopt : std::optional(Clock::time_point(Clock::duration(began)));
}

double ScanPhaseWatch::longestLookGapMs(Phase phase) const {
    const Rep gap = m_shared->longestLookGap[static_cast<std::size_t>(phase)].load();
    return std::chrono::duration<double, std::milli>(Clock::duration(gap)).count();
}

ScanPhaseWatch::Clock::time_point ScanPhaseWatch::lastLookAt() const {
    return Clock::time_point(Clock::duration(m_shared->lastLook.load()));
}

}  // namespace lintwin::bench
