#pragma once

#include "finder/line_hash.h"
#include "finder/loaded_text.h"
#include "finder/memory_need.h"
#include "finder/partition_grouping.h"
#include "finder/scan_results.h"
#include "finder/slice_budget.h"
#include "finder/system_memory.h"
#include "finder/worker_pool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lintwin {

class DuplicateScan;

// Whether a scan keeps every line's hash from counting to partitioning (8 bytes a line), or
// hashes each line again to partition it when memory is short.
enum class LineHashes { Kept, Remade };

// Why a scan could not begin.
enum class ScanRefusal { TooManyLines, TooLittleMemory };

// A scan that has begun, or why it could not.
struct ScanStart {
    std::unique_ptr<DuplicateScan> scan;  // null when refused
    ScanRefusal refusal = ScanRefusal::TooLittleMemory;
    std::optional<MemoryShortage> shortage = std::nullopt;  // what would not fit, when known

    bool refused() const { return scan == nullptr; }
};

// Finds every non-empty line that occurs more than once, a slice at a time.
//
// Lines are split by a keyed hash into partitions small enough for a cache-resident hash
// table, each partition is grouped on its own (in parallel, a bounded piece of work at a
// time), and the groups of two or more are then merged in the order of their first lines.
// Every pass is linear in the number of lines, and no pass worse than O(n log n) even when
// many texts share a hash. Steps are counted as one per distinct non-empty text and one per
// empty line.
class DuplicateScan {
public:
    enum class Phase { Hashing, Partitioning, Grouping, Listing, Done };

    // Checks that the text can be scanned with the memory left, then allocates the working
    // tables, with the lines' hashes kept where they fit; a shortage is an answer, never an
    // exception.
    static ScanStart start(const LoadedText& text,
                           std::size_t workers = WorkerPool::defaultWorkerCount(),
                           MemoryProbe memoryAvailable = systemMemoryAvailable,
                           LineHasher hasher = LineHasher::keyedAtRandom());

    // For a text that start() would accept; throws std::bad_alloc when memory is short.
    // Each later phase that allocates is checked against `memoryAvailable` first.
    explicit DuplicateScan(const LoadedText& text,
                           std::size_t workers = WorkerPool::defaultWorkerCount(),
                           LineHasher hasher = LineHasher::keyedAtRandom(),
                           MemoryProbe memoryAvailable = systemMemoryAvailable,
                           LineHashes hashes = LineHashes::Kept);
    ~DuplicateScan();

    // Works until the budget is spent or the scan is complete; false once it is complete.
    // A phase that does not fit in memory ends the scan without results; shortage() then
    // says which.
    bool step(SliceBudget& budget);

    // Ends the scan early, keeping only the groups already listed in full.
    void stop();

    Phase phase() const { return m_phase; }
    std::uint64_t lineCount() const { return m_lineCount; }
    // Steps counted so far; final once the scan is done.
    std::uint64_t stepsDone() const { return m_steps.load(std::memory_order_relaxed); }
    // Progress in units of work, for a meter.
    std::uint64_t workDone() const { return m_workDone.load(std::memory_order_relaxed); }
    std::uint64_t workTotal() const { return 2 * m_blockCount + m_partitionCount + kListingRanges; }

    // The most grouping work one worker does in one slice, in the units of PartitionGrouping.
    static constexpr std::int64_t kGroupingWorkPerSlice = 1 << 16;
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
    static constexpr std::size_t kListingRanges = 256;

    // Where the groups whose first lines fall in one range of lines go in the results.
    struct ListingRange {
        std::uint64_t firstEntry;
        std::uint64_t firstGroup;
    };
    struct GroupingLane;
    // A piece of a partition whose lines are compared with its common text.
    struct SiftPiece {
        std::size_t partition;
        std::uint64_t begin;
        std::uint64_t end;
        CommonText common;
        std::uint64_t found = 0;  // lines of the common text
    };
    // Large partitions are sifted for a common text before the partitions are grouped.
    enum class GroupingStage { Sifting, MarkingOneGroup, Grouping };

