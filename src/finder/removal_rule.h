#pragma once

namespace lintwin {

// Which occurrences of a repeated line a copy without repeats takes out. Empty lines, and lines
// whose key is empty, are never repeats and always stay.
struct RemovalRule {
    enum class Kept {
        First,  // each repeated line's first occurrence stays
        Last,   // its last occurrence stays
        None,   // every line that occurs more than once goes; lines that occur once stay
    };
    Kept kept = Kept::First;
    // Only runs of equal consecutive lines count as repeats: equal lines apart both stay.
    bool adjacentOnly = false;

    bool operator==(const RemovalRule&) const = default;
};

}  // namespace lintwin
