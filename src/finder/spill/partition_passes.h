#pragma once

#include "finder/spill/group_format.h"
#include "finder/spill/group_sink.h"
#include "finder/spill/partition_set.h"
#include "finder/spill/spill_settings.h"

#include <cstdint>
#include <string>

namespace lintwin {

enum class GroupingOutcome { Grouped, TooLarge, Failed };

// What grouping a partition of `lines` lines and `textBytes` bytes in memory takes.
std::uint64_t partitionNeed(std::uint64_t textBytes, std::uint64_t lines,
                            const Comparison& comparison);
// The same for a partition yet to be dealt out, whose size is only known on average.
std::uint64_t dealtPartitionNeed(std::uint64_t textBytes, std::uint64_t lines);

// Groups a partition's lines with the scan, all of them in memory at once, and prints its
// groups in `format` into `sink` in the order of their first lines. TooLarge when they do not
// fit.
GroupingOutcome groupInMemory(const Partition& partition, const SpillSettings& settings,
                              const GroupFormat& format, GroupSink& sink, std::string& error);

// Groups a partition whose lines do not fit but whose distinct keys do, as when one text is
// repeated millions of times: the keys are counted in one pass, and each later pass prints
// as many groups as fit. TooLarge when even the distinct keys do not fit.
GroupingOutcome groupByPasses(const Partition& partition, const SpillSettings& settings,
                              const GroupFormat& format, GroupSink& sink, std::string& error);

}  // namespace lintwin
