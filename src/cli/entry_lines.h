#pragma once

#include "finder/result_entry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

// The lines the command line tool prints, each with its LF. Lines are given by 0-based index.

inline void appendEntryLine(std::string& out, std::uint64_t line, std::string_view text) {
    appendResultEntry(out, line + 1, text);
    out += '\n';
}

// One line for a whole group: its size, its first line's number and that line.
inline void appendGroupCountLine(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                                 std::string_view text) {
    out += std::to_string(size);
    out += '\t';
    out += std::to_string(firstLine + 1);
    out += '\t';
    out += text;
    out += '\n';
}

}  // namespace lintwin
