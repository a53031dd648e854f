#pragma once

#include "finder/result_entry.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin::testing {

// How text decoded from UTF-16 is to be read: as the loader holds it for comparing, where a
// surrogate without its partner is encoded as it stands and a final half unit is the byte
// FF, or as it is printed, where each of those is U+FFFD.
enum class Utf16Reading { Held, Printed };

// UTF-16 decoded plainly, unit by unit, to UTF-8.
inline std::string utf16ToUtf8Plainly(std::string_view bytes, bool littleEndian,
                                      Utf16Reading reading = Utf16Reading::Held) {
    std::vector<char32_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(littleEndian ? second * 256u + first : first * 256u + second);
    }
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const bool lead = unit >= 0xD800 && unit < 0xDC00;
        if (lead && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            codes.push_back(0x10000 + (unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            const bool alone = unit >= 0xD800 && unit < 0xE000;
            codes.push_back(alone && reading == Utf16Reading::Printed ? 0xFFFD : unit);
        }
    }
    constexpr char32_t kHalfUnit = 0x110000;  // no code point
    if (bytes.size() % 2 == 1) {
        codes.push_back(reading == Utf16Reading::Printed ? 0xFFFD : kHalfUnit);
    }
    std::string text;
    for (const char32_t code : codes) {
        if (code == kHalfUnit) {
            text += '\xFF';
        } else if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// Well-formed UTF-8 encoded plainly, code point by code point, as UTF-16 without a mark.
inline std::string utf8ToUtf16Plainly(std::string_view text, bool littleEndian) {
    std::string bytes;
    const auto putUnit = [&](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = code * 64 + (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        if (code < 0x10000) {
            putUnit(code);
        } else {
            putUnit(0xD800 + (code - 0x10000) / 0x400);
            putUnit(0xDC00 + (code - 0x10000) % 0x400);
        }
    }
    return bytes;
}

// The line rule read plainly, byte by byte: LF, CR or CR LF end a line (or NUL alone, for
// records); a UTF-8 byte order mark at the start is not text, a UTF-16 one makes the rest
// UTF-16, held as the loader holds it; a last line without terminator still counts.
inline std::vector<std::string> splitPlainly(std::string_view bytes, bool nulRecords = false) {
    std::string decoded;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        decoded = utf16ToUtf8Plainly(bytes.substr(2), bytes[0] == '\xFF');
        bytes = decoded;
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (nulRecords ? bytes[i] == '\0' : (bytes[i] == '\r' || bytes[i] == '\n')) {
            if (!nulRecords && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// The copy without repeats made plainly: the file taken line by line, each with its own
// terminator; a non-empty line whose text came before goes, with its terminator. A UTF-8 mark
// stays; a UTF-16 file is cut into lines unit by unit after its mark, and each line is
// compared as the loader holds it and kept as its own bytes.
inline std::string copyWithoutRepeatsPlainly(std::string_view bytes, bool nulRecords = false) {
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    const bool utf16 = littleEndian || bytes.starts_with("\xFE\xFF");
    const std::size_t width = utf16 ? 2 : 1;
    std::string kept;
    if (bytes.starts_with("\xEF\xBB\xBF") || utf16) {
        kept = bytes.substr(0, utf16 ? 2 : 3);
        bytes.remove_prefix(kept.size());
    }
    // The character at `i`, as a number: a byte, or a UTF-16 unit.
    const auto at = [&](std::size_t i) -> unsigned {
        const auto first = static_cast<unsigned char>(bytes[i]);
        if (!utf16) {
            return first;
        }
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return littleEndian ? second * 256u + first : first * 256u + second;
    };
    std::set<std::string> seen;
    std::size_t lineStart = 0;
    const auto endLine = [&](std::size_t lineEnd, std::size_t next) {
        const std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
        const std::string text = utf16 ? utf16ToUtf8Plainly(line, littleEndian) : std::string(line);
        if (text.empty() || seen.insert(text).second) {
            kept += bytes.substr(lineStart, next - lineStart);
        }
        lineStart = next;
    };
    std::size_t i = 0;
    for (; i + width <= bytes.size(); i += width) {
        const unsigned c = at(i);
        if (nulRecords ? c == 0 : c == '\n' || c == '\r') {
            const bool crLf =
                !nulRecords && c == '\r' && i + 2 * width <= bytes.size() && at(i + width) == '\n';
            endLine(i, i + (crLf ? 2 : 1) * width);
            i += crLf ? width : 0;
        }
    }
    if (lineStart < bytes.size()) {
        endLine(bytes.size(), bytes.size());  // a last line without terminator, odd byte and all
    }
    return kept;
}

// What a scan must find, defined plainly: every non-empty text seen twice or more, groups in
// the order of their first lines, each group in line order; one step per distinct non-empty
// text and per empty line.
struct ExpectedScan {
    std::vector<std::string> entries;
    std::uint64_t steps = 0;
};

inline ExpectedScan scanPlainly(const std::vector<std::string_view>& lines) {
    std::map<std::string_view, std::vector<std::size_t>> linesByText;
    std::vector<std::string_view> firstSeen;
    ExpectedScan expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            ++expected.steps;
            continue;
        }
        auto& occurrences = linesByText[line];
        if (occurrences.empty()) {
            firstSeen.push_back(line);
            ++expected.steps;
        }
        occurrences.push_back(i);
    }
    for (const std::string_view line : firstSeen) {
        const auto& occurrences = linesByText[line];
        if (occurrences.size() > 1) {
            for (const std::size_t i : occurrences) {
                expected.entries.push_back(formatResultEntry(i + 1, line));
            }
        }
    }
    return expected;
}

}  // namespace lintwin::testing
