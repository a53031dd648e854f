#pragma once

#include "finder/hashed_line.h"

#include <cstdint>

namespace lintwin {

// A grouped partition's front: its repeated groups, one run of lines each, in the order of
// their first lines, each in line order. A group's first line holds the group's size.
struct RepeatedRun {
    const HashedLine* lines = nullptr;
    std::uint64_t entries = 0;  // lines in the run
    std::uint64_t groups = 0;

    // For a group that begins at `k`.
    std::uint64_t groupSize(std::uint64_t k) const { return lines[k].groupSize(); }
};

}  // namespace lintwin
