#pragma once

#include "finder/scan_results.h"

#include <cstddef>

namespace lintwin {

// Leaves in `results` only each group's first line, a group of one each, in place: no memory
// is taken, so results that fit fit this way too.
inline void keepGroupFirstLines(ScanResults& results) {
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        // A group starts at or after its number, so nothing is overwritten before it is read.
        results.entryLines[group] = results.entryLines[results.groupStarts[group]];
        results.groupStarts[group] = group;
    }
    results.entryLines.resize(results.groupCount());
}

}  // namespace lintwin
