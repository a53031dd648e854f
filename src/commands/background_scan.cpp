#include "commands/background_scan.h"

#include "finder/scan_keys.h"
#include "finder/slice_budget.h"

#include <new>
#include <utility>

namespace lintwin {

BackgroundScan::BackgroundScan(const LoadedText& text, Comparison comparison, std::size_t workers,
                               MemoryProbe memoryAvailable, ScanPhaseHook beforePhase)
    : m_beforePhase(std::move(beforePhase)),
      m_thread([this, &text, comparison = std::move(comparison), workers,
                probe = std::move(memoryAvailable)] { run(text, comparison, workers, probe); }) {}

BackgroundScan::~BackgroundScan() {
    stop();
    m_thread.join();
}

std::optional<ScanKeys> BackgroundScan::makeKeys(const LoadedText& text,
                                                 const Comparison& comparison,
                                                 const MemoryProbe& memoryAvailable,
                                                 std::size_t workers, Outcome& outcome) const {
    try {
        return keysForScan(text, comparison, memoryAvailable, workers, &m_stop);
    } catch (const NotEnoughMemory& error) {
        outcome.shortage = error.shortage();
    } catch (const std::bad_alloc&) {
        // As under an address-space limit, which no probe foresees.
        outcome.shortage = MemoryShortage{MemoryUse::PrepareComparison};
    }
    return std::nullopt;
}

void BackgroundScan::run(const LoadedText& text, const Comparison& comparison, std::size_t workers,
                         const MemoryProbe& memoryAvailable) {
    Outcome outcome;
    // Declared first, ended last: the scan reads them.
    std::optional<ScanKeys> keys;
    std::unique_ptr<DuplicateScan> scan;
    if (!comparison.exact()) {
        keys = makeKeys(text, comparison, memoryAvailable, workers, outcome);
        if (keys && m_stop.load(std::memory_order_relaxed)) {
            outcome.stopped = true;  // nothing listed yet
        }
    }
    try {
        if (comparison.exact() || (keys && !outcome.stopped)) {
            ScanStart started = DuplicateScan::start(keys ? keys->lines() : ComparedLines(text),
                                                     workers, memoryAvailable);
            scan = std::move(started.scan);
            if (scan == nullptr) {
                outcome.refused = std::move(started);
            }
        }
    } catch (const std::bad_alloc&) {
        // step() answers its own shortages; only the start, the memory probe with it, throws.
        outcome.failed = true;
    }
    if (scan != nullptr) {
        {
            const std::lock_guard lock(m_mutex);
            m_scan = std::move(scan);
        }
        runScan(outcome);
        const std::lock_guard lock(m_mutex);
        m_finalSteps = outcome.steps;
        m_finalWork = m_scan->workDone();
        m_finalTotal = m_scan->workTotal();
        scan = std::move(m_scan);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_outcome = std::move(outcome);
        m_done = true;
    }
    m_ended.notify_all();
    // Its tables and the keys may be gigabytes: freed as they go out of scope here, once the
    // outcome is handed back, so that neither the window nor a Stop waits for them.
}

void BackgroundScan::runScan(Outcome& outcome) {
    // m_scan is set and stays so here; only this thread changes it.
    SliceBudget budget = SliceBudget::untilStopped(m_stop);
    // Each step runs one phase whole, or ends the scan at a stop.
    for (;;) {
        if (m_beforePhase) {
            m_beforePhase(m_scan->phase(), m_stop, budget);
        }
        if (!m_scan->step(budget)) {
            break;
        }
    }
    outcome.stopped = m_scan->stopped();
    outcome.results = m_scan->takeResults();
    outcome.shortage = m_scan->shortage();
    outcome.steps = m_scan->stepsDone();
}

bool BackgroundScan::waitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, limit, [this] { return m_done; });
}

std::uint64_t BackgroundScan::stepsDone() const {
    const std::lock_guard lock(m_mutex);
    return m_scan != nullptr ? m_scan->stepsDone() : m_finalSteps;
}

std::uint64_t BackgroundScan::workDone() const {
    const std::lock_guard lock(m_mutex);
    return m_scan != nullptr ? m_scan->workDone() : m_finalWork;
}

std::uint64_t BackgroundScan::workTotal() const {
    const std::lock_guard lock(m_mutex);
    return m_scan != nullptr ? m_scan->workTotal() : m_finalTotal;
}

BackgroundScan::Outcome BackgroundScan::takeOutcome() {
    const std::lock_guard lock(m_mutex);
    return std::move(m_outcome);
}

}  // namespace lintwin
