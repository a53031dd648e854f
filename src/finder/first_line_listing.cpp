#include "finder/first_line_listing.h"

#include "finder/release_vector.h"

#include <algorithm>
#include <bit>

namespace lintwin {

namespace {

// Entries listed between looks at a stop request, within one group.
constexpr std::uint64_t kListedBetweenStopChecks = std::uint64_t{1} << 18;

}  // namespace

void FirstLineListing::prepare(std::size_t runs) {
    m_runs.resize(runs);
    m_rangePlaces.resize((kRanges + 1) * runs);
}

void FirstLineListing::addRun(std::size_t index, const RepeatedRun& run,
                              std::span<const std::uint64_t> groupStarts) {
    m_runs[index] = run;
    // Groups lie in the order of their first lines: one pass over them finds every range's.
    const std::size_t runs = m_runs.size();
    std::size_t group = 0;
    for (std::size_t range = 0; range <= kRanges; ++range) {
        const std::uint64_t line = rangeStartLine(range);
        while (group < groupStarts.size() && run.lines[groupStarts[group]].line() < line) {
            ++group;
        }
        const std::uint64_t place = group < groupStarts.size() ? groupStarts[group] : run.entries;
        m_rangePlaces[range * runs + index] = {place, group};
    }
}

FirstLineListing::Totals FirstLineListing::totals() const {
    Totals totals;
    for (const RepeatedRun& run : m_runs) {
        totals.entries += run.entries;
        totals.groups += run.groups;
    }
    return totals;
}

void FirstLineListing::begin(
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> reused, std::size_t workers) {
    const Totals all = totals();
    if (!reused.empty()) {
        m_listing.entryLines = std::move(reused);
        m_listing.entryLines.resize(all.entries);
        // What the entries leave is given back: the results may be held for long.
        std::uint64_t* const rest = m_listing.entryLines.data() + all.entries;
        releasePages(rest, (m_listing.entryLines.capacity() - all.entries) * sizeof(*rest));
    } else {
        m_listing.entryLines.resize(all.entries);
        adviseHugePages(m_listing.entryLines.data(), all.entries * sizeof(std::uint64_t));
    }
    m_listing.groupStarts.resize(all.groups);
    // The last range is the largest.
    const auto rangeLines = static_cast<std::size_t>(m_lineCount - rangeStartLine(kRanges - 1));
    m_rangeTables.resize(workers);
    for (RangeTable& table : m_rangeTables) {
        table.startingAt.resize(rangeLines);
        table.marked.assign((rangeLines + 63) / 64, 0);
    }
}

FirstLineListing::RangeStart FirstLineListing::rangeStart(std::size_t range) const {
    // The groups that start before the range's first line come before it in the results.
    RangeStart start{0, 0};
    if (range == 0) {
        return start;
    }
    const std::size_t runs = m_runs.size();
    for (std::size_t run = 0; run < runs; ++run) {
        const RunPlace& at = m_rangePlaces[std::min(range, kRanges) * runs + run];
        start.firstEntry += at.place;
        start.firstGroup += at.group;
    }
    return start;
}

std::uint64_t FirstLineListing::rangeStartLine(std::size_t range) const {
    return range >= kRanges ? m_lineCount : m_lineCount / kRanges * range;
}

void FirstLineListing::listRange(std::size_t range, std::size_t worker, const SliceBudget& budget) {
    // Puts the partitions' groups that start in this range in the order of their first
    // lines: each first line has one place in a table of the range's lines, so the order
    // costs one pass however many partitions there are (a range is 1/256 of the lines).
    // Only the places a bit marks are written and read, so few groups cost little.
    const std::uint64_t begin = rangeStartLine(range);
    const auto lines = static_cast<std::size_t>(rangeStartLine(range + 1) - begin);
    RangeTable& table = m_rangeTables[worker];
    const HashedLine** const startingAt = table.startingAt.data();
    std::uint64_t* const marked = table.marked.data();
    const std::size_t words = (lines + 63) / 64;
    const std::size_t runs = m_runs.size();
    for (std::size_t index = 0; index < runs; ++index) {
        const RepeatedRun& run = m_runs[index];
        const std::uint64_t last = m_rangePlaces[(range + 1) * runs + index].place;
        for (std::uint64_t place = m_rangePlaces[range * runs + index].place; place < last;
             place += run.groupSize(place)) {
            const auto at = static_cast<std::size_t>(run.lines[place].line() - begin);
            startingAt[at] = &run.lines[place];
            marked[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
    const RangeStart start = rangeStart(range);
    std::uint64_t entry = start.firstEntry;
    std::uint64_t group = start.firstGroup;
    for (std::size_t word = 0; word < words; ++word) {
        const std::uint64_t wordBits = marked[word];
        marked[word] = 0;
        for (std::uint64_t bits = wordBits; bits != 0; bits &= bits - 1) {
            const HashedLine* const first =
                startingAt[64 * word + static_cast<std::size_t>(std::countr_zero(bits))];
            if (!listGroup(first, entry, group, budget)) {
                std::fill(marked + word, marked + words, 0);
                leaveUnlisted(range);
                return;
            }
        }
    }
}

bool FirstLineListing::listGroup(const HashedLine* first, std::uint64_t& entry,
                                 std::uint64_t& group, const SliceBudget& budget) {
    m_listing.groupStarts[group++] = entry;
    const std::uint64_t size = first->groupSize();
    // A group may hold most of the file's lines; a stop need not wait for all of it. The
    // look for it comes between runs of lines, outside the loop that copies them.
    for (std::uint64_t k = 0; k < size; k += kListedBetweenStopChecks) {
        if (budget.stopRequested()) {
            return false;
        }
        const std::uint64_t end = std::min(size, k + kListedBetweenStopChecks);
        std::uint64_t* const entries = m_listing.entryLines.data() + entry;
        for (std::uint64_t at = k; at < end; ++at) {
            entries[at - k] = first[at].line();
        }
        entry += end - k;
    }
    return true;
}

void FirstLineListing::leaveUnlisted(std::size_t range) {
    std::size_t first = m_unlistedFrom.load(std::memory_order_relaxed);
    while (range < first && !m_unlistedFrom.compare_exchange_weak(first, range)) {
    }
}

ScanResults FirstLineListing::takeListedBefore(std::size_t range) {
    const RangeStart end = rangeStart(range);
    m_listing.entryLines.resize(end.firstEntry);
    m_listing.groupStarts.resize(end.firstGroup);
    return std::move(m_listing);
}

void FirstLineListing::release() {
    releaseVector(m_runs);
    releaseVector(m_rangePlaces);
    releaseVector(m_rangeTables);
    m_listing = ScanResults{};
}

}  // namespace lintwin
