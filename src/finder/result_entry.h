#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

// The text of one result: "[" line number "]" TAB line, with the 1-based line number.
std::string formatResultEntry(std::uint64_t lineNumber, std::string_view line);

// Appends the same text to `out`, for writers that batch many entries.
void appendResultEntry(std::string& out, std::uint64_t lineNumber, std::string_view line);

}  // namespace lintwin
