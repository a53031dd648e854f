#include "finder/duplicate_scan.h"

#include "finder/bulk_memory.h"
#include "finder/memory_need.h"
#include "finder/partition_grouping.h"

#include <algorithm>
#include <new>

namespace lintwin {

namespace {

// Below these the threads cost more than they save.
constexpr std::uint64_t kLinesForThreads = 1 << 17;
constexpr std::uint64_t kBytesForThreads = std::uint64_t{8} << 20;

constexpr std::size_t kNoPartition = ~std::size_t{0};

// A partition this large is checked for memory before it is grouped; smaller ones are
// covered by the check when the scan starts.
constexpr std::uint64_t kCheckedPartitionLines = std::uint64_t{1} << 20;

// The table is fresh memory, faulted in these many bytes at a time before the blocks are
// partitioned: as the blocks wrote to every partition, the first of them would take most of
// the faults, with no look for a stop between them.
constexpr std::size_t kTablePieceBytes = std::size_t{8} << 20;

std::size_t tableBytes(const HashPartitions& partitions) {
    return static_cast<std::size_t>(partitions.tableLines() * sizeof(HashedLine));
}

std::size_t tablePieces(const HashPartitions& partitions) {
    return (tableBytes(partitions) + kTablePieceBytes - 1) / kTablePieceBytes;
}

void faultInTablePiece(const HashPartitions& partitions, std::size_t piece) {
    const std::size_t from = piece * kTablePieceBytes;
    faultInForWriting(reinterpret_cast<char*>(partitions.table()) + from,
                      std::min(kTablePieceBytes, tableBytes(partitions) - from));
}

std::size_t workersFor(const ComparedLines& text, std::size_t workers) {
    return text.lineCount() < kLinesForThreads && text.linesEnd() < kBytesForThreads ? 1 : workers;
}

}  // namespace

struct DuplicateScan::GroupingLane {
    GroupingLane(const ComparedLines& text, const LineHasher& hasher,
                 const MemoryProbe& memoryAvailable)
        : grouping(text, hasher, memoryAvailable) {}