    void countBlock(std::size_t block);
    void partitionBlock(std::size_t block);
    // One slice's share of grouping; false once no partition is left to take.
    bool groupInLane(GroupingLane& lane);
    bool runGroupingWave(const SliceBudget& budget);
    void chooseSifts();
    void siftPiece(std::size_t piece);
    void takeOneGroupPartitions();
    void markPiece(std::size_t piece);
    // Once their lines are marked, for the partitions of one group.
    void locateOneGroupRanges();
    bool stepPhases(SliceBudget& budget);
    void preparePartitions();
    bool touchPartitioned();
    void checkGroupingMemory(std::uint64_t lineCount) const;
    // Units of a wave that is not `metered` are left out of workDone(): their count is not
    // part of workTotal().
    bool runWave(std::size_t unitCount, const WorkerPool::Task& task, const SliceBudget& budget,
                 bool metered = true);
    // Where each listing range's first group lies in `run`, from where its groups begin.
    void locateRanges(std::size_t run, std::span<const std::uint64_t> groupStarts);
    void beginListing();
    void listRange(std::size_t range, const SliceBudget& budget);
    // Lists one group's lines; false when a stop cut it short.
    bool listGroup(const HashedLine* first, std::uint64_t& entry, std::uint64_t& group,
                   const SliceBudget& budget);
    // Marks `range` as left part-listed by a stop: the results end before it.
    void leaveUnlisted(std::size_t range);
    ListingRange listingStart(std::size_t range) const;
    std::uint64_t rangeStartLine(std::size_t range) const;
    void releaseWorkingMemory();
    std::size_t partitionOf(std::uint64_t hash) const;
    std::uint64_t blockEnd(std::size_t block) const;

    const LoadedText& m_text;
    const LineHasher m_hasher;
    const std::uint64_t m_lineCount;
    Phase m_phase = Phase::Hashing;
    std::atomic<std::uint64_t> m_steps = 0;
    std::atomic<std::uint64_t> m_workDone = 0;
    std::size_t m_nextUnit = 0;
    std::atomic<std::size_t> m_unlistedFrom = kListingRanges;
    bool m_listingReady = false;
    bool m_partitionedTouched = false;
    std::size_t m_touchedUnits = 0;

    std::uint64_t m_blockLines;
    std::size_t m_blockCount;
    MemoryProbe m_memoryAvailable;
    std::optional<MemoryShortage> m_shortage;
    unsigned m_partitionBits;
    std::size_t m_partitionCount;
    // Per block and partition: first the count of lines, then where they go.
    std::vector<std::uint64_t> m_blockPartitionSlots;
    std::vector<std::uint64_t> m_emptyLinesPerBlock;
    std::vector<std::uint64_t> m_partitionStarts;
    // Every line's hash, from counting until partitioning is done; its memory then holds
    // the entries, which are never more than the lines.
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> m_lineHashes;
    // Non-empty lines with their hashes, partition after partition, each in line order;
    // once a partition is grouped, its front holds the lines of its repeated groups.
    std::unique_ptr<HashedLine[]> m_partitioned;
    std::vector<RepeatedRun> m_repeatedRuns;
    // Per range start, then per run: where the run's first group from that line begins, and
    // its number.
    struct RunPlace {
        std::uint64_t place;
        std::uint64_t group;
    };
    std::vector<RunPlace> m_rangePlaces;
    bool m_siftsChosen = false;
    GroupingStage m_groupingStage = GroupingStage::Sifting;
    std::vector<SiftPiece> m_siftPieces;
    // Partitions of one text only, grouped as soon as they are sifted.
    std::vector<char> m_oneGroup;

    std::unique_ptr<WorkerPool> m_pool;
    // One partition in hand per worker at most, taken in turn.
    std::vector<std::unique_ptr<GroupingLane>> m_lanes;
    std::atomic<std::size_t> m_nextPartition = 0;
    std::atomic<std::size_t> m_partitionsGrouped = 0;
    std::atomic<std::uint64_t> m_groupingWork = 0;
    ScanResults m_listing;
    ScanResults m_results;
};

}  // namespace lintwin
