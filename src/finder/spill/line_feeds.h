#pragma once

#include "finder/byte_source.h"
#include "finder/loaded_text.h"
#include "finder/spill/spilled_scan.h"

namespace lintwin {

// Every line of a source read in order from its start, split as the loader splits it.
LineFeed linesOfSource(ByteSource& source, RecordEnd recordEnd);

// Every line of a text already loaded.
LineFeed linesOfText(const LoadedText& text);

}  // namespace lintwin
