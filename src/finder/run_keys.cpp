/*
 * Settles once where keys come from, and builds those that are not part of their line.
 */
#include "finder/run_keys.h"

namespace lintwin {

RunKeys::RunKeys(const Comparison& comparison)
    : m_comparison(comparison),
      m_exact(comparison.exact()),
      m_inLines(m_exact || keysAreStretches(comparison)) {}

std::string_view RunKeys::made(std::string_view line) {
    std::string& made = m_made[m_next];
    // The key before this one stays intact in the other buffer.
    m_next = 1 - m_next;
    made.clear();
    appendComparisonKey(line, m_comparison, m_scratch, made);
    return made;
}

}  // namespace lintwin
