#pragma once

#include "finder/case_folder.h"
#include "finder/comparison.h"
#include "finder/removal_rule.h"
#include "finder/result_entry.h"

#include <algorithm>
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

// A line cut plainly into characters: each well-formed UTF-8 sequence (Unicode's table of
// well-formed byte sequences, read row by row), else one byte.
inline std::vector<std::string> utf8CharactersPlainly(std::string_view line) {
    struct Row {
        unsigned lead[2];
        unsigned second[2];
        std::size_t length;
    };
    constexpr Row kRows[] = {
        {{0x00, 0x7F}, {0, 0}, 1},       {{0xC2, 0xDF}, {0x80, 0xBF}, 2},
        {{0xE0, 0xE0}, {0xA0, 0xBF}, 3}, {{0xE1, 0xEC}, {0x80, 0xBF}, 3},
        {{0xED, 0xED}, {0x80, 0x9F}, 3}, {{0xEE, 0xEF}, {0x80, 0xBF}, 3},
        {{0xF0, 0xF0}, {0x90, 0xBF}, 4}, {{0xF1, 0xF3}, {0x80, 0xBF}, 4},
        {{0xF4, 0xF4}, {0x80, 0x8F}, 4},
    };
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(line[i]); };
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = 1;
        for (const Row& row : kRows) {
            if (byteAt(i) < row.lead[0] || byteAt(i) > row.lead[1] ||
                i + row.length > line.size()) {
                continue;
            }
            bool wellFormed = row.length == 1 ||
                              (byteAt(i + 1) >= row.second[0] && byteAt(i + 1) <= row.second[1]);
            for (std::size_t k = 2; k < row.length; ++k) {
                wellFormed = wellFormed && byteAt(i + k) >= 0x80 && byteAt(i + k) <= 0xBF;
            }
            length = wellFormed ? row.length : 1;
        }
        characters.emplace_back(line.substr(i, length));
        i += length;
    }
    return characters;
}

// The key of a line made plainly: cut into characters, or split into every one of its fields,
// the parts wanted picked out and joined, then folded and trimmed.
inline std::string comparisonKeyPlainly(std::string_view line, const Comparison& comparison) {
    std::string key;
    const auto isBlank = [](const std::string& c) { return c == " " || c == "\t"; };
    if (comparison.keyFields.empty()) {
        const std::vector<std::string> characters = utf8CharactersPlainly(line);
        std::size_t i = 0;
        for (std::size_t field = 0; field < comparison.skipFields; ++field) {
            while (i < characters.size() && isBlank(characters[i])) {
                ++i;
            }
            while (i < characters.size() && !isBlank(characters[i])) {
                ++i;
            }
        }
        i = std::min(i + comparison.skipChars, characters.size());
        const std::size_t end = comparison.checkChars
                                    ? std::min(i + *comparison.checkChars, characters.size())
                                    : characters.size();
        for (; i < end; ++i) {
            key += characters[i];
        }
    } else {
        const std::string& separator = comparison.fieldSeparator;
        std::vector<std::string> fields(1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line.substr(i).starts_with(separator)) {
                fields.emplace_back();
                i += separator.size() - 1;
            } else {
                fields.back() += line[i];
            }
        }
        const std::size_t count = fields.size();
        std::vector<bool> taken(count + 1, false);
        // A bound from the end may fall before the first field.
        const auto numberOf = [&](const FieldBound& bound) {
            const auto number = static_cast<long long>(bound.number);
            return bound.fromEnd ? static_cast<long long>(count) + 1 - number : number;
        };
        for (const FieldRange& range : comparison.keyFields) {
            for (std::size_t number = 1; number <= count; ++number) {
                const auto n = static_cast<long long>(number);
                if (numberOf(range.first) <= n && n <= numberOf(range.last)) {
                    taken[number] = true;
                }
            }
        }
        bool first = true;
        for (std::size_t number = 1; number <= count; ++number) {
            if (taken[number]) {
                key += first ? "" : separator;
                key += fields[number - 1];
                first = false;
            }
        }
    }
    if (comparison.ignoreCase) {
        std::string folded;
        CaseFolder().appendFolded(key, folded);
        key = folded;
    }
    if (comparison.ignoreSpace) {
        while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) {
            key.erase(0, 1);
        }
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
            key.pop_back();
        }
    }
    return key;
}

