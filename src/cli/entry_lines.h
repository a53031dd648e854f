#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

// One line for a whole group: its size, its first line's number (0-based given, 1-based
// printed) and that line, ended by `recordEnd`.
inline void appendGroupCountLine(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                                 std::string_view text, char recordEnd = '\n') {
    out += std::to_string(size);
    out += '\t';
    out += std::to_string(firstLine + 1);
    out += '\t';
    out += text;
    out += recordEnd;
}

}  // namespace lintwin
