/*
 * Moves a text's bytes to a larger buffer; line starts are offsets, so they stay valid.
 */
#include "loaded_text.h"

#include <cstring>
#include <utility>

namespace lintwin {

void LoadedText::growTo(std::uint64_t capacity) {
    if (capacity <= m_capacity) {
        return;
    }
    BulkBytes grown = allocateBulkBytes(static_cast<std::size_t>(capacity));
    if (m_size > 0) {
        std::memcpy(grown.get(), m_bytes.get(), static_cast<std::size_t>(m_size));
    }
    // Replaced only after the copy, which reads the old buffer.
    m_bytes = std::move(grown);
    m_capacity = capacity;
}

}  // namespace lintwin
