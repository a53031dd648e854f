#pragma once

#include "finder/comparison_keys.h"
#include "finder/loaded_text.h"

#include <cstddef>
#include <cstdint>

namespace lintwin {

// How a text too large for memory is worked through.
struct SpillSettings {
    Comparison comparison;
    RecordEnd recordEnd = RecordEnd::LineBreak;
    bool countGroups = false;     // one line per group instead of every entry
    std::uint64_t memory = 0;     // the most one partition may take while it is grouped
    std::size_t bufferBytes = 0;  // for each scratch file being written or read at once
    std::size_t scanWorkers = 1;  // threads for each partition's scan
    // The longest line held while the lines are dealt out; a longer one ends the scan.
    std::uint64_t longestLine = UINT64_MAX;
};

}  // namespace lintwin
