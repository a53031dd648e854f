/*
 * Moves, grows and hands over the memory behind a text, keeping its size and capacity in step with
 * the block they describe. The text and the file's own bytes grow through the same helper, which
 * leaves the choice of headroom to the caller.
 */
#include "finder/loaded_text.h"

#include <cstring>
#include <utility>

namespace lintwin {

namespace {

void grow(TextBytes& bytes, std::uint64_t size, std::uint64_t& capacity, std::uint64_t wanted) {
    if (wanted <= capacity) {
        return;
    }
    // Old and new blocks exist together until the copy is done. The members change only
    // afterwards, so a failed allocation leaves the text as it was.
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

void LoadedText::append(std::string_view bytes) {
    if (!bytes.empty()) {
        std::memcpy(m_bytes.writable() + m_size, bytes.data(), bytes.size());
    }
    m_size += bytes.size();
}

void LoadedText::holdInPlace(std::unique_ptr<MappedBytes> mapped) {
    // The size must be read before the move empties the pointer.
    m_capacity = mapped->size();
    m_bytes = TextBytes(std::move(mapped));
}

void LoadedText::holdBytes(BulkBytes bytes, std::uint64_t size, std::uint64_t capacity) {
    m_bytes = std::move(bytes);
    m_size = size;
    m_capacity = capacity;
}

BulkBytes LoadedText::takeOwnedBytes() {
    m_size = 0;
    m_capacity = 0;
    return m_bytes.takeOwned();
}

void LoadedText::startDecodedFrom(FileEncoding encoding) {
    // The block changes owner without a copy, so views into it stay usable as file bytes.
    m_fileBytes = std::move(m_bytes);
    m_fileSize = m_size;
    m_fileCapacity = m_capacity;
    m_bytes = TextBytes();
    m_size = 0;
    m_capacity = 0;
    m_fileEncoding = encoding;
}

void LoadedText::holdFileBytes(TextBytes bytes, std::uint64_t size, std::uint64_t capacity) {
    m_fileBytes = std::move(bytes);
    m_fileSize = size;
    m_fileCapacity = capacity;
}

void LoadedText::growFileBytesTo(std::uint64_t capacity) {
    grow(m_fileBytes, m_fileSize, m_fileCapacity, capacity);
}

}  // namespace lintwin
