#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lintwin {

// The result entries of a scan, in the order they are listed: one block per group of equal
// lines, blocks in the order of their first lines, each block in ascending line order.
// An entry is held as the 0-based index of its line; its text is made when it is shown.
struct ScanResults {
    std::vector<std::uint64_t> entryLines;
    // Index into entryLines where each group's block begins.
    std::vector<std::size_t> groupStarts;

    std::size_t entryCount() const { return entryLines.size(); }
    std::size_t groupCount() const { return groupStarts.size(); }
};

}  // namespace lintwin
