#pragma once

#include "cli/entry_writer.h"
#include "cli/listing_format.h"
#include "cli/output_stream.h"
#include "cli/piece_memory.h"
#include "finder/adjacent_runs.h"
#include "finder/held_runs.h"
#include "finder/loaded_text.h"

#include <cstddef>
#include <cstdint>

namespace lintwin {

// Writes the runs of `text` in file order after the header of `entries`, each line of each
// run in `entries`, or with RunPrinting::WholeRun each run once in `groups`, as the listing
// of runs read line by line writes them, a range of `runs` a piece through writePieces on
// `workers` threads, the pieces counted in `memory` when given. Returns the lines in runs that
// were written; the first write failure stops the rest and stays in `out`.
std::uint64_t writeRuns(const LoadedText& text, const HeldRuns& runs, RunPrinting printing,
                        GroupText groupText, const ListingFormat& entries,
                        const GroupFormat& groups, OutputStream& out, std::size_t workers,
                        PieceMemory* memory);

// How many lines of `text` a range of runs holds: about a piece of output when every line is
// in a run.
std::size_t runRangeLines(const LoadedText& text);

}  // namespace lintwin