    PartitionGrouping grouping;
    std::size_t partition = kNoPartition;
};

ScanStart DuplicateScan::start(const ComparedLines& text, std::size_t workers,
                               MemoryProbe memoryAvailable, LineHasher hasher) {
    const std::uint64_t lineCount = text.lineCount();
    if (lineCount >= PartitionGrouping::kMaxLines) {
        return {nullptr, ScanRefusal::TooManyLines};
    }
    // The lines themselves are checked once hashing has counted those that are not empty.
    // Their hashes are kept only where the partitioned lines would still fit beside them.
    const std::optional<std::uint64_t> available = memoryAvailable();
    const MemoryProbe asChecked = [available] { return available; };
    const std::uint64_t needed = memory_need::scanTables(
        lineCount, std::uint64_t{1} << HashPartitions::partitionBitsFor(lineCount),
        HashPartitions::blocksFor(text), workersFor(text, workers));
    if (std::optional<MemoryShortage> shortage =
            findShortage(MemoryUse::ScanFile, needed, asChecked)) {
        return {nullptr, ScanRefusal::TooLittleMemory, std::move(shortage)};
    }
    const LineHashes hashes = findShortage(MemoryUse::ScanFile,
                                           needed + memory_need::lineHashes(lineCount) +
                                               memory_need::partitionedLines(lineCount),
                                           asChecked)
                                  ? LineHashes::Remade
                                  : LineHashes::Kept;
    try {
        return {std::make_unique<DuplicateScan>(text, workers, hasher, std::move(memoryAvailable),
                                                hashes)};
    } catch (const std::bad_alloc&) {
        return {nullptr, ScanRefusal::TooLittleMemory};
    }
}

DuplicateScan::DuplicateScan(const ComparedLines& text, std::size_t workers, LineHasher hasher,
                             MemoryProbe memoryAvailable, LineHashes hashes)
    : m_text(text),
      m_hasher(hasher),
      m_lineCount(text.lineCount()),
      m_memoryAvailable(std::move(memoryAvailable)),
      m_partitions(text, m_hasher, hashes),
      m_listing(m_lineCount) {
    m_pool = std::make_unique<WorkerPool>(workersFor(text, workers));
    for (std::size_t lane = 0; lane < m_pool->workerCount(); ++lane) {
        m_lanes.push_back(std::make_unique<GroupingLane>(m_text, m_hasher, m_memoryAvailable));
    }
}

DuplicateScan::~DuplicateScan() = default;

bool DuplicateScan::step(const SliceBudget& budget) {
    std::optional<MemoryShortage> shortage;
    try {
        if (m_phase != Phase::Done && !budget.stopRequested()) {
            runPhase(budget);
        }
        if (m_phase != Phase::Done && budget.stopRequested()) {
            stop();
        }
        return m_phase != Phase::Done;
    } catch (const NotEnoughMemory& error) {
        shortage = error.shortage();
    } catch (const std::bad_alloc&) {
        shortage = MemoryShortage{m_phase == Phase::Listing ? MemoryUse::ListDuplicates
                                                            : MemoryUse::ScanFile};
    }
    releaseWorkingMemory();
    m_results = ScanResults{};
    m_shortage = std::move(shortage);
    m_phase = Phase::Done;
    return false;
}

void DuplicateScan::runPhase(const SliceBudget& budget) {
    const std::size_t blocks = m_partitions.blockCount();
    switch (m_phase) {
        case Phase::Hashing:
            if (runWave(
                    blocks,
                    [this](std::size_t block, std::size_t) { m_partitions.countBlock(block); },
                    budget) == blocks) {
                preparePartitions();
                m_phase = Phase::Partitioning;
            }
            break;
        case Phase::Partitioning:
            if (runWave(
                    tablePieces(m_partitions),
                    [this](std::size_t piece, std::size_t) {
                        faultInTablePiece(m_partitions, piece);
                    },
                    budget, false) == tablePieces(m_partitions) &&
                runWave(
                    blocks,
                    [this](std::size_t block, std::size_t) { m_partitions.partitionBlock(block); },
                    budget) == blocks) {
                m_partitions.finishPartitioning();
                m_phase = Phase::Grouping;
            }
            break;
        case Phase::Grouping:
            if (group(budget)) {
                m_phase = Phase::Listing;
            }
            break;
        case Phase::Listing:
            if (list(budget)) {
                m_phase = Phase::Done;
            }
            break;
        case Phase::Done:
            break;
    }
}

bool DuplicateScan::group(const SliceBudget& budget) {
    m_sifting.choose(m_text, m_partitions);
    if (!siftPieces(&CommonTextSifting::siftPiece, budget)) {
        return false;
    }
    takeOneGroupPartitions();  // keeps only the pieces of the partitions that are one group
    if (!siftPieces(&CommonTextSifting::markPiece, budget)) {
        return false;
    }
    listOneGroupPartitions();
    m_sifting.finishMarking();
    return runGroupingWave(budget);
}

bool DuplicateScan::siftPieces(std::uint64_t (CommonTextSifting::*work)(std::size_t),
                               const SliceBudget& budget) {
    const std::size_t pieces = m_sifting.pieceCount();
    return runWave(
               pieces,
               [this, work](std::size_t piece, std::size_t) {
                   m_groupingWork.fetch_add((m_sifting.*work)(piece), std::memory_order_relaxed);
               },
               budget, false) == pieces;
}

bool DuplicateScan::list(const SliceBudget& budget) {
    beginListing();
    const std::size_t ranges = runWave(
        kListingRanges,
        [this, &budget](std::size_t range, std::size_t worker) {
            m_listing.listRange(range, worker, budget);
        },
        budget);
    // A stop may have cut a range short as well as left some untaken.
    m_listedRanges = std::min(ranges, m_listing.unlistedFrom());
    if (m_listedRanges < kListingRanges) {
        return false;
    }
    m_results = m_listing.takeResults();
    releaseWorkingMemory();
    return true;
}

std::size_t DuplicateScan::runWave(std::size_t unitCount, const WorkerPool::Task& task,
                                   const SliceBudget& budget, bool metered) {
    // Every unit at once, with no wait between waves. A stop ends it once the units already
    // taken are done, which are always the first ones.
    const std::uint64_t unitWork = metered ? 1 : 0;
    std::atomic<std::size_t> next = 0;
    m_pool->run(0, m_pool->workerCount(), [&](std::size_t, std::size_t worker) {
        while (!budget.stopRequested()) {
            const std::size_t unit = next.fetch_add(1, std::memory_order_relaxed);
            if (unit >= unitCount) {
                break;
            }
            task(unit, worker);
            m_workDone.fetch_add(unitWork, std::memory_order_relaxed);
        }
    });
    return std::min(next.load(), unitCount);
}

void DuplicateScan::stop() {
    if (m_phase == Phase::Done) {
        return;
    }
    if (m_phase == Phase::Listing) {
        // The ranges listed so far hold whole groups, the first ones of the file.
        m_results = m_listing.takeListedBefore(m_listedRanges);
    }
    releaseWorkingMemory();
    m_phase = Phase::Done;
    m_stopped = true;
}

void DuplicateScan::preparePartitions() {
    const std::uint64_t lines = m_partitions.layOut();
    m_steps += m_partitions.emptyLines();  // each empty line is a step of its own
    static_assert(sizeof(HashedLine) == memory_need::kScanBytesPerLine);
    const std::size_t partitions = m_partitions.partitionCount();
    requireMemory(MemoryUse::ScanFile,
                  memory_need::partitionedLines(lines) +
                      memory_need::listingPlaces(partitions, kListingRanges),
                  m_memoryAvailable);
    m_partitions.allocateTable();
    m_listing.prepare(partitions);
}

void DuplicateScan::takeOneGroupPartitions() {
    // A partition all of whose lines have its common text is one group, in line order
    // already: no grouping lane takes it.
    const std::size_t count = m_sifting.findOneGroupPartitions();
    m_steps.fetch_add(count, std::memory_order_relaxed);  // one text each
    m_partitionsGrouped.fetch_add(count, std::memory_order_relaxed);
    m_workDone.fetch_add(count, std::memory_order_relaxed);
}

void DuplicateScan::listOneGroupPartitions() {
    constexpr std::uint64_t kOnlyGroupStart[] = {0};
    for (std::size_t partition = 0; partition < m_partitions.partitionCount(); ++partition) {
        if (m_sifting.isOneGroup(partition)) {
            m_listing.addRun(
                partition,
                {m_partitions.partition(partition), m_partitions.partitionSize(partition), 1},
                kOnlyGroupStart);
        }
    }
}

bool DuplicateScan::runGroupingWave(const SliceBudget& budget) {
    m_pool->run(0, m_lanes.size(), [this, &budget](std::size_t lane, std::size_t) {
        // Each lane goes on while partitions are left, looking for a stop after each share.
        while (groupInLane(*m_lanes[lane]) && !budget.stopRequested()) {
        }
    });
    return m_partitionsGrouped.load(std::memory_order_relaxed) == m_partitions.partitionCount();
}

bool DuplicateScan::groupInLane(GroupingLane& lane) {
    // Small partitions are grouped several to a share, a big one over as many shares as it
    // takes, so that a stop is heard within a share of work whatever the lines are.
    std::int64_t work = kGroupingWorkBetweenStopChecks;
    bool partitionsLeft = true;
    while (work > 0) {
        if (lane.partition == kNoPartition) {
            const std::size_t partition = m_nextPartition.fetch_add(1, std::memory_order_relaxed);
            if (partition >= m_partitions.partitionCount()) {
                partitionsLeft = false;
                break;
            }
            if (m_sifting.isOneGroup(partition)) {
                continue;
            }
            lane.partition = partition;
            const std::uint64_t lines = m_partitions.partitionSize(partition);
            checkGroupingMemory(lines);
            lane.grouping.start(m_partitions.partition(partition), lines);
        }
        if (lane.grouping.advance(work)) {
            m_steps.fetch_add(lane.grouping.distinctTexts(), std::memory_order_relaxed);
            // While the partition's lines are still in cache.
            m_listing.addRun(lane.partition, lane.grouping.repeated(), lane.grouping.groupStarts());
            lane.partition = kNoPartition;
            m_partitionsGrouped.fetch_add(1, std::memory_order_relaxed);
            m_workDone.fetch_add(1, std::memory_order_relaxed);
        }
    }
    m_groupingWork.fetch_add(static_cast<std::uint64_t>(kGroupingWorkBetweenStopChecks - work),
                             std::memory_order_relaxed);
    return partitionsLeft;
}

void DuplicateScan::checkGroupingMemory(std::uint64_t lineCount) const {
    // Equal lines share a partition, so one may hold most of the file's lines.
    if (lineCount >= kCheckedPartitionLines) {
        requireMemory(MemoryUse::ScanFile, memory_need::groupingTables(lineCount),
                      m_memoryAvailable);
    }
}

void DuplicateScan::beginListing() {
    const FirstLineListing::Totals totals = m_listing.totals();
    m_lanes.clear();
    // The kept hashes are done with, and their memory already holds as many entries as lines.
    const bool entriesInHashes = m_partitions.keepsLineHashes();
    const std::size_t workers = m_pool->workerCount();
    requireMemory(MemoryUse::ListDuplicates,
                  memory_need::results(entriesInHashes ? 0 : totals.entries, totals.groups) +
                      memory_need::listingRangeTables(m_lineCount, kListingRanges, workers),
                  m_memoryAvailable);
    m_listing.begin(m_partitions.takeLineHashes(), workers);
}

void DuplicateScan::releaseWorkingMemory() {
    m_partitions.release();
    m_sifting.release();
    m_listing.release();
    m_lanes.clear();
}

}  // namespace lintwin
