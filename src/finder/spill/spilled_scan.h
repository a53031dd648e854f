#pragma once

#include "finder/spill/group_format.h"
#include "finder/spill/group_listing.h"
#include "finder/spill/partition_set.h"
#include "finder/spill/scratch_space.h"
#include "finder/spill/spill_settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lintwin {

// How a scan through scratch files ended.
struct SpillOutcome {
    std::uint64_t entries = 0;
    std::optional<std::string> inputError;    // reading the text failed
    bool utf32 = false;                       // the text starts with a UTF-32 mark: not read
    bool inputChanged = false;                // the file ended before its size at opening
    std::optional<std::string> scratchError;  // a scratch file could not be made, written or read
    bool budgetTooSmall = false;              // even one partition's distinct lines do not fit
    std::optional<std::uint64_t> tooLongLineBytes = std::nullopt;  // the line that did not
    bool listingStopped = false;  // the listing took no more: its output failed
};

// How handing out the lines ended.
struct FeedEnd {
    std::optional<std::string> inputError;  // reading the text failed
    bool utf32 = false;                     // the text starts with a UTF-32 mark: not read
    bool changed = false;                   // the file ended before its size at opening
    bool lineTooLong = false;               // a line is longer than `longestLine`
    std::optional<std::uint64_t> tooLongLineBytes = std::nullopt;  // and how long, when known
    bool decodedFromUtf16 = false;  // the listing is told so before its first group
};

// Gives every line of the text, in order, to the partitions. A line longer than `longestLine`
// cannot be grouped: the feed ends there rather than hold more of it, once it has counted how
// long the line is where that does not mean waiting on a stream.
using LineFeed = std::function<FeedEnd(PartitionSet& partitions, std::uint64_t longestLine)>;

// Finds the repeated lines of a text too large for memory: the lines are dealt out to
// `partitionCount` scratch files by hash, each is grouped on its own (a partition still too
// large is dealt out once more), and the groups are merged back into the order of their
// first lines: each printed in `format`, and handed to `listing` in the order a scan in memory
// gives them.
SpillOutcome spilledScan(const LineFeed& feed, std::size_t partitionCount,
                         const SpillSettings& settings, ScratchSpace& space,
                         const GroupFormat& format, GroupListing& listing);

}  // namespace lintwin
