#pragma once

#include "cli/output_stream.h"
#include "finder/spill/scratch_space.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// Where printed groups go, group after group: to the output, or to a scratch file of blocks
// to be merged with others later. Each returns false once writing has failed.
class GroupSink {
public:
    virtual ~GroupSink() = default;
    virtual bool begin(std::uint64_t firstLine) = 0;
    virtual bool add(std::string_view printed) = 0;
    virtual bool end(std::uint64_t entries) = 0;
};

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

// Groups to the output, a large piece at a time: most groups print a line or two. Counts
// the entries.
class PrintedGroups final : public GroupSink {
public:
    explicit PrintedGroups(OutputStream& out) : m_out(out) {}

    bool begin(std::uint64_t) override { return !m_out.failure(); }
    bool add(std::string_view printed) override {
        if (m_piece.size() + printed.size() > kPieceBytes && !flush()) {
            return false;
        }
        if (printed.size() > kPieceBytes) {
            return m_out.write(printed);
        }
        m_piece += printed;
        return true;
    }
    bool end(std::uint64_t entries) override {
        m_entries += entries;
        return !m_out.failure();
    }
    bool flush() {
        const bool written = m_out.write(m_piece);
        m_piece.clear();
        return written;
    }
    std::uint64_t entries() const { return m_entries; }

private:
    static constexpr std::size_t kPieceBytes = 1 << 20;

    OutputStream& m_out;
    std::string m_piece;
    std::uint64_t m_entries = 0;
};

// Merges files of blocks, each in the order of first lines, into one such order. Returns
// why it failed: a read of a scratch file, or the sink (then the empty text).
std::optional<std::string> mergeGroupBlocks(std::vector<std::unique_ptr<ScratchFile>> files,
                                            std::size_t bufferBytes, GroupSink& sink);

}  // namespace lintwin
