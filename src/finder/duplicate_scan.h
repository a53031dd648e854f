#pragma once

#include "finder/common_text_sifting.h"
#include "finder/compared_lines.h"
#include "finder/first_line_listing.h"
#include "finder/hash_partitions.h"
#include "finder/line_hash.h"
#include "finder/memory_need.h"
#include "finder/scan_results.h"
#include "finder/slice_budget.h"
#include "finder/system_memory.h"
#include "finder/worker_pool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lintwin {

class DuplicateScan;

// Why a scan could not begin.
enum class ScanRefusal { TooManyLines, TooLittleMemory };

// A scan that has begun, or why it could not.
struct ScanStart {
    std::unique_ptr<DuplicateScan> scan;  // null when refused
    ScanRefusal refusal = ScanRefusal::TooLittleMemory;
    std::optional<MemoryShortage> shortage = std::nullopt;  // what would not fit, when known

    bool refused() const { return scan == nullptr; }
};

// Finds every non-empty line that occurs more than once, a phase at a time.
//
// Lines are split by a keyed hash into partitions small enough for a cache-resident hash
// table, each partition is grouped on its own (in parallel, a bounded piece of work at a
// time), and the groups of two or more are then merged in the order of their first lines:
// HashPartitions, CommonTextSifting, PartitionGrouping and FirstLineListing, one job each; this
// class runs them as phases, each with all its work handed to the workers at once, looks for
// a stop between bounded pieces of that work, and checks the memory each phase takes first.
// Every pass is linear in the number of lines, and no pass worse than O(n log n) even when
// many texts share a hash. Steps are counted as one per distinct non-empty text and one per
// empty line.
class DuplicateScan {
public:
    enum class Phase { Hashing, Partitioning, Grouping, Listing, Done };

    // Checks that the text can be scanned with the memory left, then allocates the working
    // tables, with the lines' hashes kept where they fit; a shortage is an answer, never an
    // exception.
    static ScanStart start(const ComparedLines& text,
                           std::size_t workers = WorkerPool::defaultWorkerCount(),
                           MemoryProbe memoryAvailable = systemMemoryAvailable,
                           LineHasher hasher = LineHasher::keyedAtRandom());

    // For a text that start() would accept; throws std::bad_alloc when memory is short.
    // Each later phase that allocates is checked against `memoryAvailable` first.
    explicit DuplicateScan(const ComparedLines& text,
                           std::size_t workers = WorkerPool::defaultWorkerCount(),
                           LineHasher hasher = LineHasher::keyedAtRandom(),
                           MemoryProbe memoryAvailable = systemMemoryAvailable,
                           LineHashes hashes = LineHashes::Kept);
    ~DuplicateScan();

    // Runs the next phase whole, or until the budget's stop is requested, which ends the scan
    // as stop() does; false once the scan has ended. Only the budget's stop is looked at,
    // from every worker: a scan runs on a thread that need not return to an event loop. A
    // phase that does not fit in memory ends the scan without results; shortage() then says
    // which.
    bool step(const SliceBudget& budget);

    // Ends the scan early, keeping only the groups already listed in full.
    void stop();
    // Whether a stop ended the scan before its end.
    bool stopped() const { return m_stopped; }

    Phase phase() const { return m_phase; }
    std::uint64_t lineCount() const { return m_lineCount; }
    // Steps counted so far; final once the scan is done.
    std::uint64_t stepsDone() const { return m_steps.load(std::memory_order_relaxed); }
    // Progress in units of work, for a meter.
    std::uint64_t workDone() const { return m_workDone.load(std::memory_order_relaxed); }
    std::uint64_t workTotal() const {
        return 2 * m_partitions.blockCount() + m_partitions.partitionCount() + kListingRanges;
    }

    // The most grouping work one worker does between two looks for a stop, in the units of
    // PartitionGrouping.
    static constexpr std::int64_t kGroupingWorkBetweenStopChecks = 1 << 16;
    // Grouping work done so far, in the same units.
    std::uint64_t groupingWorkDone() const {
        return m_groupingWork.load(std::memory_order_relaxed);
    }

    // Set when a phase after the start did not fit in memory.
    const std::optional<MemoryShortage>& shortage() const { return m_shortage; }

    // Filled when the scan is done, or stopped while listing.
    const ScanResults& results() const { return m_results; }
    ScanResults takeResults() { return std::move(m_results); }

private:
    static constexpr std::size_t kListingRanges = FirstLineListing::kRanges;

    struct GroupingLane;

    void runPhase(const SliceBudget& budget);
    // Each runs its phase to its end, true, or until a stop is heard, false.
    bool group(const SliceBudget& budget);
    bool list(const SliceBudget& budget);
    // Runs `work` on each of the sifting's pieces; false when a stop cut it short.
    bool siftPieces(std::uint64_t (CommonTextSifting::*work)(std::size_t),
                    const SliceBudget& budget);

    void preparePartitions();
    // Runs units [0, unitCount) on the workers, each looking for a stop before it takes a
    // unit; how many were done, the first ones. Units of a wave that is not `metered` are
    // left out of workDone(): their count is not part of workTotal().
    std::size_t runWave(std::size_t unitCount, const WorkerPool::Task& task,
                        const SliceBudget& budget, bool metered = true);
    void takeOneGroupPartitions();
    // Once their lines are marked, for the partitions of one group.
    void listOneGroupPartitions();
    bool runGroupingWave(const SliceBudget& budget);
    // One share of grouping, between two looks for a stop; false once no partition is left
    // to take.
    bool groupInLane(GroupingLane& lane);
    void checkGroupingMemory(std::uint64_t lineCount) const;
    void beginListing();
    void releaseWorkingMemory();

    const ComparedLines m_text;
    const LineHasher m_hasher;
    const std::uint64_t m_lineCount;
    Phase m_phase = Phase::Hashing;
    std::atomic<std::uint64_t> m_steps = 0;
    std::atomic<std::uint64_t> m_workDone = 0;
    bool m_stopped = false;
    // The listing's ranges before it are listed whole.
    std::size_t m_listedRanges = 0;

    MemoryProbe m_memoryAvailable;
    std::optional<MemoryShortage> m_shortage;
    HashPartitions m_partitions;
    CommonTextSifting m_sifting;

    std::unique_ptr<WorkerPool> m_pool;
    // One partition in hand per worker at most, taken in turn.
    std::vector<std::unique_ptr<GroupingLane>> m_lanes;
    std::atomic<std::size_t> m_nextPartition = 0;
    std::atomic<std::size_t> m_partitionsGrouped = 0;
    std::atomic<std::uint64_t> m_groupingWork = 0;
    FirstLineListing m_listing;
    ScanResults m_results;
};

}  // namespace lintwin
