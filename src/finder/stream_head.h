#pragma once

#include "finder/byte_source.h"
#include "finder/text_loader.h"

#include <cstdint>

namespace lintwin {

// A stream that went beyond what may be held, read again from its start: first the bytes
// already read, then the rest of the stream, which reads on from where it stands. Read in order, by
// one thread; the bytes already read are given back to the system as they are passed.
class StreamHead final : public ByteSource {
public:
    explicit StreamHead(TextLoader::StreamHeadBytes head);

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override;
    std::uint64_t expectedSize() const override { return 0; }
    bool isStream() const override { return true; }

private:
    mutable TextLoader::StreamHeadBytes m_head;
    mutable std::uint64_t m_released = 0;
};

}  // namespace lintwin
