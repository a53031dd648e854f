#pragma once

#include "finder/loaded_text.h"
#include "finder/scan_results.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace result_entry_detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// `number` in decimal at `out`, which has room for 20 bytes. Below 10^8 the eight digits are
// made as two independent halves in one word and the leading zeros shifted out, with no
// loop: a result list writes millions of line numbers.
inline char* writeDecimal(char* out, std::uint64_t number) {
    if constexpr (std::endian::native == std::endian::little) {
        if (number < 100000000) {
            const auto high = static_cast<std::uint32_t>(number / 10000);
            const auto low = static_cast<std::uint32_t>(number % 10000);
            // Put together in a register: a word loaded from four smaller stores would wait
            // for them to reach memory.
            const auto pair = [](std::uint32_t value) {
                std::uint16_t digits;
                std::memcpy(&digits, kDigitPairs + 2 * value, 2);
                return std::uint64_t{digits};
            };
            std::uint64_t word = pair(high / 100) | (pair(high % 100) << 16) |
                                 (pair(low / 100) << 32) | (pair(low % 100) << 48);
            // The first digit is the lowest byte; a '0' XOR '0' is a zero byte. Zero itself
            // keeps its last digit.
            const std::uint64_t zeros = (word ^ 0x3030303030303030) | (std::uint64_t{1} << 56);
            const int skipped = std::countr_zero(zeros) / 8;
            word >>= 8 * skipped;
            std::memcpy(out, &word, 8);
            return out + 8 - skipped;
        }
    }
    return std::to_chars(out, out + 20, number).ptr;
}

}  // namespace result_entry_detail

// Writes the entry's text before its line ("[" number "]" TAB) at `out`, which has room for
// kResultEntryFrame bytes; returns where the line goes. Inline: writers of millions of
// entries call it for each.
inline char* writeResultEntryHead(char* out, std::uint64_t lineNumber) {
    *out++ = '[';
    out = result_entry_detail::writeDecimal(out, lineNumber);
    *out++ = ']';
    *out++ = '\t';
    return out;
}

// Writes the same text at `out`, which has room for the line and kResultEntryFrame bytes;
// returns where it ends.
char* writeResultEntry(char* out, std::uint64_t lineNumber, std::string_view line);

// The source line (0-based) that result `entry` stands for; nothing past the last result.
std::optional<std::size_t> sourceLineOfResult(const ScanResults& results, std::size_t entry);

// The text of source line `line`; nothing when no line is given or the text has no such line.
std::optional<std::string_view> sourceLineText(const LoadedText& source,
                                               std::optional<std::size_t> line);

}  // namespace lintwin
