#pragma once

#include "byte_source.h"

#include <span>
#include <string_view>

namespace lintwin {

// Where the command line tool's output goes, a large block at a time.
class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Exit statuses, as grep has them, so that scripts can ask whether there are duplicates.
enum ExitStatus : int { kDuplicatesFound = 0, kNoDuplicates = 1, kTrouble = 2 };

// Runs `lintwin-zaru-cli` with the arguments after the program name: the result entries
// to `out`, one per line, then the final status text to `err`.
int runCommandLine(std::span<const std::string_view> arguments, const FileAccess& files,
                   OutputStream& out, OutputStream& err);

}  // namespace lintwin
