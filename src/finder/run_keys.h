#pragma once

#include "finder/comparison.h"
#include "finder/comparison_key_pieces.h"
#include "finder/comparison_keys.h"
#include "finder/same_text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lintwin {

// The keys consecutive lines are compared by to find their runs, made line after line: a
// line's key is the line itself, the stretch of it the comparison takes, or a key made of its
// pieces and folded, in one of two buffers taken in turn.
class RunKeys {
public:
    explicit RunKeys(const Comparison& comparison);

    // The key of `line`, valid as long as the line is when keysInLines(), else until the
    // call after next: a line's key and the one before it can always be compared.
    std::string_view of(std::string_view line) {
        if (m_exact) {
            return line;
        }
        return m_inLines ? keyStretch(line, m_comparison) : made(line);
    }
    bool keysInLines() const { return m_inLines; }

private:
    std::string_view made(std::string_view line);

    const Comparison& m_comparison;
    const bool m_exact;
    const bool m_inLines;
    KeyScratch m_scratch;
    std::string m_made[2];
    std::size_t m_next = 0;
};

// Whether a line whose key is `key` goes on the run of the line before it, whose key is
// `previous`: a line whose key is empty is in no run.
inline bool continuesRun(std::string_view previous, std::string_view key) {
    return !key.empty() && sameText(previous, key);
}

}  // namespace lintwin
