#include "finder/comparison_key_pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace lintwin {

namespace {

constexpr std::string_view kBlanks = " \t";

bool isBlank(char byte) {
    return byte == ' ' || byte == '\t';
}

bool inRange(std::string_view text, std::size_t at, unsigned low, unsigned high) {
    if (at >= text.size()) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The line after `skipFields` fields and `skipChars` characters, cut after `checkChars`.
std::string_view skipped(std::string_view line, const Comparison& comparison) {
    std::size_t from = 0;
    // Byte loops: fields are short, and find_first_of() looks each byte up in the set.
    for (std::size_t field = 0; field < comparison.skipFields && from < line.size(); ++field) {
        while (from < line.size() && isBlank(line[from])) {
            ++from;
        }
        while (from < line.size() && !isBlank(line[from])) {
            ++from;
        }
    }
    for (std::size_t i = 0; i < comparison.skipChars && from < line.size(); ++i) {
        from += utf8CharacterBytes(line, from);
    }
    std::size_t to = line.size();
    if (comparison.checkChars) {
        to = from;
        for (std::size_t i = 0; i < *comparison.checkChars && to < line.size(); ++i) {
            to += utf8CharacterBytes(line, to);
        }
    }
    return line.substr(from, to - from);
}

std::size_t nextSeparator(std::string_view line, std::size_t from, std::string_view separator) {
    if (separator.size() != 1) {
        return line.find(separator, from);
    }
    // Fields are mostly short: a byte loop finds their end before a call to memchr would.
    constexpr std::size_t kLooked = 16;
    const std::size_t looked = std::min(line.size(), from + kLooked);
    for (std::size_t at = from; at < looked; ++at) {
        if (line[at] == separator[0]) {
            return at;
        }
    }
    if (looked == line.size()) {
        return std::string_view::npos;
    }
    const void* found = std::memchr(line.data() + looked, separator[0], line.size() - looked);
    return found == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
}

std::size_t fieldCount(std::string_view line, std::string_view separator) {
    std::size_t count = 1;
    for (std::size_t at = nextSeparator(line, 0, separator); at != std::string_view::npos;
         at = nextSeparator(line, at + separator.size(), separator)) {
        ++count;
    }
    return count;
}

// The number of the field a bound names in a line of `fields` fields (0 for none).
std::size_t fieldNumber(const FieldBound& bound, std::size_t fields) {
    return !bound.fromEnd ? bound.number : bound.number > fields ? 0 : fields - bound.number + 1;
}

// Whether the fields must be counted to tell which `range` takes.
bool countsFromEnd(const FieldRange& range) {
    return range.first.fromEnd || range.last.fromEnd;
}

// The first and last fields `range` takes of a line of `fields` fields; first > last for none.
std::pair<std::size_t, std::size_t> fieldsOf(const FieldRange& range, std::size_t fields) {
    return {std::max<std::size_t>(fieldNumber(range.first, fields), 1),
            std::min(fieldNumber(range.last, fields), fields)};
}

// The one run of fields `ranges` take of every line, when they take one: a single range, or
// ranges counted from the first field that overlap or touch, as each line's runs would join.
std::optional<FieldRange> oneRunOfFields(const std::vector<FieldRange>& ranges) {
    if (ranges.size() == 1) {
        return ranges.front();
    }
    if (ranges.empty() || std::any_of(ranges.begin(), ranges.end(), countsFromEnd)) {
        return std::nullopt;
    }
    // Made for every line: a few ranges are joined in place of sorting a copy of them.
    FieldRange run = *std::min_element(ranges.begin(), ranges.end(),
                                       [](const FieldRange& left, const FieldRange& right) {
                                           return left.first.number < right.first.number;
                                       });
    for (bool grew = true; grew;) {
        grew = false;
        for (const FieldRange& range : ranges) {
            if (range.first.number - 1 <= run.last.number && range.last.number > run.last.number) {
                run.last.number = range.last.number;
                grew = true;
            }
        }
    }
    const bool joined = std::all_of(ranges.begin(), ranges.end(), [&](const FieldRange& range) {
        return range.first.number - 1 <= run.last.number;
    });
    return joined ? std::optional(run) : std::nullopt;
}

// Walks a line's fields from the first, a run of them at a time, runs in ascending order.
class FieldWalk {
public:
    FieldWalk(std::string_view line, std::string_view separator)
        : m_line(line), m_separator(separator) {}

    // Fields `first` to `last` of a line of `fields` fields (SIZE_MAX when not counted), or
    // nothing when the line has no field `first`. A run that reaches the line's end ends the
    // walk.
    std::optional<std::string_view> run(std::size_t first, std::size_t last, std::size_t fields) {
        for (; m_field < first; ++m_field) {
            const std::size_t end = nextSeparator(m_line, m_at, m_separator);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            m_at = end + m_separator.size();
        }
        const std::size_t start = m_at;
        std::size_t end = std::string_view::npos;
        if (last < fields) {
            for (; m_field <= last; ++m_field) {
                end = nextSeparator(m_line, m_at, m_separator);
                if (end == std::string_view::npos) {
                    break;
                }
                m_at = end + m_separator.size();
            }
        }
        m_ended = end == std::string_view::npos;
        return m_line.substr(start, std::min(end, m_line.size()) - start);
    }
    bool ended() const { return m_ended; }

private:
    std::string_view m_line;
    std::string_view m_separator;
    std::size_t m_field = 1;
    std::size_t m_at = 0;  // where field number m_field starts
    bool m_ended = false;
};

std::string_view trimmedBlanks(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    const std::size_t last = text.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Without the blanks at the start of the first pieces and at the end of the last ones.
void trimBlanks(std::vector<std::string_view>& pieces) {
    std::size_t first = 0;
    while (first < pieces.size()) {
        std::string_view& piece = pieces[first];
        piece.remove_prefix(std::min(piece.find_first_not_of(kBlanks), piece.size()));
        if (!piece.empty()) {
            break;
        }
        ++first;
    }
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(first));
    while (!pieces.empty()) {
        std::string_view& piece = pieces.back();
        const std::size_t last = piece.find_last_not_of(kBlanks);
        piece = last == std::string_view::npos ? std::string_view() : piece.substr(0, last + 1);
        if (!piece.empty()) {
            break;
        }
        pieces.pop_back();
    }
}

}  // namespace

std::size_t utf8CharacterBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    // The well-formed sequences: lead byte, then the range its second byte must fall in.
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    if (!inRange(text, at + 1, low, high)) {
        return 1;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!inRange(text, at + i, 0x80, 0xBF)) {
            return 1;
        }
    }
    return length;
}

