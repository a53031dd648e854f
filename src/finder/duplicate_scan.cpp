#include "finder/duplicate_scan.h"

#include "finder/bulk_memory.h"
#include "finder/line_hash.h"
#include "finder/memory_need.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>

namespace lintwin {

namespace {

// A block of lines is hashed as one unit: at most this many lines, and fewer when they are
// long, so that a file of long lines still makes enough blocks for every worker.
constexpr std::uint64_t kMaxBlockLines = 1 << 16;
constexpr std::uint64_t kMinBlockLines = 1 << 8;
constexpr std::uint64_t kBlockBytes = std::uint64_t{4} << 20;
constexpr std::uint64_t kLinesPerPartition = 1 << 14;
constexpr unsigned kMaxPartitionBits = 12;
// Below these the threads cost more than they save.
constexpr std::uint64_t kLinesForThreads = 1 << 17;
constexpr std::uint64_t kBytesForThreads = std::uint64_t{8} << 20;

constexpr std::size_t kNoPartition = ~std::size_t{0};
// The hash kept for an empty line. A line of text may hash to it too, so its text decides.
constexpr std::uint64_t kEmptyLineHash = 0;
// Entries listed between looks at a stop request, within one group.
constexpr std::uint64_t kListedBetweenStopChecks = std::uint64_t{1} << 18;
// Fresh memory is touched this much at a time by one worker, a write to each page.
constexpr std::size_t kTouchBytes = std::size_t{2} << 20;
constexpr std::size_t kPageBytes = 4096;

// A partition this large is checked for memory before it is grouped; smaller ones are
// covered by the check when the scan starts.
constexpr std::uint64_t kCheckedPartitionLines = std::uint64_t{1} << 20;

// A partition at least this large and this many times the average is sampled for a text
// most of its lines share; its lines are compared with it in pieces of this many.
constexpr std::uint64_t kSiftedPartitionLines = std::uint64_t{1} << 16;
constexpr std::uint64_t kSiftedPartitionShare = 8;
constexpr std::uint64_t kSiftPieceLines = std::uint64_t{1} << 15;

unsigned partitionBitsFor(std::uint64_t lineCount) {
    return std::min<unsigned>(
        kMaxPartitionBits, static_cast<unsigned>(std::bit_width(lineCount / kLinesPerPartition)));
}

std::size_t workersFor(const LoadedText& text, std::size_t workers) {
    return text.lineCount() < kLinesForThreads && text.linesEnd() < kBytesForThreads ? 1 : workers;
}

std::uint64_t blockLinesFor(const LoadedText& text) {
    const std::uint64_t lineBytes = text.empty() ? 1 : text.linesEnd() / text.lineCount() + 1;
    return std::clamp(kBlockBytes / lineBytes, kMinBlockLines, kMaxBlockLines);
}

std::size_t blocksFor(const LoadedText& text) {
    const std::uint64_t blockLines = blockLinesFor(text);
    return static_cast<std::size_t>((text.lineCount() + blockLines - 1) / blockLines);
}

template <typename T, typename Allocator>
void release(std::vector<T, Allocator>& storage) {
    std::vector<T, Allocator>().swap(storage);
}

}  // namespace

struct DuplicateScan::GroupingLane {
    GroupingLane(const LoadedText& text, const LineHasher& hasher,
                 const MemoryProbe& memoryAvailable)
        : grouping(text, hasher, memoryAvailable) {}

