#pragma once

#include "finder/spill/group_sink.h"
#include "finder/spill/scratch_space.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// Groups into a scratch file: each block is its first line, its entry count, its size and
// what it prints.
class GroupBlockWriter final : public GroupSink {
public:
    GroupBlockWriter(std::unique_ptr<ScratchFile> file, std::size_t bufferBytes);

    bool begin(std::uint64_t firstLine) override;
    bool add(std::string_view printed) override;
    bool end(std::uint64_t entries) override;
    bool flush();

    const std::string& error() const { return m_error; }
    std::unique_ptr<ScratchFile> takeFile() { return std::move(m_file); }

private:
    bool fail(std::optional<std::string> failure);

    std::unique_ptr<ScratchFile> m_file;
    std::string m_buffer;
    std::size_t m_bufferBytes;
    std::uint64_t m_blockStart = 0;  // where the open block's header is, in the file
    std::uint64_t m_blockBytes = 0;
    std::string m_error;
};

// Merges files of blocks, each in the order of first lines, into one such order. Returns
// why it failed: a read of a scratch file, or the sink (then the empty text).
std::optional<std::string> mergeGroupBlocks(std::vector<std::unique_ptr<ScratchFile>> files,
                                            std::size_t bufferBytes, GroupSink& sink);

}  // namespace lintwin
