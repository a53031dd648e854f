/*
 * Writes numbered lines to a scratch file as length-prefixed records and reads them back one at a
 * time through a buffer. The writer has to be flushed before its file is read, since add() may
 * leave records in memory.
 */
#include "finder/spill/line_records.h"

#include <cstring>

namespace lintwin {

namespace {

constexpr std::size_t kHeaderBytes = 16;

}  // namespace

LineRecordWriter::LineRecordWriter(std::unique_ptr<ScratchFile> file, std::size_t bufferBytes)
    : m_file(std::move(file)), m_bufferBytes(bufferBytes) {
    m_buffer.reserve(bufferBytes);
}

bool LineRecordWriter::add(std::uint64_t line, std::string_view text) {
    if (!m_error.empty()) {
        return false;
    }
    // Flushing first keeps the buffer within m_bufferBytes, except for a record that is larger by
    // itself, which then sits in the buffer alone.
    if (m_buffer.size() + kHeaderBytes + text.size() > m_bufferBytes && !flush()) {
        return false;
    }
    const std::uint64_t length = text.size();
    char header[kHeaderBytes];
    std::memcpy(header, &line, 8);
    std::memcpy(header + 8, &length, 8);
    m_buffer.append(header, kHeaderBytes);
    m_buffer += text;
    ++m_lines;
    m_textBytes += text.size();
    return true;
}

bool LineRecordWriter::flush() {
    if (!m_error.empty()) {
        return false;
    }
    if (!m_buffer.empty()) {
        if (std::optional<std::string> failure = m_file->append(m_buffer)) {
            m_error = std::move(*failure);
            return false;
        }
        m_buffer.clear();
    }
    if (m_buffer.capacity() > 2 * m_bufferBytes) {
        std::string().swap(m_buffer);  // after a long line
    }
    return true;
}

LineRecordReader::LineRecordReader(const ScratchFile& file, std::size_t bufferBytes)
    : m_file(file), m_bufferBytes(bufferBytes) {}

// Makes at least `bytes` unread bytes available in one piece, so that a record's text can be a
// single view. It may move or reallocate the buffer, which ends the life of views given out
// before. False with an empty m_error means the file had no more bytes, and next() decides what
// that means.
bool LineRecordReader::fillTo(std::size_t bytes) {
    if (m_buffer.size() - m_position >= bytes) {
        return true;
    }
    m_buffer.erase(0, m_position);
    m_position = 0;
    // A record longer than the usual buffer enlarges it to fit, and a shorter one still reads a
    // full buffer.
    const std::size_t wanted = std::max(bytes, m_bufferBytes);
    while (m_buffer.size() < bytes) {
        const std::size_t have = m_buffer.size();
        m_buffer.resize(wanted);
        const ReadOutcome outcome =
            m_file.readAt(m_fileOffset, {m_buffer.data() + have, wanted - have});
        m_buffer.resize(have + outcome.bytesRead);
        m_fileOffset += outcome.bytesRead;
        if (outcome.failed()) {
            m_error = outcome.error;
            return false;
        }
        if (outcome.bytesRead == 0) {
            return false;
        }
    }
    return true;
}

std::optional<LineRecordReader::Record> LineRecordReader::next() {
    if (!fillTo(kHeaderBytes)) {
        return std::nullopt;
    }
    Record record{};
    std::uint64_t length = 0;
    std::memcpy(&record.line, m_buffer.data() + m_position, 8);
    std::memcpy(&length, m_buffer.data() + m_position + 8, 8);
    // This may move the header just read, so the line number and length were copied out and the
    // text's address is taken only afterwards.
    if (!fillTo(kHeaderBytes + length)) {
        if (m_error.empty()) {
            m_error = "a temporary file ended early";
        }
        return std::nullopt;
    }
    record.text = std::string_view(m_buffer.data() + m_position + kHeaderBytes, length);
    m_position += kHeaderBytes + length;
    return record;
}

}  // namespace lintwin
