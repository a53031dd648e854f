#pragma once

#include "finder/bulk_memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

struct ScanResults;

// The order the results list shows the groups in: the scan's own, by first line, or the
// largest groups first, ties by first line. The entries stay where the scan put them; a
// row of the list is found in them through the groups, so the order costs a few numbers
// per group, never a copy of the entries.
class GroupOrder {
public:
    // `results` stay at the same place for the order's life; the order is for the results
    // they held when it was made, and is cleared before they change.
    explicit GroupOrder(const ScanResults& results) : m_results(results) {}

    // The most entries an order can hold: more than a list shows, in half the memory.
    static constexpr std::uint64_t kMostEntries = UINT32_MAX;
    // The memory largestFirst() takes for `groupCount` groups.
    static std::uint64_t memoryNeed(std::size_t groupCount);

    // For results of at most kMostEntries entries. Throws std::bad_alloc when the memory is
    // not there; the order is then the scan's.
    void largestFirst();
    // Back to the scan's order, its memory given back.
    void clear();
    // Also false for results that have changed since the order was made.
    bool isLargestFirst() const { return !m_groups.empty() && m_groups.size() == groupCount(); }

    std::size_t groupCount() const;
    std::size_t entryCount() const;

    // Rows are below the results' entry count, places below their group count.
    // The group shown at `place`, and the place of group `group`.
    std::size_t groupAt(std::size_t place) const;
    std::size_t placeOf(std::size_t group) const;
    // The place of the group row `row` shows, and the first row shown of the group at `place`.
    std::size_t placeOfRow(std::size_t row) const;
    std::size_t firstRowOf(std::size_t place) const;
    // The scan's entry row `row` shows (a row past the entries stays as it is), and the row
    // that shows entry `entry`.
    std::size_t entryOfRow(std::size_t row) const;
    std::size_t rowOfEntry(std::size_t entry) const;
    // How many entries the group at `place` has.
    std::size_t sizeAt(std::size_t place) const;

private:
    const ScanResults& m_results;
    // Empty in the scan's order. By place: the group, and its first row; by group: its place.
    using Table = std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>>;
    Table m_groups;
    Table m_firstRows;
    Table m_places;
};

}  // namespace lintwin
