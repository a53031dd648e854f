#pragma once

#include "byte_source.h"
#include "output_stream.h"
#include "system_memory.h"

#include <span>
#include <string_view>

namespace lintwin {

// Exit statuses, so that scripts can ask whether there are duplicates.
enum ExitStatus : int { kDuplicatesFound = 0, kNoDuplicates = 1, kTrouble = 2 };

// Runs `lintwin-zaru-cli` with the arguments after the program name: the result entries
// to `out`, one per line, then the final status text to `err`. When `out` fails, the run ends
// with trouble and never with the final count. Each part of the run is checked against the
// memory `memoryAvailable` reports before it is made.
int runCommandLine(std::span<const std::string_view> arguments, const FileAccess& files,
                   OutputStream& out, OutputStream& err,
                   const MemoryProbe& memoryAvailable = systemMemoryAvailable);

}  // namespace lintwin
