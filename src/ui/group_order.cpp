#include "ui/group_order.h"

#include "finder/scan_results.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace lintwin {

namespace {

// Sorts the `count` groups at `groups` by their `sizes`, largest first, groups of one size in
// the order they came; `scratch` has room for as many. A radix sort: millions of groups are
// ordered within a few passes over them, and a digit all groups share costs one count.
void sortBySizeDown(const std::uint32_t* sizes, std::uint32_t largest, std::uint32_t* groups,
                    std::uint32_t* scratch, std::size_t count) {
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::uint32_t* from = groups;
    std::uint32_t* to = scratch;
    std::array<std::size_t, kBuckets> starts{};
    for (int shift = 0; shift < 32 && (largest >> shift) != 0; shift += kBits) {
        // The digit turned over, so that a stable ascending pass puts the largest first.
        const auto bucket = [&](std::uint32_t group) {
            return kBuckets - 1 - ((sizes[group] >> shift) & (kBuckets - 1));
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (std::size_t i = 0; i < count; ++i) {
            ++starts[bucket(from[i])];
        }
        if (std::find(starts.begin(), starts.end(), count) != starts.end()) {
            continue;
        }
        std::size_t at = 0;
        for (std::size_t& start : starts) {
            at += std::exchange(start, at);
        }
        for (std::size_t i = 0; i < count; ++i) {
            to[starts[bucket(from[i])]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != groups) {
        std::copy(from, from + count, groups);
    }
}

}  // namespace

std::uint64_t GroupOrder::memoryNeed(std::size_t groupCount) {
    // Three tables of a number per group.
    return std::uint64_t{3} * sizeof(std::uint32_t) * groupCount;
}

void GroupOrder::largestFirst() {
    clear();
    const std::size_t groups = m_results.groupCount();
    try {
        m_groups.resize(groups);
        m_firstRows.resize(groups);
        m_places.resize(groups);
    } catch (...) {
        clear();
        throw;
    }
    // Each group's size, kept where the places go once the sizes are used up.
    std::uint32_t largest = 0;
    for (std::size_t group = 0; group < groups; ++group) {
        m_places[group] =
            static_cast<std::uint32_t>(m_results.groupEnd(group) - m_results.groupStarts[group]);
        largest = std::max(largest, m_places[group]);
    }
    std::iota(m_groups.begin(), m_groups.end(), std::uint32_t{0});
    sortBySizeDown(m_places.data(), largest, m_groups.data(), m_firstRows.data(), groups);

    std::uint32_t row = 0;
    for (std::size_t place = 0; place < groups; ++place) {
        const std::uint32_t group = m_groups[place];
        const std::uint32_t size = m_places[group];
        m_places[group] = static_cast<std::uint32_t>(place);
        m_firstRows[place] = row;
        row += size;
    }
}

std::size_t GroupOrder::groupCount() const {
    return m_results.groupCount();
}

std::size_t GroupOrder::entryCount() const {
    return m_results.entryCount();
}

void GroupOrder::clear() {
    m_groups = {};
    m_firstRows = {};
    m_places = {};
}

std::size_t GroupOrder::groupAt(std::size_t place) const {
    return isLargestFirst() ? m_groups[place] : place;
}

std::size_t GroupOrder::placeOf(std::size_t group) const {
    return isLargestFirst() ? m_places[group] : group;
}

std::size_t GroupOrder::placeOfRow(std::size_t row) const {
    if (!isLargestFirst()) {
        return m_results.groupOf(row);
    }
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    return static_cast<std::size_t>(after - m_firstRows.begin()) - 1;
}

std::size_t GroupOrder::firstRowOf(std::size_t place) const {
    return isLargestFirst() ? m_firstRows[place] : m_results.groupStarts[place];
}

std::size_t GroupOrder::entryOfRow(std::size_t row) const {
    if (!isLargestFirst() || row >= m_results.entryCount()) {
        return row;
    }
    const std::size_t place = placeOfRow(row);
    return m_results.groupStarts[m_groups[place]] + (row - m_firstRows[place]);
}

std::size_t GroupOrder::rowOfEntry(std::size_t entry) const {
    if (!isLargestFirst()) {
        return entry;
    }
    const std::size_t group = m_results.groupOf(entry);
    return m_firstRows[m_places[group]] + (entry - m_results.groupStarts[group]);
}

std::size_t GroupOrder::sizeAt(std::size_t place) const {
    const std::size_t group = groupAt(place);
    return m_results.groupEnd(group) - m_results.groupStarts[group];
}

}  // namespace lintwin
