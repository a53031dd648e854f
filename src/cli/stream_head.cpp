#include "stream_head.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

StreamHead::StreamHead(std::unique_ptr<ByteSource> stream) : m_stream(std::move(stream)) {}

ReadOutcome StreamHead::fill(std::uint64_t limit) {
    if (m_blocks.empty()) {
        // Large blocks on huge pages where the head may be large: fewer page faults.
        m_blockBytes = limit >= 64 * kLargeBlockBytes ? kLargeBlockBytes : kSmallBlockBytes;
    }
    while (!m_complete && m_size < limit) {
        const std::size_t used = static_cast<std::size_t>(m_size % m_blockBytes);
        if (used == 0) {
            m_blocks.push_back(allocateBulkBytes(m_blockBytes));
        }
        const ReadOutcome outcome =
            m_stream->readAt(m_size, {m_blocks.back().get() + used, m_blockBytes - used});
        if (outcome.failed()) {
            return outcome;
        }
        if (outcome.bytesRead == 0) {
            m_complete = true;
            m_stream.reset();
        }
        m_size += outcome.bytesRead;
    }
    return {};
}

ReadOutcome StreamHead::readAt(std::uint64_t offset, std::span<char> buffer) const {
    if (offset >= m_size) {
        if (m_complete) {
            return {};
        }
        return m_stream->readAt(offset, buffer);
    }
    const std::size_t block = static_cast<std::size_t>(offset / m_blockBytes);
    const std::size_t within = static_cast<std::size_t>(offset % m_blockBytes);
    const std::size_t blockSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(m_blockBytes, m_size - std::uint64_t{block} * m_blockBytes));
    const std::size_t count = std::min(buffer.size(), blockSize - within);
    std::memcpy(buffer.data(), m_blocks[block].get() + within, count);
    // Read in order, a block read to its end is let go. Read back in parallel parts, the
    // blocks are let go all at once at the end: each return of memory to the system stalls
    // every thread that reads.
    if (!m_complete && within + count == blockSize) {
        m_blocks[block].reset();
    }
    return {count, {}};
}

}  // namespace lintwin