    PartitionGrouping grouping;
    std::size_t partition = kNoPartition;
};

ScanStart DuplicateScan::start(const LoadedText& text, std::size_t workers,
                               MemoryProbe memoryAvailable, LineHasher hasher) {
    const std::uint64_t lineCount = text.lineCount();
    if (lineCount >= PartitionGrouping::kMaxLines) {
        return {nullptr, ScanRefusal::TooManyLines};
    }
    // The lines themselves are checked once hashing has counted those that are not empty.
    // Their hashes are kept only where the partitioned lines would still fit beside them.
    const std::optional<std::uint64_t> available = memoryAvailable();
    const MemoryProbe asChecked = [available] { return available; };
    const std::uint64_t needed =
        memory_need::scanTables(lineCount, std::uint64_t{1} << partitionBitsFor(lineCount),
                                blocksFor(text), workersFor(text, workers));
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

DuplicateScan::DuplicateScan(const LoadedText& text, std::size_t workers, LineHasher hasher,
                             MemoryProbe memoryAvailable, LineHashes hashes)
    : m_text(text),
      m_hasher(hasher),
      m_lineCount(text.lineCount()),
      m_blockLines(blockLinesFor(text)),
      m_blockCount(blocksFor(text)),
      m_memoryAvailable(std::move(memoryAvailable)) {
    m_partitionBits = partitionBitsFor(m_lineCount);
    m_partitionCount = std::size_t{1} << m_partitionBits;
    m_blockPartitionSlots.assign(m_blockCount * m_partitionCount, 0);
    m_emptyLinesPerBlock.assign(m_blockCount, 0);
    if (hashes == LineHashes::Kept) {
        m_lineHashes.resize(m_lineCount);
        adviseHugePages(m_lineHashes.data(), m_lineCount * sizeof(std::uint64_t));
    }
    m_pool = std::make_unique<WorkerPool>(workersFor(text, workers));
    for (std::size_t lane = 0; lane < m_pool->workerCount(); ++lane) {
        m_lanes.push_back(std::make_unique<GroupingLane>(m_text, m_hasher, m_memoryAvailable));
    }
}

DuplicateScan::~DuplicateScan() = default;

std::size_t DuplicateScan::partitionOf(std::uint64_t hash) const {
    return m_partitionBits == 0 ? 0 : static_cast<std::size_t>(hash >> (64 - m_partitionBits));
}

std::uint64_t DuplicateScan::blockEnd(std::size_t block) const {
    return std::min<std::uint64_t>((block + 1) * m_blockLines, m_lineCount);
}

bool DuplicateScan::step(SliceBudget& budget) {
    std::optional<MemoryShortage> shortage;
    try {
        return stepPhases(budget);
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

bool DuplicateScan::stepPhases(SliceBudget& budget) {
    while (m_phase != Phase::Done) {
        const Phase phase = m_phase;
        switch (m_phase) {
            case Phase::Hashing:
                if (runWave(
                        m_blockCount, [this](std::size_t block, std::size_t) { countBlock(block); },
                        budget)) {
                    preparePartitions();
                    m_phase = Phase::Partitioning;
                }
                break;
            case Phase::Partitioning:
                if (!m_partitionedTouched && !budget.isUnlimited()) {
                    m_partitionedTouched = touchPartitioned();
                } else if (runWave(
                               m_blockCount,
                               [this](std::size_t block, std::size_t) { partitionBlock(block); },
                               budget)) {
                    release(m_blockPartitionSlots);
                    m_phase = Phase::Grouping;
                }
                break;
            case Phase::Grouping:
                if (!m_siftsChosen) {
                    chooseSifts();
                    m_siftsChosen = true;
                } else if (m_groupingStage == GroupingStage::Sifting) {
                    if (runWave(
                            m_siftPieces.size(),
                            [this](std::size_t piece, std::size_t) { siftPiece(piece); }, budget,
                            false)) {
                        takeOneGroupPartitions();
                        m_groupingStage = GroupingStage::MarkingOneGroup;
                    }
                } else if (m_groupingStage == GroupingStage::MarkingOneGroup) {
                    if (runWave(
                            m_siftPieces.size(),
                            [this](std::size_t piece, std::size_t) { markPiece(piece); }, budget,
                            false)) {
                        locateOneGroupRanges();
                        release(m_siftPieces);
                        m_groupingStage = GroupingStage::Grouping;
                    }
                } else if (runGroupingWave(budget)) {
                    m_phase = Phase::Listing;
                }
                break;
            case Phase::Listing:
                if (!m_listingReady) {
                    beginListing();  // as long as a slice, so it is a unit of its own
                    m_listingReady = true;
                } else if (runWave(
                               kListingRanges,
                               [this, &budget](std::size_t range, std::size_t) {
                                   listRange(range, budget);
                               },
                               budget)) {
                    if (m_unlistedFrom < kListingRanges) {
                        m_nextUnit = m_unlistedFrom;  // a stop cut a range short
                        break;
                    }
                    m_results = std::move(m_listing);
                    releaseWorkingMemory();
                    m_phase = Phase::Done;
                }
                break;
            case Phase::Done:
                break;
        }
        // A new phase starts in a slice of its own: its setup may take a few milliseconds.
        if (m_phase != phase || budget.spend()) {
            break;
        }
    }
    return m_phase != Phase::Done;
}

bool DuplicateScan::runWave(std::size_t unitCount, const WorkerPool::Task& task,
                            const SliceBudget& budget, bool metered) {
    const std::uint64_t unitWork = metered ? 1 : 0;
    std::size_t last = 0;
    if (budget.isUnlimited()) {
        // Every unit at once, with no wait between waves. A stop ends it once the units
        // already taken are done, which are always the first ones.
        std::atomic<std::size_t> next = m_nextUnit;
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
        last = std::min(next.load(), unitCount);
    } else {
        // A unit for every worker: enough to share out, small enough to end the slice soon.
        last = std::min(m_nextUnit + m_pool->workerCount(), unitCount);
        m_pool->run(m_nextUnit, last, task);
        m_workDone.fetch_add(unitWork * (last - m_nextUnit), std::memory_order_relaxed);
    }
    m_nextUnit = last;
    if (m_nextUnit < unitCount) {
        return false;
    }
    m_nextUnit = 0;
    return true;
}

void DuplicateScan::stop() {
    if (m_phase == Phase::Done) {
        return;
    }
    if (m_phase == Phase::Listing) {
        // The ranges listed so far hold whole groups, the first ones of the file.
        const ListingRange end = listingStart(std::min<std::size_t>(m_nextUnit, m_unlistedFrom));
        m_listing.entryLines.resize(end.firstEntry);
        m_listing.groupStarts.resize(end.firstGroup);
        m_results = std::move(m_listing);
    }
    releaseWorkingMemory();
    m_phase = Phase::Done;
}

void DuplicateScan::countBlock(std::size_t block) {
    std::uint64_t* const counts = &m_blockPartitionSlots[block * m_partitionCount];
    std::uint64_t* const hashes = m_lineHashes.empty() ? nullptr : m_lineHashes.data();
    // Hashed a run at a time, then counted: the hashing loop alone keeps its values in
    // registers.
    constexpr std::uint64_t kRunLines = 256;
    std::uint64_t run[kRunLines];
    std::uint64_t empty = 0;
    const std::uint64_t end = blockEnd(block);
    for (std::uint64_t first = block * m_blockLines; first < end; first += kRunLines) {
        const std::uint64_t count = std::min(kRunLines, end - first);
        m_hasher.withFunction([&](auto hashOf) {
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::string_view text = m_text.line(first + i);
                run[i] = text.empty() ? kEmptyLineHash : hashOf(text);
            }
        });
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t hash = run[i];
            if (hash == kEmptyLineHash && m_text.line(first + i).empty()) {
                ++empty;
            } else {
                ++counts[partitionOf(hash)];
            }
        }
        if (hashes != nullptr) {
            std::copy_n(run, count, hashes + first);
        }
    }
    m_emptyLinesPerBlock[block] = empty;
}

void DuplicateScan::preparePartitions() {
    // Each block's lines of a partition go after those of the blocks before it, so every
    // partition lists its lines in file order.
    m_partitionStarts.assign(m_partitionCount + 1, 0);
    std::uint64_t position = 0;
    for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
        m_partitionStarts[partition] = position;
        for (std::size_t block = 0; block < m_blockCount; ++block) {
            std::uint64_t& slot = m_blockPartitionSlots[block * m_partitionCount + partition];
            const std::uint64_t count = slot;
            slot = position;
            position += count;
        }
    }
    m_partitionStarts[m_partitionCount] = position;
    for (const std::uint64_t empty : m_emptyLinesPerBlock) {
        m_steps += empty;  // each empty line is a step of its own
    }
    release(m_emptyLinesPerBlock);
    static_assert(sizeof(HashedLine) == memory_need::kScanBytesPerLine);
    requireMemory(MemoryUse::ScanFile,
                  memory_need::partitionedLines(position) +
                      memory_need::listingPlaces(m_partitionCount, kListingRanges),
                  m_memoryAvailable);
    m_partitioned =
        std::make_unique_for_overwrite<HashedLine[]>(static_cast<std::size_t>(position));
    adviseHugePages(m_partitioned.get(), static_cast<std::size_t>(position) * sizeof(HashedLine));
    m_repeatedRuns.resize(m_partitionCount);
    m_rangePlaces.resize((kListingRanges + 1) * m_partitionCount);
}

bool DuplicateScan::touchPartitioned() {
    // The kernel zeroes fresh memory where it is first written, a huge page at a time. The
    // first wave of blocks writes to every partition, so it would pay for the whole table in
    // one slice; touched a few megabytes a worker at a time, it is paid for in many.
    const std::size_t bytes =
        static_cast<std::size_t>(m_partitionStarts[m_partitionCount]) * sizeof(HashedLine);
    const std::size_t units = (bytes + kTouchBytes - 1) / kTouchBytes;
    const std::size_t last = std::min(m_touchedUnits + m_pool->workerCount(), units);
    volatile char* const table = reinterpret_cast<char*>(m_partitioned.get());
    m_pool->run(m_touchedUnits, last, [table, bytes](std::size_t unit, std::size_t) {
        const std::size_t end = std::min(bytes, (unit + 1) * kTouchBytes);
        for (std::size_t at = unit * kTouchBytes; at < end; at += kPageBytes) {
            table[at] = 0;
        }
    });
    m_touchedUnits = last;
    return last == units;
}

void DuplicateScan::partitionBlock(std::size_t block) {
    std::uint64_t* const next = &m_blockPartitionSlots[block * m_partitionCount];
    const std::uint64_t begin = block * m_blockLines;
    const std::uint64_t end = blockEnd(block);
    if (!m_lineHashes.empty()) {
        const std::uint64_t* const hashes = m_lineHashes.data();
        for (std::uint64_t line = begin; line < end; ++line) {
            const std::uint64_t hash = hashes[line];
            if (hash != kEmptyLineHash || !m_text.line(line).empty()) {
                m_partitioned[next[partitionOf(hash)]++] = {line, hash};
            }
        }
        return;
    }
    m_hasher.withFunction([&](auto hashOf) {
        for (std::uint64_t line = begin; line < end; ++line) {
            const std::string_view text = m_text.line(line);
            if (!text.empty()) {
                const std::uint64_t hash = hashOf(text);
                m_partitioned[next[partitionOf(hash)]++] = {line, hash};
            }
        }
    });
}

void DuplicateScan::chooseSifts() {
    // A partition far larger than the others holds a text repeated many times, as equal
    // lines share a partition: one thread would spend long comparing each line with it.
    const std::uint64_t lines = m_partitionStarts[m_partitionCount];
    const std::uint64_t large =
        std::max(kSiftedPartitionLines, kSiftedPartitionShare * (lines / m_partitionCount));
    m_oneGroup.assign(m_partitionCount, 0);
    for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
        const std::uint64_t begin = m_partitionStarts[partition];
        const std::uint64_t end = m_partitionStarts[partition + 1];
        if (end - begin < large) {
            continue;
        }
        if (const std::optional<CommonText> common =
                sampleCommonText(m_text, m_partitioned.get() + begin, end - begin)) {
            for (std::uint64_t piece = begin; piece < end; piece += kSiftPieceLines) {
                m_siftPieces.push_back(
                    {partition, piece, std::min(piece + kSiftPieceLines, end), *common});
            }
        }
    }
}

