/*
 * Stores printed groups as blocks in scratch files and merges several such files into one run of
 * groups ordered by first line. The writer appends a header holding just the first line, then the
 * printed bytes, and end() patches the entry count and byte size into that header, wherever it is
 * by then. The merge keeps one block header open per file, and a priority queue picks the reader
 * whose block starts earliest. The writer must be flushed before its file is taken and read, as
 * the last bytes may still be in its buffer.
 */
#include "finder/spill/group_blocks.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace lintwin {

namespace {

// Three 8-byte integers in the machine's own byte order: the first line at 0, the entry count at 8
// and the printed size at 16. The writer and the reader both rely on these offsets.
constexpr std::size_t kHeaderBytes = 24;

// Reads one file of blocks in order, a buffer at a time.
class BlockReader {
public:
    BlockReader(std::unique_ptr<ScratchFile> file, std::size_t bufferBytes)
        : m_file(std::move(file)), m_buffer(bufferBytes, '\0') {}

    // Reads the next block's header; false at the end or on failure.
    bool nextBlock() {
        char header[kHeaderBytes];
        // The file may end only before the first byte of a header. That gives false with an empty
        // error(), which is how the merge tells a finished file from a failed one.
        if (!read(header, kHeaderBytes, true)) {
            return false;
        }
        std::memcpy(&m_firstLine, header, 8);
        std::memcpy(&m_entries, header + 8, 8);
        std::memcpy(&m_left, header + 16, 8);
        return true;
    }

    // Hands the open block's bytes to `sink` a buffer at a time.
    bool copyBlock(GroupSink& sink) {
        if (!sink.begin(m_firstLine)) {
            return false;
        }
        while (m_left > 0) {
            // A block may span several buffers. With 150 bytes left and 20 unread in a buffer of
            // 100, the sink gets pieces of 20, 100 and 30.
            if (m_position == m_filled && !refill()) {
                if (m_error.empty()) {
                    m_error = "a temporary file ended early";
                }
                return false;
            }
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_left, m_filled - m_position));
            if (!sink.add({m_buffer.data() + m_position, count})) {
                return false;
            }
            m_position += count;
            m_left -= count;
        }
        return sink.end(m_entries);
    }

    std::uint64_t firstLine() const { return m_firstLine; }
    const std::string& error() const { return m_error; }

private:
    bool read(char* out, std::size_t bytes, bool endAllowed) {
        while (bytes > 0) {
            if (m_position == m_filled && !refill()) {
                if (m_error.empty() && !endAllowed) {
                    m_error = "a temporary file ended early";
                }
                return false;
            }
            const std::size_t count = std::min(bytes, m_filled - m_position);
            std::memcpy(out, m_buffer.data() + m_position, count);
            out += count;
            bytes -= count;
            m_position += count;
            // Once some bytes have been taken, an end of the file would cut the value in two, so
            // from here on it is an error.
            endAllowed = false;
        }
        return true;
    }

    // Overwrites the whole buffer, so it may be called only when every byte in it has been
    // consumed. False with an empty m_error means the end of the file.
    bool refill() {
        const ReadOutcome outcome = m_file->readAt(m_offset, m_buffer);
        if (outcome.failed()) {
            m_error = outcome.error;
            return false;
        }
        m_offset += outcome.bytesRead;
        m_position = 0;
        m_filled = outcome.bytesRead;
        return outcome.bytesRead > 0;
    }

    std::unique_ptr<ScratchFile> m_file;
    std::string m_buffer;
    std::size_t m_position = 0;
    std::size_t m_filled = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_firstLine = 0;
    std::uint64_t m_entries = 0;
    std::uint64_t m_left = 0;
    std::string m_error;
};

}  // namespace

GroupBlockWriter::GroupBlockWriter(std::unique_ptr<ScratchFile> file, std::size_t bufferBytes)
    : m_file(std::move(file)), m_bufferBytes(bufferBytes) {}

// Returns true when there is no error, so the result of an append can be passed straight in. An
// error recorded earlier keeps the answer false.
bool GroupBlockWriter::fail(std::optional<std::string> failure) {
    if (failure) {
        m_error = std::move(*failure);
    }
    return m_error.empty();
}

bool GroupBlockWriter::flush() {
    if (!m_error.empty()) {
        return false;
    }
    if (m_buffer.empty()) {
        return true;
    }
    const bool written = fail(m_file->append(m_buffer));
    m_buffer.clear();
    return written;
}

bool GroupBlockWriter::begin(std::uint64_t firstLine) {
    if (m_buffer.size() >= m_bufferBytes && !flush()) {
        return false;
    }
    // The offset the header will have once the buffer is written: with 1000 bytes in the file and
    // 200 buffered, it is 1200.
    m_blockStart = m_file->size() + m_buffer.size();
    m_blockBytes = 0;
    char header[kHeaderBytes] = {};
    std::memcpy(header, &firstLine, 8);
    m_buffer.append(header, kHeaderBytes);
    return m_error.empty();
}

bool GroupBlockWriter::add(std::string_view printed) {
    m_blockBytes += printed.size();
    if (m_buffer.size() + printed.size() > m_bufferBytes) {
        if (!flush()) {
            return false;
        }
        // A piece larger than the whole buffer is written directly. The flush above has to come
        // first, or it would land ahead of its own header.
        if (printed.size() > m_bufferBytes) {
            return fail(m_file->append(printed));
        }
    }
    m_buffer += printed;
    return m_error.empty();
}

bool GroupBlockWriter::end(std::uint64_t entries) {
    char sizes[16];
    std::memcpy(sizes, &entries, 8);
    std::memcpy(sizes + 8, &m_blockBytes, 8);
    const std::uint64_t at = m_blockStart + 8;
    // The header is appended in one go and a flush writes the whole buffer, so it is never split
    // between file and buffer. For a block at 1200 the sizes go to 1208: with 1000 bytes in the
    // file that is index 208 of the buffer, and with 5000 it is overwritten in the file.
    if (at >= m_file->size()) {
        std::memcpy(m_buffer.data() + (at - m_file->size()), sizes, 16);
        return m_error.empty();
    }
    return fail(m_file->overwrite(at, {sizes, 16}));
}

std::optional<std::string> mergeGroupBlocks(std::vector<std::unique_ptr<ScratchFile>> files,
                                            std::size_t bufferBytes, GroupSink& sink) {
    std::vector<BlockReader> readers;
    readers.reserve(files.size());
    for (std::unique_ptr<ScratchFile>& file : files) {
        readers.emplace_back(std::move(file), bufferBytes);
    }
    // A priority queue puts its greatest element on top, so the comparison is reversed to bring up
    // the earliest first line.
    const auto later = [&](std::size_t left, std::size_t right) {
        return readers[left].firstLine() > readers[right].firstLine();
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    for (std::size_t i = 0; i < readers.size(); ++i) {
        if (readers[i].nextBlock()) {
            next.push(i);
        } else if (!readers[i].error().empty()) {
            return readers[i].error();
        }
    }
    while (!next.empty()) {
        const std::size_t reader = next.top();
        // The reader leaves the queue before its header changes: the queue orders readers by
        // firstLine(), and changing that in place would break its order.
        next.pop();
        if (!readers[reader].copyBlock(sink)) {
            return readers[reader].error();
        }
        if (readers[reader].nextBlock()) {
            next.push(reader);
        } else if (!readers[reader].error().empty()) {
            return readers[reader].error();
        }
    }
    return std::nullopt;
}

}  // namespace lintwin
