#pragma once

#include "bulk_memory.h"
#include "byte_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lintwin {

// The start of a stream, read ahead into memory to learn whether all of it fits, then read
// back as a source of its own, followed by the rest of the stream. When the whole stream
// was read ahead, its size is known and parts may be read back at once.
class StreamHead final : public ByteSource {
public:
    explicit StreamHead(std::unique_ptr<ByteSource> stream);

    // Reads ahead until the stream ends or `limit` bytes are held.
    ReadOutcome fill(std::uint64_t limit);
    // True once the stream has ended within what was read ahead.
    bool complete() const { return m_complete; }

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override;
    std::uint64_t expectedSize() const override { return m_complete ? m_size : 0; }
    bool isStream() const override { return !m_complete; }

    static constexpr std::size_t kSmallBlockBytes = std::size_t{1} << 20;
    static constexpr std::size_t kLargeBlockBytes = std::size_t{8} << 20;

private:
    std::unique_ptr<ByteSource> m_stream;
    mutable std::vector<BulkBytes> m_blocks;
    std::size_t m_blockBytes = kSmallBlockBytes;
    std::uint64_t m_size = 0;
    bool m_complete = false;
};

}  // namespace lintwin
