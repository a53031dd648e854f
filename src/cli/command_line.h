#pragma once

#include "cli/output_stream.h"
#include "finder/byte_source.h"
#include "finder/process_memory.h"

#include <span>
#include <string_view>

namespace lintwin {

class ScratchSpace;

// Exit statuses, so that scripts can ask whether there are duplicates.
enum ExitStatus : int { kDuplicatesFound = 0, kNoDuplicates = 1, kTrouble = 2 };

// Runs `lintwin-zaru-cli` with the arguments after the program name: the result entries
// to `out`, one per line, then the final status text to `err`. When `out` fails, the run ends
// with trouble and never with the final count. Each part of the run is checked against the
// memory `memoryAvailable` reports before it is made. Text too large for memory is worked
// through in scratch files from `scratch`, by default in the folder -T names, else in
// $TMPDIR, else in /tmp.
int runCommandLine(std::span<const std::string_view> arguments, const FileAccess& files,
                   OutputStream& out, OutputStream& err,
                   const MemoryProbe& memoryAvailable = processMemoryAvailable,
                   ScratchSpace* scratch = nullptr);

}  // namespace lintwin
