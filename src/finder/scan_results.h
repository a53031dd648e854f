#pragma once

#include "finder/bulk_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lintwin {

// The result entries of a scan, in the order they are listed: one block per group of equal
// lines, blocks in the order of their first lines, each block in ascending line order.
// An entry is held as the 0-based index of its line; its text is made when it is shown.
struct ScanResults {
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> entryLines;
    // Index into entryLines where each group's block begins.
    std::vector<std::size_t, UninitializedAllocator<std::size_t>> groupStarts;

    std::size_t entryCount() const { return entryLines.size(); }
    std::size_t groupCount() const { return groupStarts.size(); }

    // The group entry `entry` (below entryCount()) belongs to: the last that starts at or
    // before it.
    std::size_t groupOf(std::size_t entry) const {
        const auto after = std::upper_bound(groupStarts.begin(), groupStarts.end(), entry);
        return after == groupStarts.begin()
                   ? 0
                   : static_cast<std::size_t>(after - groupStarts.begin()) - 1;
    }
    // One past the last entry of group `group`.
    std::size_t groupEnd(std::size_t group) const {
        return group + 1 < groupCount() ? groupStarts[group + 1] : entryCount();
    }
};

}  // namespace lintwin
