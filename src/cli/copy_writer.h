#pragma once

#include "cli/output_stream.h"
#include "cli/piece_memory.h"
#include "finder/copy_without_repeats.h"
#include "finder/loaded_text.h"

#include <cstddef>

namespace lintwin {

// Writes `copy` of `text` to `out`, its pieces gathered on `workers` threads and written in
// order as writePieces does, counted in `memory` when given. The first write failure stops
// the rest; it stays in `out`.
void writeCopy(const CopyWithoutRepeats& copy, const LoadedText& text, OutputStream& out,
               std::size_t workers, PieceMemory* memory = nullptr);

}  // namespace lintwin
