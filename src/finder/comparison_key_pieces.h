#pragma once

#include "finder/comparison.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace lintwin {

// The bytes of one line its comparison key is made of, before case folding: views into the
// line and into the comparison's field separator, whose concatenation is the key. With
// `ignoreSpace` the blanks at either end of that concatenation are left out. A key never
// holds more bytes than its line: with key fields, each field of a line goes in once, in the
// line's order, however often the list names it.
class ComparisonKeyPieces {
public:
    // The pieces of `line`, valid until the next call and while `line` and `comparison` live.
    const std::vector<std::string_view>& of(std::string_view line, const Comparison& comparison);

private:
    void addFields(std::string_view line, const Comparison& comparison);
    // The pieces of the runs in m_runs, in order, of a line with `fields` fields (or SIZE_MAX
    // when they were not counted).
    void addRuns(std::string_view line, std::string_view separator, std::size_t fields);

    std::vector<std::string_view> m_pieces;                   // reused between lines
    std::vector<std::pair<std::size_t, std::size_t>> m_runs;  // of field numbers
};

// True when each key `comparison` makes is one stretch of its line: no case folding, and at
// most one run of key fields.
bool keysAreStretches(const Comparison& comparison);
// True when each key is one stretch of its line before it is folded: at most one run of key
// fields, or runs that always join into one. Folding ASCII keys leaves them as long as they
// were.
bool keysAreStretchesBeforeFolding(const Comparison& comparison);
// The one stretch of `line` its key is made of, before case folding, when
// keysAreStretchesBeforeFolding(); an empty view when the key is empty.
std::string_view keyStretch(std::string_view line, const Comparison& comparison);

// The bytes of the UTF-8 character that starts at `at`: a well-formed sequence, else 1.
std::size_t utf8CharacterBytes(std::string_view text, std::size_t at);
// Whether `text` is one well-formed UTF-8 character, as a field separator must be: a byte
// that is not UTF-8 could join the bytes around it into a character.
bool isOneCharacter(std::string_view text);

}  // namespace lintwin
