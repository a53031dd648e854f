#include "finder/stream_head.h"

#include "finder/bulk_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

namespace {

// Passed bytes are given back in pieces of a sixteenth of the head, within these sizes: each
// return stalls the reader a moment, and a small head is most of a small budget.
constexpr std::uint64_t kLeastReleaseBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kMostReleaseBytes = std::uint64_t{32} << 20;

}  // namespace

StreamHead::StreamHead(TextLoader::StreamHeadBytes head) : m_head(std::move(head)) {}

ReadOutcome StreamHead::readAt(std::uint64_t offset, std::span<char> buffer) const {
    if (offset >= m_head.size) {
        if (m_head.bytes != nullptr) {
            releasePages(m_head.bytes.get() + m_released,
                         static_cast<std::size_t>(m_head.size - m_released));
            m_head.bytes.reset();
        }
        return m_head.rest->readAt(offset, buffer);
    }
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_head.size - offset));
    std::memcpy(buffer.data(), m_head.bytes.get() + offset, count);
    const std::uint64_t releaseBytes =
        std::clamp(m_head.size / 16, kLeastReleaseBytes, kMostReleaseBytes);
    if (offset + count >= m_released + releaseBytes) {
        releasePages(m_head.bytes.get() + m_released,
                     static_cast<std::size_t>(offset + count - m_released));
        m_released = offset + count;
    }
    return {count, {}};
}

}  // namespace lintwin
