#pragma once

#include "finder/comparison.h"
#include "finder/duplicate_scan.h"
#include "finder/loaded_text.h"
#include "finder/scan_keys.h"
#include "finder/scan_results.h"
#include "finder/slice_budget.h"
#include "finder/system_memory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lintwin {

// Called on a background scan's thread once its first tables are made and again each time a
// phase ends, with the phase about to run, the flag a stop sets and the budget the scan runs
// with. The scan waits for it: tests hold a scan there to act while it is at a known point,
// or give the budget a check of their own (SliceBudget::stopWhen) to stop it at one.
using ScanPhaseHook = std::function<void(DuplicateScan::Phase next,
                                         const std::atomic<bool>& stopping, SliceBudget& budget)>;

// Runs a scan to its end on a thread of its own, as the command line tool runs it: every
// phase hands all its work to the workers at once, with no wait between slices. The event
// loop only looks in to show the progress, and takes the results once the scan has ended;
// the scan's tables are freed on that thread after that.
class BackgroundScan {
public:
    // What the scan handed back.
    struct Outcome {
        std::optional<ScanStart> refused;  // why the scan could not begin
        ScanResults results;
        bool stopped = false;
        bool failed = false;                     // memory ran short where no figure is known
        std::optional<MemoryShortage> shortage;  // a phase did not fit in memory
        std::uint64_t steps = 0;
    };

    // Begins the scan of `text` on the thread too: its first tables may take a while to
    // make. Lines compared other than byte for byte are scanned as their keys, made there
    // first; the results still name the text's lines. The text must stay as it is until the
    // scan has ended. Throws std::system_error when the thread cannot start.
    BackgroundScan(const LoadedText& text, Comparison comparison, std::size_t workers,
                   MemoryProbe memoryAvailable, ScanPhaseHook beforePhase = {});
    // Stops the scan and waits for its thread, which may still be freeing the tables.
    ~BackgroundScan();

    BackgroundScan(const BackgroundScan&) = delete;
    BackgroundScan& operator=(const BackgroundScan&) = delete;

    // Asks the scan to end soon, keeping the groups it has listed in full.
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

    // Waits at most `limit` for the scan to end; true once it has.
    bool waitFor(std::chrono::milliseconds limit);

    // Progress so far, read while the scan runs.
    std::uint64_t stepsDone() const;
    std::uint64_t workDone() const;
    // The work there is in all, in the units of workDone(); 0 until the scan has begun.
    std::uint64_t workTotal() const;

    // Once waitFor() has said the scan ended: what it handed back, once.
    Outcome takeOutcome();

private:
    void run(const LoadedText& text, const Comparison& comparison, std::size_t workers,
             const MemoryProbe& memoryAvailable);
    // The keys of `text`'s lines, or nothing with `outcome` saying why they could not be made.
    std::optional<ScanKeys> makeKeys(const LoadedText& text, const Comparison& comparison,
                                     const MemoryProbe& memoryAvailable, std::size_t workers,
                                     Outcome& outcome) const;
    // Runs the scan that run() began to its end or its stop, filling `outcome`.
    void runScan(Outcome& outcome);

    const ScanPhaseHook m_beforePhase;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::unique_ptr<DuplicateScan> m_scan;  // while it runs; made and ended by the thread
    bool m_done = false;
    std::uint64_t m_finalSteps = 0;
    std::uint64_t m_finalWork = 0;
    std::uint64_t m_finalTotal = 0;
    Outcome m_outcome;
    std::thread m_thread;
};

}  // namespace lintwin
