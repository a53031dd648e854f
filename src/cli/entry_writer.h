#pragma once

#include "cli/listing_format.h"
#include "cli/output_stream.h"
#include "cli/piece_memory.h"
#include "finder/loaded_text.h"
#include "finder/scan_results.h"

#include <cstddef>

namespace lintwin {

// How the lines of one group relate: byte for byte equal, or equal only under a folding,
// when each occurrence is printed as it stands.
enum class GroupText { Shared, PerLine };

// Writes every result entry in `format`, in order, after its header, through writePieces on
// `workers` threads, the pieces counted in `memory` when given. The first write failure stops
// the rest; it stays in `out`.
void writeEntries(const LoadedText& text, const ScanResults& results, GroupText groupText,
                  const ListingFormat& format, OutputStream& out, std::size_t workers,
                  PieceMemory* memory = nullptr);

// Writes one record a group in `format`, after its header: its size, first line and text;
// on `workers` threads as writeEntries does.
void writeGroupCounts(const LoadedText& text, const ScanResults& results,
                      const ListingFormat& format, OutputStream& out, std::size_t workers,
                      PieceMemory* memory = nullptr);

}  // namespace lintwin
