#pragma once

#include <string_view>

namespace lintwin {

// What ends a line: CR, LF or CR LF, or for records written by other tools, NUL alone.
enum class RecordEnd { LineBreak, Nul };

// A line as the bytes from its start to where the next starts: without its terminator.
inline std::string_view withoutTerminator(std::string_view line, RecordEnd recordEnd) {
    if (recordEnd == RecordEnd::Nul) {
        if (!line.empty() && line.back() == '\0') {
            line.remove_suffix(1);
        }
        return line;
    }
    // A CR is always a terminator, so a CR before a final LF belongs to it too.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace lintwin
