#pragma once

#include "finder/repeated_run.h"
#include "finder/scan_results.h"
#include "finder/slice_budget.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lintwin {

// Merges the partitions' repeated runs into the results, every group in the order of its
// first line. The lines are cut into ranges, listed by workers in any order: each run is
// told, as it is added, where its first group of each range lies in it, so that a range
// knows where its groups start in every run and where its entries go in the results.
class FirstLineListing {
public:
    static constexpr std::size_t kRanges = 256;

    struct Totals {
        std::uint64_t entries = 0;
        std::uint64_t groups = 0;
    };

    explicit FirstLineListing(std::uint64_t lineCount) : m_lineCount(lineCount) {}

    // Room for `runs` runs; memory_need::listingPlaces() counts it.
    void prepare(std::size_t runs);
    // Run `index`, whose groups begin at `groupStarts`; the runs may be added from several
    // threads at once, each once.
    void addRun(std::size_t index, const RepeatedRun& run,
                std::span<const std::uint64_t> groupStarts);

    // Once every run is added: what the results will hold.
    Totals totals() const;
    // Sizes the results for the totals; the entries in `reused` when it is not empty, memory
    // that is faulted in already (fresh memory would cost the system as much again to clear).
    // Each of `workers` is given a range table (memory_need::listingRangeTables()).
    void begin(std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> reused,
               std::size_t workers);
    // Lists the groups whose first lines fall in `range`, through the range table of
    // `worker`; a stop may cut it short, and then the ranges from unlistedFrom() on are not
    // complete.
    void listRange(std::size_t range, std::size_t worker, const SliceBudget& budget);
    std::size_t unlistedFrom() const { return m_unlistedFrom.load(std::memory_order_relaxed); }

    ScanResults takeResults() { return std::move(m_listing); }
    // The whole groups of the ranges before `range`, the first ones of the file.
    ScanResults takeListedBefore(std::size_t range);

    void release();

private:
    // Where the groups whose first lines fall in one range of lines go in the results.
    struct RangeStart {
        std::uint64_t firstEntry;
        std::uint64_t firstGroup;
    };
    // Per range start, then per run: where the run's first group from that line begins, and
    // its number.
    struct RunPlace {
        std::uint64_t place;
        std::uint64_t group;
    };

    // Where a range's groups start, by their first lines, while it is listed: one place a
    // line of the range, and a bit a line for the places written. A worker's table serves
    // every range it takes, so that listing makes no fresh memory range after range.
    struct RangeTable {
        std::vector<const HashedLine*, UninitializedAllocator<const HashedLine*>> startingAt;
        std::vector<std::uint64_t> marked;  // all clear between ranges
    };

    RangeStart rangeStart(std::size_t range) const;
    std::uint64_t rangeStartLine(std::size_t range) const;
    // Lists one group's lines; false when a stop cut it short.
    bool listGroup(const HashedLine* first, std::uint64_t& entry, std::uint64_t& group,
                   const SliceBudget& budget);
    void leaveUnlisted(std::size_t range);

    const std::uint64_t m_lineCount;
    std::vector<RepeatedRun> m_runs;
    std::vector<RunPlace> m_rangePlaces;
    std::vector<RangeTable> m_rangeTables;
    std::atomic<std::size_t> m_unlistedFrom = kRanges;
    ScanResults m_listing;
};

}  // namespace lintwin
