#include "finder/compared_lines.h"

#include "finder/comparison_key_pieces.h"

namespace lintwin {

void ComparedLines::makeKeys(std::size_t first, std::size_t count) const {
    if (m_spans == nullptr) {
        return;
    }
    for (std::size_t line = first; line < first + count; ++line) {
        const std::string_view whole = m_text->line(line);
        const std::string_view key = keyStretch(whole, *m_comparison);
        // A key is within its line, and no line is longer than a span can say.
        m_spans[line] = key.empty() ? KeySpan{0, 0}
                                    : KeySpan{static_cast<std::uint32_t>(key.data() - whole.data()),
                                              static_cast<std::uint32_t>(key.size())};
    }
}

}  // namespace lintwin
