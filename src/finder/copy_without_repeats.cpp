/*
 * Writes a text back out minus the lines marked in a bitmap. The constructor sets the bits from
 * the scan's groups, and writing only reads them. Each part turns its stretch of the bitmap into
 * byte ranges to keep, which go through a PieceWriter to the caller's writer, either as they are
 * or encoded as UTF-16. Every part has its own PieceWriter and flushes it before succeeding, so
 * nothing carries over between parts and their order is up to the caller.
 */
#include "copy_without_repeats.h"

#include "utf16_encoder.h"

#include <algorithm>
#include <bit>
#include <string>

namespace lintwin {

namespace {

constexpr std::size_t kBitsPerWord = 64;
// Pieces are gathered to about this size, so that a writer is called rarely.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// A kept range this long is passed on as it stands rather than copied into a piece.
constexpr std::size_t kDirectBytes = std::size_t{1} << 16;

// Gathers short ranges into one piece and passes long ones straight on.
class PieceWriter {
public:
    explicit PieceWriter(const CopyWithoutRepeats::Writer& write) : m_write(write) {
        m_piece.reserve(kPieceBytes);
    }

    bool add(std::string_view bytes) {
        if (bytes.size() >= kDirectBytes) {
            // What was gathered goes out first, or this range would overtake earlier bytes.
            return flush() && m_write(bytes);
        }
        m_piece += bytes;
        return m_piece.size() < kPieceBytes || flush();
    }

    // Appending here bypasses the size check in add(), so the caller has to flush a full piece
    // itself.
    std::string& piece() { return m_piece; }

    bool flush() {
        if (m_piece.empty()) {
            return true;
        }
        const bool written = m_write(m_piece);
        // Cleared even when the writer refused the piece: a failure is reported once and the bytes
        // are not offered again.
        m_piece.clear();
        return written;
    }

private:
    const CopyWithoutRepeats::Writer& m_write;
    std::string m_piece;
};

}  // namespace

CopyWithoutRepeats::CopyWithoutRepeats(const LoadedText& text, const ScanResults& results)
    : m_text(text), m_removed((text.lineCount() + kBitsPerWord - 1) / kBitsPerWord, 0) {
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        // Starting one past the group's first entry keeps the first occurrence. With group starts
        // 0 and 3 and five entries, the lines of entries 1, 2 and 4 are marked.
        for (std::size_t entry = results.groupStarts[group] + 1; entry < end; ++entry) {
            const std::uint64_t line = results.entryLines[entry];
            m_removed[line / kBitsPerWord] |= std::uint64_t{1} << (line % kBitsPerWord);
        }
        m_removedCount += end - results.groupStarts[group] - 1;
    }
}

std::size_t CopyWithoutRepeats::partCount() const {
    return std::max<std::size_t>(1, (m_text.lineCount() + kLinesPerPart - 1) / kLinesPerPart);
}

// Calls emit(begin, end) for every run of bytes that stays in the part's lines; the first
// part starts at the first byte held, a byte order mark included, and the last ends at the
// end of the last line.
template <typename Emit>
bool CopyWithoutRepeats::forEachKeptRange(std::size_t part, const Emit& emit) const {
    // Parts begin on a word boundary, so walking whole words never meets a bit of another part's
    // line.
    static_assert(kLinesPerPart % kBitsPerWord == 0);
    const std::size_t lineCount = m_text.lineCount();
    const std::size_t firstLine = part * kLinesPerPart;
    const std::size_t endLine = std::min(lineCount, firstLine + kLinesPerPart);
    std::uint64_t kept = part == 0 ? 0 : m_text.lineStart(firstLine);
    const std::uint64_t end = endLine == lineCount ? m_text.linesEnd() : m_text.lineStart(endLine);
    const std::size_t endWord = (endLine + kBitsPerWord - 1) / kBitsPerWord;
    for (std::size_t word = firstLine / kBitsPerWord; word < endWord; ++word) {
        for (std::uint64_t bits = m_removed[word]; bits != 0; bits &= bits - 1) {
            const std::size_t line =
                word * kBitsPerWord + static_cast<std::size_t>(std::countr_zero(bits));
            if (m_text.lineStart(line) > kept && !emit(kept, m_text.lineStart(line))) {
                return false;
            }
            kept = m_text.lineStart(line + 1);
        }
    }
    return end <= kept || emit(kept, end);
}

bool CopyWithoutRepeats::writeTo(const Writer& write) const {
    for (std::size_t part = 0; part < partCount(); ++part) {
        if (!writePart(part, write)) {
            return false;
        }
    }
    return true;
}

bool CopyWithoutRepeats::writePart(std::size_t part, const Writer& write) const {
    return m_text.decodedFromUtf16() ? writeUtf16(part, write) : writeBytes(part, write);
}

bool CopyWithoutRepeats::writeBytes(std::size_t part, const Writer& write) const {
    PieceWriter pieces(write);
    return forEachKeptRange(part,
                            [&](std::uint64_t begin, std::uint64_t end) {
                                return pieces.add(m_text.bytes(begin, end));
                            }) &&
           pieces.flush();
}

bool CopyWithoutRepeats::writeUtf16(std::size_t part, const Writer& write) const {
    const auto order = m_text.fileEncoding() == FileEncoding::Utf16BigEndian
                           ? Utf16Decoder::ByteOrder::BigEndian
                           : Utf16Decoder::ByteOrder::LittleEndian;
    PieceWriter pieces(write);
    if (part == 0) {
        // U+FEFF in UTF-8, which comes out as FF FE or FE FF depending on the byte order.
        appendUtf16("\xEF\xBB\xBF", order, pieces.piece());
    }
    return forEachKeptRange(
               part,
               [&](std::uint64_t begin, std::uint64_t end) {
                   std::string_view rest = m_text.bytes(begin, end);
                   while (!rest.empty()) {
                       // A long range is encoded in parts, each cut before a character's first
                       // byte.
                       std::size_t take = std::min(rest.size(), kPieceBytes);
                       // Steps back while the byte after the cut continues a character; stopping
                       // at 1 ensures the loop always advances.
                       while (take < rest.size() && take > 1 && (rest[take] & 0xC0) == 0x80) {
                           --take;
                       }
                       appendUtf16(rest.substr(0, take), order, pieces.piece());
                       rest.remove_prefix(take);
                       // ASCII doubles in size here, so a piece may grow well past kPieceBytes
                       // before it is flushed.
                       if (pieces.piece().size() >= kPieceBytes && !pieces.flush()) {
                           return false;
                       }
                   }
                   return true;
               }) &&
           pieces.flush();
}

}  // namespace lintwin
