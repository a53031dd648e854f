#include "stream_head.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

StreamHead::StreamHead(std::unique_ptr<ByteSource> stream) : m_stream(std::move(stream)) {}

ReadOutcome StreamHead::fill(std::uint64_t limit) {
    while (!m_complete && m_size < limit) {
        const std::size_t used = static_cast<std::size_t>(m_size % kBlockBytes);
        if (used == 0) {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        }
        const ReadOutcome outcome =
            m_stream->readAt(m_size, {m_blocks.back().get() + used, kBlockBytes - used});
        if (outcome.failed()) {
            return outcome;
        }
        if (outcome.bytesRead == 0) {
            m_complete = true;
            m_stream.reset();
            m_delivered = std::make_unique<std::atomic<std::size_t>[]>(m_blocks.size());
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
    const std::size_t block = static_cast<std::size_t>(offset / kBlockBytes);
    const std::size_t within = static_cast<std::size_t>(offset % kBlockBytes);
    const std::size_t blockSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(kBlockBytes, m_size - std::uint64_t{block} * kBlockBytes));
    const std::size_t count = std::min(buffer.size(), blockSize - within);
    std::memcpy(buffer.data(), m_blocks[block].get() + within, count);
    // Whoever hands out a block's last bytes lets it go: no one else reads it after that.
    if (m_complete && m_delivered[block].fetch_add(count) + count == blockSize) {
        m_blocks[block].reset();
    } else if (!m_complete && within + count == blockSize) {
        m_blocks[block].reset();
    }
    return {count, {}};
}

}  // namespace lintwin
