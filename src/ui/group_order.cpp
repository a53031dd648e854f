#include "ui/group_order.h"

#include "finder/scan_results.h"

#include <algorithm>
#include <numeric>

namespace lintwin {

std::uint64_t GroupOrder::memoryNeed(std::size_t groupCount) {
    // Three tables of a number per group.
    return std::uint64_t{3} * sizeof(std::size_t) * groupCount;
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
    std::iota(m_groups.begin(), m_groups.end(), std::size_t{0});
    // Stable: groups of one size keep the order of their first lines.
    std::stable_sort(m_groups.begin(), m_groups.end(), [this](std::size_t a, std::size_t b) {
        return m_results.groupEnd(a) - m_results.groupStarts[a] >
               m_results.groupEnd(b) - m_results.groupStarts[b];
    });
    std::size_t row = 0;
    for (std::size_t place = 0; place < groups; ++place) {
        const std::size_t group = m_groups[place];
        m_places[group] = place;
        m_firstRows[place] = row;
        row += m_results.groupEnd(group) - m_results.groupStarts[group];
    }
}

std::size_t GroupOrder::groupCount() const {
    return m_results.groupCount();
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
    if (!isLargestFirst()) {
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
