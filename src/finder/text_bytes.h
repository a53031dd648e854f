#pragma once

#include "finder/bulk_memory.h"
#include "finder/byte_source.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace lintwin {

// Where a text's bytes are: memory of its own, or a file's bytes in place. Either is read
// through the same pointer, so that nothing reading the text asks which it is.
class TextBytes {
public:
    TextBytes() = default;
    TextBytes(BulkBytes owned) noexcept  // owned is the usual case: assigned as it is
        : m_owned(std::move(owned)), m_data(m_owned.get()) {}
    explicit TextBytes(std::unique_ptr<MappedBytes> mapped) noexcept
        : m_mapped(std::move(mapped)), m_data(m_mapped ? m_mapped->data() : nullptr) {}
    TextBytes(TextBytes&& other) noexcept
        : m_owned(std::move(other.m_owned)),
          m_mapped(std::move(other.m_mapped)),
          m_data(std::exchange(other.m_data, nullptr)) {}
    TextBytes& operator=(TextBytes&& other) noexcept {
        m_owned = std::move(other.m_owned);
        m_mapped = std::move(other.m_mapped);
        m_data = std::exchange(other.m_data, nullptr);
        return *this;
    }
    TextBytes(const TextBytes&) = delete;
    TextBytes& operator=(const TextBytes&) = delete;
    ~TextBytes() = default;

    const char* get() const { return m_data; }
    char operator[](std::size_t index) const { return m_data[index]; }
    // Where bytes of its own may be written; null when the bytes are a file's.
    char* writable() { return m_owned.get(); }

    bool mapped() const { return m_mapped != nullptr; }
    // False once the file whose bytes these are has changed: they are then not its text.
    bool intact() const { return m_mapped == nullptr || !m_mapped->changed(); }

    // The memory of its own, leaving nothing held.
    BulkBytes takeOwned() {
        m_mapped.reset();
        m_data = nullptr;
        return std::move(m_owned);
    }

private:
    BulkBytes m_owned;
    std::unique_ptr<MappedBytes> m_mapped;
    const char* m_data = nullptr;
};

}  // namespace lintwin
