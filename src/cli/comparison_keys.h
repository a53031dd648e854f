#pragma once

#include "loaded_text.h"

namespace lintwin {

// How lines are compared besides byte for byte.
struct Comparison {
    bool ignoreCase = false;   // Unicode case folding
    bool ignoreSpace = false;  // without leading and trailing blanks and tabs

    bool exact() const { return !ignoreCase && !ignoreSpace; }
};

// One key per line of `text`, line for line, such that two lines compare equal exactly
// when their keys are equal: scanning the keys finds the lines.
LoadedText comparisonKeys(const LoadedText& text, Comparison comparison);

}  // namespace lintwin
