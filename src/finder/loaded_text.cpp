#include "finder/loaded_text.h"

#include <cstring>
#include <utility>

namespace lintwin {

namespace {

void grow(TextBytes& bytes, std::uint64_t size, std::uint64_t& capacity, std::uint64_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    BulkBytes grown = allocateBulkBytes(static_cast<std::size_t>(wanted));
    if (size > 0) {
        std::memcpy(grown.get(), bytes.get(), static_cast<std::size_t>(size));
    }
    bytes = std::move(grown);
    capacity = wanted;
}

}  // namespace

void LoadedText::growTo(std::uint64_t capacity) {
    grow(m_bytes, m_size, m_capacity, capacity);
}

void LoadedText::growFileBytesTo(std::uint64_t capacity) {
    grow(m_fileBytes, m_fileSize, m_fileCapacity, capacity);
}

}  // namespace lintwin
