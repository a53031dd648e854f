#pragma once

#include "finder/spill/scratch_space.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// Lines kept in a scratch file, each with its 0-based line number, in the order written.
// A record is the line number, the length and the bytes.

// Collects records and writes them a buffer at a time.
class LineRecordWriter {
public:
    LineRecordWriter(std::unique_ptr<ScratchFile> file, std::size_t bufferBytes);

    // False once a write has failed; error() then says why.
    bool add(std::uint64_t line, std::string_view text);
    bool flush();

    const std::string& error() const { return m_error; }
    std::uint64_t lineCount() const { return m_lines; }
    std::uint64_t textBytes() const { return m_textBytes; }
    std::unique_ptr<ScratchFile> takeFile() { return std::move(m_file); }

private:
    std::unique_ptr<ScratchFile> m_file;
    std::string m_buffer;
    std::size_t m_bufferBytes;
    std::uint64_t m_lines = 0;
    std::uint64_t m_textBytes = 0;
    std::string m_error;
};

// Reads the records back in order.
class LineRecordReader {
public:
    LineRecordReader(const ScratchFile& file, std::size_t bufferBytes);

    // The next record, whose text stays valid until the next call; nothing at the end or
    // on failure, which error() then names.
    struct Record {
        std::uint64_t line;
        std::string_view text;
    };
    std::optional<Record> next();
    const std::string& error() const { return m_error; }

private:
    bool fillTo(std::size_t bytes);

    const ScratchFile& m_file;
    std::string m_buffer;
    std::size_t m_bufferBytes;
    std::size_t m_position = 0;  // into m_buffer
    std::uint64_t m_fileOffset = 0;
    std::string m_error;
};

}  // namespace lintwin