bool isOneCharacter(std::string_view text) {
    return !text.empty() && utf8CharacterBytes(text, 0) == text.size() &&
           (text.size() > 1 || static_cast<unsigned char>(text[0]) < 0x80);
}

const std::vector<std::string_view>& ComparisonKeyPieces::of(std::string_view line,
                                                             const Comparison& comparison) {
    m_pieces.clear();
    if (keysAreStretchesBeforeFolding(comparison)) {
        const std::string_view key = keyStretch(line, comparison);
        if (!key.empty()) {
            m_pieces.push_back(key);
        }
        return m_pieces;
    }
    addFields(line, comparison);
    if (comparison.ignoreSpace) {
        trimBlanks(m_pieces);
    }
    return m_pieces;
}

void ComparisonKeyPieces::addFields(std::string_view line, const Comparison& comparison) {
    const std::string_view separator = comparison.fieldSeparator;
    const bool fromEnd =
        std::any_of(comparison.keyFields.begin(), comparison.keyFields.end(), countsFromEnd);
    // Counting the fields is a pass of its own, made only when a bound counts from the end.
    const std::size_t fields = fromEnd ? fieldCount(line, separator) : SIZE_MAX;
    m_runs.clear();
    for (const FieldRange& range : comparison.keyFields) {
        const auto [first, last] = fieldsOf(range, fields);
        if (first <= last) {
            m_runs.emplace_back(first, last);
        }
    }
    std::sort(m_runs.begin(), m_runs.end());
    // Runs that overlap or touch become one, so that each is one stretch of the line.
    std::size_t merged = 0;
    for (const auto& run : m_runs) {
        if (merged > 0 && run.first <= m_runs[merged - 1].second + 1) {
            m_runs[merged - 1].second = std::max(m_runs[merged - 1].second, run.second);
        } else {
            m_runs[merged++] = run;
        }
    }
    m_runs.resize(merged);
    addRuns(line, separator, fields);
}

void ComparisonKeyPieces::addRuns(std::string_view line, std::string_view separator,
                                  std::size_t fields) {
    FieldWalk walk(line, separator);
    for (const auto& [first, last] : m_runs) {
        const std::optional<std::string_view> run = walk.run(first, last, fields);
        if (!run) {
            return;
        }
        if (!m_pieces.empty()) {
            m_pieces.push_back(separator);
        }
        m_pieces.push_back(*run);
        if (walk.ended()) {
            return;
        }
    }
}

bool keysAreStretches(const Comparison& comparison) {
    return !comparison.ignoreCase && keysAreStretchesBeforeFolding(comparison);
}

bool keysAreStretchesBeforeFolding(const Comparison& comparison) {
    return comparison.keyFields.empty() || oneRunOfFields(comparison.keyFields);
}

std::string_view keyStretch(std::string_view line, const Comparison& comparison) {
    std::string_view key;
    if (comparison.keyFields.empty()) {
        key = skipped(line, comparison);
    } else {
        const FieldRange range = oneRunOfFields(comparison.keyFields).value();
        const std::size_t fields =
            countsFromEnd(range) ? fieldCount(line, comparison.fieldSeparator) : SIZE_MAX;
        const auto [first, last] = fieldsOf(range, fields);
        if (first > last) {
            return {};
        }
        key = FieldWalk(line, comparison.fieldSeparator).run(first, last, fields).value_or(key);
    }
    return comparison.ignoreSpace ? trimmedBlanks(key) : key;
}

}  // namespace lintwin
