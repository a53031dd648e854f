#pragma once

#include "cli/output_stream.h"
#include "finder/loaded_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace lintwin {

// About how many bytes a piece of output holds.
inline constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

// How many records of about `bytes` each a piece holds: a piece of long lines holds few,
// one of short lines many.
inline std::size_t recordsPerPiece(std::uint64_t bytes) {
    return std::clamp<std::size_t>(kPieceBytes / std::max<std::size_t>(1, bytes), 16, 1 << 16);
}

inline std::uint64_t meanLineBytes(const LoadedText& text) {
    return text.lineCount() == 0 ? 0 : text.linesEnd() / text.lineCount();
}

// The formatted bytes of one piece; grows only for pieces longer than foreseen. Bytes are
// written through a cursor of the caller's and the size is set once per run, so that
// formatters of neighbouring buffers never write to one cache line.
class PieceBuffer {
public:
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

private:
    void grow(std::size_t more) {
        const std::size_t wanted = std::max({m_size + more, 2 * m_capacity, kPieceBytes + 4096});
        auto grown = std::make_unique_for_overwrite<char[]>(wanted);
        if (m_size > 0) {
            std::memcpy(grown.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(grown);
        m_capacity = wanted;
    }

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

// Output cut into pieces that can be formatted in any order, on any thread.
class PieceSource {
public:
    virtual ~PieceSource() = default;
    virtual std::size_t pieceCount() const = 0;
    // Puts piece `piece` into `buffer`, which it clears first.
    virtual void format(std::size_t piece, PieceBuffer& buffer) const = 0;
};

// Writes every piece of `source` in order. Pieces are formatted on `workers` threads while
// the pieces before them are written, so the cache misses of formatting overlap and so does
// the writing; with one worker, or few pieces, one after another. The first write failure
// stops the rest; it stays in `out`.
void writePieces(const PieceSource& source, OutputStream& out, std::size_t workers);

}  // namespace lintwin