// The copy without repeats made plainly: the file taken line by line, each with its own
// terminator, and each line's key made plainly from the line as the loader holds it. A line
// whose key is empty stays; any other goes, with its terminator, as `rule` says: after an
// equal one (First), before one (Last), or when there is another (None), where for
// adjacentOnly the other is the line just before or after. A UTF-8 mark stays; a UTF-16 file
// is cut into lines unit by unit after its mark, and kept as its own bytes.
inline std::string copyWithoutRepeatsPlainly(std::string_view bytes, bool nulRecords = false,
                                             RemovalRule rule = {},
                                             const Comparison& comparison = {}) {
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
    std::vector<std::string_view> lines;  // each with its terminator
    std::vector<std::string> keys;
    std::size_t lineStart = 0;
    const auto endLine = [&](std::size_t lineEnd, std::size_t next) {
        const std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
        const std::string text = utf16 ? utf16ToUtf8Plainly(line, littleEndian) : std::string(line);
        lines.push_back(bytes.substr(lineStart, next - lineStart));
        keys.push_back(comparisonKeyPlainly(text, comparison));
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
    // Whether an equal line comes before line `n`, and after it: next to it for adjacentOnly.
    std::map<std::string, std::size_t> left;  // of each key, the lines not yet passed
    for (const std::string& key : keys) {
        ++left[key];
    }
    std::set<std::string> passed;
    const auto equalAt = [&](std::size_t n, std::size_t other) {
        return !keys[n].empty() && keys[other] == keys[n];
    };
    const auto before = [&](std::size_t n) {
        return rule.adjacentOnly ? n > 0 && equalAt(n, n - 1)
                                 : !keys[n].empty() && passed.contains(keys[n]);
    };
    const auto after = [&](std::size_t n) {
        return rule.adjacentOnly ? n + 1 < lines.size() && equalAt(n, n + 1)
                                 : !keys[n].empty() && left[keys[n]] > 1;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const bool goes = rule.kept == RemovalRule::Kept::First  ? before(n)
                          : rule.kept == RemovalRule::Kept::Last ? after(n)
                                                                 : before(n) || after(n);
        if (!goes) {
            kept += lines[n];
        }
        passed.insert(keys[n]);
        --left[keys[n]];
    }
    return kept;
}

// The runs the listing finds with --adjacent, made plainly: each line whose key is not empty
// and equal to the key of the line just before or just after it, in file order.
inline std::vector<std::string> adjacentEntriesPlainly(const std::vector<std::string_view>& lines,
                                                       const Comparison& comparison = {}) {
    std::vector<std::string> keys;
    for (const std::string_view line : lines) {
        keys.push_back(comparisonKeyPlainly(line, comparison));
    }
    std::vector<std::string> entries;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const bool withBefore = n > 0 && keys[n - 1] == keys[n];
        const bool withAfter = n + 1 < lines.size() && keys[n + 1] == keys[n];
        if (!keys[n].empty() && (withBefore || withAfter)) {
            entries.push_back(formatResultEntry(n + 1, lines[n]));
        }
    }
    return entries;
}

// What a scan under `comparison` must find: the groups of lines whose keys are equal and not
// empty, as scanPlainly orders them, each entry the whole line.
inline std::vector<std::string> entriesPlainly(const std::vector<std::string_view>& lines,
                                               const Comparison& comparison) {
    std::map<std::string, std::vector<std::size_t>> linesByKey;
    std::vector<std::string> firstSeen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = comparisonKeyPlainly(lines[i], comparison);
        if (key.empty()) {
            continue;
        }
        auto& occurrences = linesByKey[key];
        if (occurrences.empty()) {
            firstSeen.push_back(key);
        }
        occurrences.push_back(i);
    }
    std::vector<std::string> entries;
    for (const std::string& key : firstSeen) {
        if (linesByKey[key].size() > 1) {
            for (const std::size_t i : linesByKey[key]) {
                entries.push_back(formatResultEntry(i + 1, lines[i]));
            }
        }
    }
    return entries;
}

}  // namespace lintwin::testing
