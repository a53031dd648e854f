#pragma once

#include "finder/byte_source.h"
#include "finder/comparison.h"
#include "finder/record_end.h"
#include "finder/source_lines.h"
#include "finder/spill/group_format.h"
#include "finder/spill/group_listing.h"

#include <cstdint>

namespace lintwin {

// How the runs of equal consecutive lines are handed to the listing: every line of each run
// (GroupFormat::appendEntry), or one call a run (GroupFormat::appendGroup). A line is printed
// before more is read than the piece it came in: the size its position gives is the run's so
// far.
enum class RunPrinting { EveryLine, WholeRun };

struct AdjacentRunsOutcome {
    SourceLinesEnd end;
    std::uint64_t entries = 0;  // lines in runs, however they were printed
};

// Lists every run of two or more consecutive lines of `source` whose keys under `comparison`
// are equal and not empty, in file order, in one pass over it: what is held besides the
// reading is a line or two and their keys, so any size of file or stream is listed in the
// same memory. A line longer than `longestLine` ends the listing as readSourceLines says.
AdjacentRunsOutcome listAdjacentRuns(const ByteSource& source, RecordEnd recordEnd,
                                     const Comparison& comparison, std::uint64_t longestLine,
                                     RunPrinting printing, const GroupFormat& format,
                                     GroupListing& listing);

// The longest line a listing of runs holds within `budget`, and the budget that holds a line
// of `lineBytes`: a line is held as read, as the previous line, as a run's first and as keys.
std::uint64_t runsLongestLine(std::uint64_t budget);
std::uint64_t runsBudgetForLine(std::uint64_t lineBytes);

}  // namespace lintwin
