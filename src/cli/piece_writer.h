#pragma once

#include "cli/output_stream.h"
#include "cli/piece_memory.h"
#include "finder/loaded_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace lintwin {

// How many records of about `bytes` each a piece of `pieceBytes` holds: a piece of long lines
// holds few, down to one, one of short lines many.
inline std::size_t recordsPerPiece(std::uint64_t bytes, std::size_t pieceBytes = kPieceBytes) {
    return std::clamp<std::size_t>(pieceBytes / std::max<std::size_t>(1, bytes), 1, 1 << 16);
}

inline std::uint64_t meanLineBytes(const LoadedText& text) {
    return text.lineCount() == 0 ? 0 : text.linesEnd() / text.lineCount();
}

// The formatted bytes of one piece; grows only for pieces longer than foreseen. Bytes are
// written through a cursor of the caller's and the size is set once per run, so that
// formatters of neighbouring buffers never write to one cache line.
class PieceBuffer {
public:
    PieceBuffer() = default;
    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;
    ~PieceBuffer() {
        if (m_memory != nullptr) {
            m_memory->give(m_capacity + m_recordRoom);
        }
    }

    // Counts what the buffer takes from now on in `memory`, before it has taken anything.
    void countIn(PieceMemory* memory) { m_memory = memory; }

    void clear() { m_size = 0; }
    std::string_view bytes() const { return {m_bytes.get(), m_size}; }

    // Where the next `more` bytes go; they count once given to commit().
    char* reserve(std::size_t more) {
        if (m_capacity - m_size < more) {
            grow(more);
        }
        return m_bytes.get() + m_size;
    }
    void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_bytes.get()); }

    void append(std::string_view more) {
        char* const out = reserve(more.size());
        if (!more.empty()) {
            std::memcpy(out, more.data(), more.size());
        }
        m_size += more.size();
    }

    // A string beside the piece for one record made elsewhere, cleared, with room for
    // `room` bytes counted as the piece's.
    std::string& record(std::size_t room) {
        if (room > m_record.capacity()) {
            // A string grows to at least twice its room, the old held while it moves.
            const std::size_t counted = std::max(room, 2 * m_record.capacity());
            take(counted);
            try {
                m_record.reserve(counted);
            } catch (...) {
                give(counted);
                throw;
            }
            give(m_recordRoom);
            m_recordRoom = counted;
        }
        m_record.clear();
        return m_record;
    }

private:
    // Doubling while that is less than another piece, then by half again, so that a piece of
    // many records is copied a few times over in all, not once for every piece's worth added;
    // a record longer than that takes its room once.
    void grow(std::size_t more) {
        const std::size_t needed = m_size + more;
        const std::size_t wanted = std::max(
            {needed, std::min(2 * m_capacity, needed + std::max(kPieceBytes, m_capacity / 2)),
             PieceMemory::pieceBytes(m_memory) + kPieceSlack});
        if (m_size == 0) {
            // Nothing to copy: the old bytes go first.
            m_bytes.reset();
            give(m_capacity);
            m_capacity = 0;
        }
        take(wanted);  // beside the old bytes, while they are copied
        std::unique_ptr<char[]> grown;
        try {
            grown = std::make_unique_for_overwrite<char[]>(wanted);
        } catch (...) {
            give(wanted);
            throw;
        }
        if (m_size > 0) {
            std::memcpy(grown.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(grown);
        give(m_capacity);
        m_capacity = wanted;
    }

    void take(std::size_t bytes) {
        if (m_memory != nullptr) {
            m_memory->take(bytes);
        }
    }
    void give(std::size_t bytes) {
        if (m_memory != nullptr) {
            m_memory->give(bytes);
        }
    }

    PieceMemory* m_memory = nullptr;
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::string m_record;
    std::size_t m_recordRoom = 0;  // counted for m_record
};

// Output cut into pieces that can be formatted in any order, on any thread.
class PieceSource {
public:
    virtual ~PieceSource() = default;
    virtual std::size_t pieceCount() const = 0;
    // About how many bytes a piece takes, so that no more pieces are formatted at once than
    // their memory holds.
    virtual std::uint64_t pieceBytes() const { return kPieceBytes; }
    // Puts piece `piece` into `buffer`, which it clears first.
    virtual void format(std::size_t piece, PieceBuffer& buffer) const = 0;
};

// Writes every piece of `source` in order. Pieces are formatted on `workers` threads while
// the pieces before them are written, so the cache misses of formatting overlap and so does
// the writing; with one worker, or few pieces, one after another. Their buffers are counted
// in `memory`, when given: no more workers format at once than it holds, and once pieces do
// not fit beside each other the rest go one after another, so that only a piece too large
// alone throws NotEnoughMemory. The first write failure stops the rest; it stays in `out`.
void writePieces(const PieceSource& source, OutputStream& out, std::size_t workers,
                 PieceMemory* memory = nullptr);

}  // namespace lintwin