void DuplicateScan::takeOneGroupPartitions() {
    // A partition all of whose lines have its common text is one group, in line order
    // already: it is marked so in pieces, and no grouping lane takes it.
    std::vector<std::uint64_t> found(m_partitionCount, 0);
    for (const SiftPiece& piece : m_siftPieces) {
        found[piece.partition] += piece.found;
    }
    std::erase_if(m_siftPieces, [&](const SiftPiece& piece) {
        const std::size_t partition = piece.partition;
        return found[partition] != m_partitionStarts[partition + 1] - m_partitionStarts[partition];
    });
    for (const SiftPiece& piece : m_siftPieces) {
        const std::size_t partition = piece.partition;
        if (m_oneGroup[partition] == 0) {
            m_oneGroup[partition] = 1;
            m_repeatedRuns[partition] = {m_partitioned.get() + m_partitionStarts[partition],
                                         found[partition], 1};
            m_steps.fetch_add(1, std::memory_order_relaxed);
            m_partitionsGrouped.fetch_add(1, std::memory_order_relaxed);
            ++m_workDone;
        }
    }
}

void DuplicateScan::markPiece(std::size_t piece) {
    const SiftPiece& mark = m_siftPieces[piece];
    const std::uint64_t begin = m_partitionStarts[mark.partition];
    markOneGroup(m_partitioned.get() + begin, m_partitionStarts[mark.partition + 1] - begin,
                 mark.begin - begin, mark.end - begin);
    m_groupingWork.fetch_add(mark.end - mark.begin, std::memory_order_relaxed);
}

