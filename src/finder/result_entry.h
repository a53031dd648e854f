#pragma once

#include "loaded_text.h"
#include "scan_results.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// The text of one result: "[" line number "]" TAB line, with the 1-based line number.
std::string formatResultEntry(std::uint64_t lineNumber, std::string_view line);

// Appends the same text to `out`, for writers that batch many entries.
void appendResultEntry(std::string& out, std::uint64_t lineNumber, std::string_view line);

// The most bytes an entry takes besides its line.
inline constexpr std::size_t kResultEntryFrame = 23;

// Writes the same text at `out`, which has room for the line and kResultEntryFrame bytes;
// returns where it ends.
char* writeResultEntry(char* out, std::uint64_t lineNumber, std::string_view line);

// The source line (0-based) that result `entry` stands for; nothing past the last result.
std::optional<std::size_t> sourceLineOfResult(const ScanResults& results, std::size_t entry);

// The text of source line `line`; nothing when no line is given or the text has no such line.
std::optional<std::string_view> sourceLineText(const LoadedText& source,
                                               std::optional<std::size_t> line);

}  // namespace lintwin
