#pragma once

#include "commands/background_scan.h"
#include "finder/duplicate_scan.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace lintwin::bench {

// Watches a background scan through the hook it runs before each phase: when each phase
// began, and the longest time any of its threads went between two looks for a stop there.
// It only looks; the scan runs as it would without it.
class ScanPhaseWatch {
public:
    using Clock = std::chrono::steady_clock;
    using Phase = DuplicateScan::Phase;
    static constexpr std::size_t kPhases = static_cast<std::size_t>(Phase::Done);

    ScanPhaseWatch();

    // What the window gives each scan; it may outlive the watch.
    ScanPhaseHook hook() const;

    // Forgets what the last scan showed, for the next one, which begins at `clicked`.
    void begin(Clock::time_point clicked);

    // The phase the scan runs now, or nothing before its first (while its keys are made).
    std::optional<Phase> phase() const;
    // When `phase` began, once it has.
    std::optional<Clock::time_point> beganAt(Phase phase) const;
    // The longest time a thread went without looking for a stop in `phase`, in milliseconds.
    double longestLookGapMs(Phase phase) const;
    // When the scan last looked for a stop, in any phase.
    Clock::time_point lastLookAt() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace lintwin::bench