void DuplicateScan::siftPiece(std::size_t piece) {
    SiftPiece& sift = m_siftPieces[piece];
    sift.found = siftCommonText(m_text, sift.common, m_partitioned.get() + sift.begin,
                                m_partitioned.get() + sift.end);
    const std::uint64_t bytes = sift.found * m_text.line(sift.common.line).size();
    m_groupingWork.fetch_add(sift.end - sift.begin + bytes / PartitionGrouping::kBytesPerWork,
                             std::memory_order_relaxed);
}

bool DuplicateScan::runGroupingWave(const SliceBudget& budget) {
    m_pool->run(0, m_lanes.size(), [this, &budget](std::size_t lane, std::size_t) {
        // A slice that may run to the end goes on while partitions are left, with no wait
        // between slices, looking for a stop after each slice's share.
        while (groupInLane(*m_lanes[lane]) && budget.isUnlimited() && !budget.stopRequested()) {
        }
    });
    return m_partitionsGrouped.load(std::memory_order_relaxed) == m_partitionCount;
}

bool DuplicateScan::groupInLane(GroupingLane& lane) {
    // Small partitions are grouped several to a slice, a big one over as many slices as it
    // takes, so that no slice outlasts its share of work whatever the lines are.
    std::int64_t work = kGroupingWorkPerSlice;
    bool partitionsLeft = true;
    while (work > 0) {
        if (lane.partition == kNoPartition) {
            const std::size_t partition = m_nextPartition.fetch_add(1, std::memory_order_relaxed);
            if (partition >= m_partitionCount) {
                partitionsLeft = false;
                break;
            }
            if (m_oneGroup[partition] != 0) {
                continue;
            }
            lane.partition = partition;
            const std::uint64_t begin = m_partitionStarts[partition];
            checkGroupingMemory(m_partitionStarts[partition + 1] - begin);
            lane.grouping.start(m_partitioned.get() + begin,
                                m_partitionStarts[partition + 1] - begin);
        }
        if (lane.grouping.advance(work)) {
            m_steps.fetch_add(lane.grouping.distinctTexts(), std::memory_order_relaxed);
            m_repeatedRuns[lane.partition] = lane.grouping.repeated();
            // While the partition's lines are still in cache.
            locateRanges(lane.partition, lane.grouping.groupStarts());
            lane.partition = kNoPartition;
            m_partitionsGrouped.fetch_add(1, std::memory_order_relaxed);
            m_workDone.fetch_add(1, std::memory_order_relaxed);
        }
    }
    m_groupingWork.fetch_add(static_cast<std::uint64_t>(kGroupingWorkPerSlice - work),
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
    ListingRange end{0, 0};
    for (const RepeatedRun& run : m_repeatedRuns) {
        end.firstEntry += run.entries;
        end.firstGroup += run.groups;
    }
    m_lanes.clear();
    // The kept hashes are done with, and their memory is faulted in already: fresh memory
    // would cost the system as much again to clear.
    const bool entriesInHashes = !m_lineHashes.empty();
    requireMemory(MemoryUse::ListDuplicates,
                  memory_need::results(entriesInHashes ? 0 : end.firstEntry, end.firstGroup),
                  m_memoryAvailable);
    if (entriesInHashes) {
        m_listing.entryLines = std::move(m_lineHashes);
        m_listing.entryLines.resize(end.firstEntry);
        // What the entries leave is given back: the results may be held for long.
        std::uint64_t* const rest = m_listing.entryLines.data() + end.firstEntry;
        releasePages(rest, (m_listing.entryLines.capacity() - end.firstEntry) * sizeof(*rest));
    } else {
        m_listing.entryLines.resize(end.firstEntry);
        adviseHugePages(m_listing.entryLines.data(), end.firstEntry * sizeof(std::uint64_t));
    }
    m_listing.groupStarts.resize(end.firstGroup);
}

void DuplicateScan::locateRanges(std::size_t run, std::span<const std::uint64_t> groupStarts) {
    // Groups lie in the order of their first lines: one pass over them finds every range's.
    const RepeatedRun& groups = m_repeatedRuns[run];
    const std::size_t runs = m_repeatedRuns.size();
    std::size_t group = 0;
    for (std::size_t range = 0; range <= kListingRanges; ++range) {
        const std::uint64_t line = rangeStartLine(range);
        while (group < groupStarts.size() && groups.lines[groupStarts[group]].line < line) {
            ++group;
        }
        const std::uint64_t place =
            group < groupStarts.size() ? groupStarts[group] : groups.entries;
        m_rangePlaces[range * runs + run] = {place, group};
    }
}

void DuplicateScan::locateOneGroupRanges() {
    constexpr std::uint64_t kOnlyGroupStart[] = {0};
    for (std::size_t partition = 0; partition < m_partitionCount; ++partition) {
        if (m_oneGroup[partition] != 0) {
            locateRanges(partition, kOnlyGroupStart);
        }
    }
}

DuplicateScan::ListingRange DuplicateScan::listingStart(std::size_t range) const {
    // The groups that start before the range's first line come before it in the results.
    ListingRange start{0, 0};
    if (range == 0) {
        return start;
    }
    const std::size_t runs = m_repeatedRuns.size();
    for (std::size_t run = 0; run < runs; ++run) {
        const RunPlace& at = m_rangePlaces[std::min(range, kListingRanges) * runs + run];
        start.firstEntry += at.place;
        start.firstGroup += at.group;
    }
    return start;
}

std::uint64_t DuplicateScan::rangeStartLine(std::size_t range) const {
    return range >= kListingRanges ? m_lineCount : m_lineCount / kListingRanges * range;
}

void DuplicateScan::listRange(std::size_t range, const SliceBudget& budget) {
    // Puts the partitions' groups that start in this range in the order of their first
    // lines: each first line has one place in a table of the range's lines, so the order
    // costs one pass however many partitions there are (a range is 1/256 of the lines).
    // Only the places a bit marks are written and read, so few groups cost little.
    const std::uint64_t begin = rangeStartLine(range);
    const auto lines = static_cast<std::size_t>(rangeStartLine(range + 1) - begin);
    std::vector<const HashedLine*, UninitializedAllocator<const HashedLine*>> startingAt(lines);
    std::vector<std::uint64_t> marked((lines + 63) / 64, 0);
    const std::size_t runs = m_repeatedRuns.size();
    for (std::size_t index = 0; index < runs; ++index) {
        const RepeatedRun& run = m_repeatedRuns[index];
        const std::uint64_t last = m_rangePlaces[(range + 1) * runs + index].place;
        for (std::uint64_t place = m_rangePlaces[range * runs + index].place; place < last;
             place += run.groupSize(place)) {
            const auto at = static_cast<std::size_t>(run.lines[place].line - begin);
            startingAt[at] = &run.lines[place];
            marked[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
    const ListingRange start = listingStart(range);
    std::uint64_t entry = start.firstEntry;
    std::uint64_t group = start.firstGroup;
    for (std::size_t word = 0; word < marked.size(); ++word) {
        for (std::uint64_t bits = marked[word]; bits != 0; bits &= bits - 1) {
            const HashedLine* const first =
                startingAt[64 * word + static_cast<std::size_t>(std::countr_zero(bits))];
            if (!listGroup(first, entry, group, budget)) {
                leaveUnlisted(range);
                return;
            }
        }
    }
}

bool DuplicateScan::listGroup(const HashedLine* first, std::uint64_t& entry, std::uint64_t& group,
                              const SliceBudget& budget) {
    m_listing.groupStarts[group++] = entry;
    const std::uint64_t size = RepeatedRun::groupSize(*first);
    for (std::uint64_t k = 0; k < size; ++k) {
        m_listing.entryLines[entry++] = first[k].line;
        // A group may hold most of the file's lines; a stop need not wait for all of it.
        if (k % kListedBetweenStopChecks == 0 && budget.stopRequested()) {
            return false;
        }
    }
    return true;
}

void DuplicateScan::leaveUnlisted(std::size_t range) {
    std::size_t first = m_unlistedFrom.load(std::memory_order_relaxed);
    while (range < first && !m_unlistedFrom.compare_exchange_weak(first, range)) {
    }
}

void DuplicateScan::releaseWorkingMemory() {
    release(m_blockPartitionSlots);
    release(m_emptyLinesPerBlock);
    release(m_partitionStarts);
    release(m_lineHashes);
    m_partitioned.reset();
    release(m_repeatedRuns);
    release(m_rangePlaces);
    release(m_siftPieces);
    release(m_oneGroup);
    m_listing = ScanResults{};
    m_lanes.clear();
}

}  // namespace lintwin
