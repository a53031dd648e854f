#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lintwin {

// A run of fields in a key: fields `first` to `last`, numbered from 1. A bound counted from
// the end names the last field as 1, so that "2-last" runs from the second field to each
// line's last whatever its number of fields.
struct FieldBound {
    std::size_t number = 1;
    bool fromEnd = false;

    bool operator==(const FieldBound&) const = default;
};

struct FieldRange {
    FieldBound first;
    FieldBound last;

    bool operator==(const FieldRange&) const = default;
};

// How lines are compared besides byte for byte. The key of a line is made in this order:
// the first `skipFields` fields are skipped (a field is a run of blanks, then of non-blanks),
// then `skipChars` characters, then at most `checkChars` characters are kept; or, when
// `keyFields` is given, the key is those fields of the line split at `fieldSeparator`, joined
// by it. Case and blank folding come last. A character is one UTF-8 sequence; a byte that
// starts none counts as a character of its own.
struct Comparison {
    bool ignoreCase = false;   // Unicode case folding
    bool ignoreSpace = false;  // without leading and trailing blanks and tabs
    std::size_t skipFields = 0;
    std::size_t skipChars = 0;
    std::optional<std::size_t> checkChars;  // at least 1 when given
    std::vector<FieldRange> keyFields;      // none: the line after the skips
    std::string fieldSeparator = "\t";      // one character, for keyFields

    bool exact() const {
        return !ignoreCase && !ignoreSpace && skipFields == 0 && skipChars == 0 && !checkChars &&
               keyFields.empty();
    }
    bool operator==(const Comparison&) const = default;
};

// A list of fields as LIST is written after -k: numbers, ranges "2-4", "3-" and "-2", the
// word "last" for each line's last field ("last", "2-last"), separated by commas, each run
// in ascending order. The fields, or why the list cannot be read.
std::variant<std::vector<FieldRange>, std::string> parseFieldList(std::string_view list);

}  // namespace lintwin
