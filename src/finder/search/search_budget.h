#pragma once

#include "finder/comparison_keys.h"
#include "finder/loaded_text.h"
#include "finder/spill/spill_settings.h"

#include <cstddef>
#include <cstdint>

namespace lintwin {

// How a run's memory budget is shared out between the text held, its scan and the scratch
// files' work.

// The longest line that can be grouped in `budget`: lines are grouped in three quarters of
// it, and a line may be held twice there, while it grows as it is read and again as a key.
std::uint64_t longestGroupedLine(std::uint64_t budget);

// The least budget, in whole megabytes, in which a line of `lineBytes` can be grouped: the
// inverse of longestGroupedLine().
std::uint64_t budgetForLine(std::uint64_t lineBytes);

// What a text held takes while it is scanned in memory, with the file's own bytes it keeps.
std::uint64_t heldScanNeed(const LoadedText& text, const Comparison& comparison);

// How many scratch files to deal a text of about `bytes` out to, within `budget`.
std::size_t spillPartitionsFor(std::uint64_t bytes, std::uint64_t budget);

// The shares of a spilled scan that has `memory` bytes of `budget` for `partitionCount`
// scratch files and `workers` threads; the comparison and the printing are the caller's.
SpillSettings spillShares(std::uint64_t budget, std::uint64_t memory, std::size_t partitionCount,
                          std::size_t workers);

}  // namespace lintwin
