#pragma once

#include "finder/line_start_table.h"
#include "finder/record_end.h"
#include "finder/text_bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace lintwin {

// How the file held its text: as the bytes held, or as UTF-16 that was decoded to UTF-8.
enum class FileEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian };

// The text of one file, held once: its bytes (UTF-8 or raw) and where each line starts, and
// for a text decoded from UTF-16 the file's bytes too. The terminator is not part of the line.
class LoadedText {
public:
    LoadedText() = default;
    LoadedText(LoadedText&&) noexcept = default;
    LoadedText& operator=(LoadedText&&) noexcept = default;
    LoadedText(const LoadedText&) = delete;
    LoadedText& operator=(const LoadedText&) = delete;

    std::size_t lineCount() const { return m_lineStarts.empty() ? 0 : m_lineStarts.size() - 1; }
    bool empty() const { return lineCount() == 0; }

    // Line `index` (0-based) without its terminator; index must be below lineCount().
    std::string_view line(std::size_t index) const {
        const std::uint64_t start = m_lineStarts[index];
        return withoutTerminator(
            {m_bytes.get() + start, static_cast<std::size_t>(m_lineStarts[index + 1] - start)},
            m_recordEnd);
    }

    // Hints that line `index` will be read soon: first where it starts, then its bytes.
    void prefetchLineStart(std::size_t index) const { __builtin_prefetch(&m_lineStarts[index]); }
    void prefetchLineBytes(std::size_t index) const {
        // Its terminator is read too, and a short line may still cross into the next cache line.
        __builtin_prefetch(m_bytes.get() + m_lineStarts[index]);
        __builtin_prefetch(m_bytes.get() + m_lineStarts[index + 1] - 1);
    }

    // Where line `index` starts, for index up to lineCount(); at lineCount() it is where the
    // last line's terminator ends. Bytes before the first line are a byte order mark.
    std::uint64_t lineStart(std::size_t index) const { return m_lineStarts[index]; }
    // Where the lines end: bytes after this are a partial last line of a stopped load.
    std::uint64_t linesEnd() const { return m_lineStarts.empty() ? 0 : m_lineStarts.back(); }
    // The bytes held from `begin` to `end`, terminators included.
    std::string_view bytes(std::uint64_t begin, std::uint64_t end) const {
        return {m_bytes.get() + begin, static_cast<std::size_t>(end - begin)};
    }

    // Bytes held, including any partial last line that was not taken as a line.
    std::uint64_t byteCount() const { return m_size; }

    // The file's own bytes from `begin` to `end`, its byte order mark included. A text decoded
    // from UTF-16 holds them besides its own, so that a copy of the file keeps them as they
    // stand, unless its loader let them go; any other text's bytes are the file's.
    std::string_view fileBytes(std::uint64_t begin, std::uint64_t end) const {
        const char* const bytes = decodedFromUtf16() ? m_fileBytes.get() : m_bytes.get();
        return {bytes + begin, static_cast<std::size_t>(end - begin)};
    }
    // How many of the file's bytes are held besides the text's.
    std::uint64_t fileBytesBesides() const { return decodedFromUtf16() ? m_fileSize : 0; }

    RecordEnd recordEnd() const { return m_recordEnd; }
    FileEncoding fileEncoding() const { return m_fileEncoding; }
    // True when the file was UTF-16: its text is then UTF-8, whatever the locale's encoding.
    bool decodedFromUtf16() const { return m_fileEncoding != FileEncoding::Bytes; }
    // False when the bytes are a file's in place and the file has changed since it was read.
    bool intact() const { return m_bytes.intact() && m_fileBytes.intact(); }

    // Building a text, as the loader and the builder do: bytes are written in place up to
    // capacity() and then counted as appended, and each line is appended to the line start
    // table. How much room to make is theirs to choose, but only the text moves its bytes.
    explicit LoadedText(RecordEnd recordEnd) : m_recordEnd(recordEnd) {}

    std::uint64_t capacity() const { return m_capacity; }
    std::uint64_t room() const { return m_capacity - m_size; }
    // Makes room for at least `capacity` bytes in all, keeping the bytes held.
    void growTo(std::uint64_t capacity);
    // Where bytes are written, up to capacity(); null while they are a file's in place.
    char* writableBytes() { return m_bytes.writable(); }
    const char* data() const { return m_bytes.get(); }
    // Counts `bytes` more, written after those held.
    void appended(std::uint64_t bytes) { m_size += bytes; }
    // Copies `bytes` after those held; room() must take them.
    void append(std::string_view bytes);
    // True while the bytes are a file's in place, which are taken rather than written.
    bool bytesInPlace() const { return m_bytes.mapped(); }
    // Takes a file's bytes in place as the room for its text, none of them counted yet.
    void holdInPlace(std::unique_ptr<MappedBytes> mapped);
    // Holds `bytes` in place of the memory held: `size` of them the text's, room for
    // `capacity`.
    void holdBytes(BulkBytes bytes, std::uint64_t size, std::uint64_t capacity);
    // Lets go of the text's memory of its own: no byte is held after.
    BulkBytes takeOwnedBytes();

    // Grown only at its end: an entry is the start of a line, or where the last one ends.
    LineStartTable& lineStartTable() { return m_lineStarts; }
    const LineStartTable& lineStartTable() const { return m_lineStarts; }
    void addLineStart(std::uint64_t start) { m_lineStarts.push_back(start); }

    // The bytes held so far are a file's in `encoding`, kept besides a text that starts
    // again empty, to be decoded from them.
    void startDecodedFrom(FileEncoding encoding);
    // The text is decoded from a file in `encoding` whose bytes are kept elsewhere for now.
    void markDecoded(FileEncoding encoding) { m_fileEncoding = encoding; }
    // Holds `bytes` as the file's own, `size` of them, with room for `capacity`.
    void holdFileBytes(TextBytes bytes, std::uint64_t size, std::uint64_t capacity);
    // Lets go of the file's own bytes held besides the text's.
    void dropFileBytes() { holdFileBytes(TextBytes(), 0, 0); }
    std::uint64_t fileCapacity() const { return m_fileCapacity; }
    // Where the file's bytes are written, up to fileCapacity(); null while they are in place.
    char* writableFileBytes() { return m_fileBytes.writable(); }
    bool fileBytesInPlace() const { return m_fileBytes.mapped(); }
    void appendedFileBytes(std::uint64_t bytes) { m_fileSize += bytes; }
    void growFileBytesTo(std::uint64_t capacity);

private:
    TextBytes m_bytes;
    std::uint64_t m_size = 0;
    std::uint64_t m_capacity = 0;
    RecordEnd m_recordEnd = RecordEnd::LineBreak;
    FileEncoding m_fileEncoding = FileEncoding::Bytes;
    // Offset of every line's first byte, then one past the last line's terminator.
    LineStartTable m_lineStarts;
    // For a text decoded from UTF-16: the file's bytes.
    TextBytes m_fileBytes;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_fileCapacity = 0;
};

}  // namespace lintwin
