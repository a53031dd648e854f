#pragma once

#include "finder/byte_source.h"
#include "finder/comparison_keys.h"
#include "finder/loaded_text.h"
#include "finder/scan_results.h"
#include "finder/search/search_failure.h"
#include "finder/spill/group_format.h"
#include "finder/spill/group_listing.h"
#include "finder/spill/scratch_space.h"
#include "finder/system_memory.h"
#include "finder/worker_pool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace lintwin {

// What a search for repeated lines is asked to do, as far as it changes what is held.
struct RepeatSearchOptions {
    Comparison comparison;
    RecordEnd recordEnd = RecordEnd::LineBreak;
    bool countGroups = false;  // a spilled listing prints a line a group
    // The text is to be copied without its repeats: it must be held whole, with the file's
    // own bytes when they are not those of the text.
    bool forCopy = false;
    // The most the run takes; without one, what memory allows, and nothing is spilled.
    std::optional<std::uint64_t> budget;
    std::size_t workers = WorkerPool::defaultWorkerCount();
};

// A text held in memory and its results, for the caller to print. The text may be the file's
// bytes in place: intact() says whether they are still what was scanned.
struct HeldRepeats {
    LoadedText text;
    ScanResults results;
};

// A text too large for memory, whose groups went through the caller's listing.
struct SpilledRepeats {
    std::uint64_t entries = 0;
};

using RepeatSearchOutcome = std::variant<HeldRepeats, SpilledRepeats, SearchFailure>;

// Finds every repeated line of `source`, checking each part of the run against
// `memoryAvailable` before it is made. A text whose lines and scan fit in the budget is held
// and scanned in memory; one that does not, or whose scan runs short of memory beside it, is
// worked through in scratch files from `space`, its groups printed in `format` and handed to
// `listing`.
RepeatSearchOutcome searchRepeats(std::unique_ptr<ByteSource> source,
                                  const RepeatSearchOptions& options,
                                  const MemoryProbe& memoryAvailable, ScratchSpace& space,
                                  const GroupFormat& format, GroupListing& listing);

}  // namespace lintwin
