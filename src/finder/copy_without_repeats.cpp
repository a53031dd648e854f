#include "finder/copy_without_repeats.h"

#include "finder/byte_order_mark.h"
#include "finder/utf16_decoder.h"

#include <algorithm>
#include <bit>
#include <string>

namespace lintwin {

namespace {

constexpr std::size_t kBitsPerWord = CopyWithoutRepeats::kLinesPerWord;
// Pieces are gathered to about this size, so that a writer is called rarely.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// A kept range this long is passed on as it stands rather than copied into a piece.
constexpr std::size_t kDirectBytes = std::size_t{1} << 16;

// Gathers short ranges into one piece and passes long ones straight on. The piece is the
// copy's, kept from part to part: memory this large freshly taken for each would cost the
// system more to clear and give back than the copying itself.
class PieceWriter {
public:
    PieceWriter(const CopyWithoutRepeats::Writer& write, std::string& piece)
        : m_write(write), m_piece(piece) {
        m_piece.clear();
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
    std::string& m_piece;
};

}  // namespace

CopyWithoutRepeats::CopyWithoutRepeats(const LoadedText& text, const ScanResults& results,
                                       RemovalRule rule)
    : m_text(text), m_removed((text.lineCount() + kBitsPerWord - 1) / kBitsPerWord, 0) {
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        const std::span<const std::uint64_t> lines(
            results.entryLines.data() + results.groupStarts[group],
            end - results.groupStarts[group]);
        if (!rule.adjacentOnly) {
            removeGroup(lines, rule.kept);
            continue;
        }
        // A group's lines ascend, so its runs of consecutive lines are runs of its entries.
        for (std::size_t first = 0; first < lines.size();) {
            std::size_t last = first;
            while (last + 1 < lines.size() && lines[last + 1] == lines[last] + 1) {
                ++last;
            }
            if (last > first) {
                removeGroup(lines.subspan(first, last - first + 1), rule.kept);
            }
            first = last + 1;
        }
    }
    if (text.decodedFromUtf16()) {
        std::uint64_t textAt = 0;
        m_partFileStarts.push_back(kUtf16ByteOrderMarkSize);
        for (std::size_t part = 1; part < partCount(); ++part) {
            const std::uint64_t partStart = text.lineStart(part * kLinesPerPart);
            m_partFileStarts.push_back(m_partFileStarts.back() +
                                       utf16FileBytes(text.bytes(textAt, partStart)));
            textAt = partStart;
        }
    }
}

void CopyWithoutRepeats::removeGroup(std::span<const std::uint64_t> lines, RemovalRule::Kept kept) {
    m_repeatedCount += lines.size();
    switch (kept) {
        case RemovalRule::Kept::First:
            remove(lines.subspan(1));
            break;
        case RemovalRule::Kept::Last:
            remove(lines.first(lines.size() - 1));
            break;
        case RemovalRule::Kept::None:
            remove(lines);
            break;
    }
}

void CopyWithoutRepeats::remove(std::span<const std::uint64_t> lines) {
    for (const std::uint64_t line : lines) {
        m_removed[line / kBitsPerWord] |= std::uint64_t{1} << (line % kBitsPerWord);
    }
    m_removedCount += lines.size();
}

std::size_t CopyWithoutRepeats::partCount() const {
    return std::max<std::size_t>(1, (m_text.lineCount() + kLinesPerPart - 1) / kLinesPerPart);
}

// Calls emit(begin, end) for every run of bytes that stays in lines [firstLine, endLine),
// each on a word's first bit unless past the last line; line 0 starts at the first byte held, a
// byte order mark included, and the last line ends at the end of the lines.
template <typename Emit>
bool CopyWithoutRepeats::forEachKeptRange(std::size_t firstLine, std::size_t endLine,
                                          const Emit& emit) const {
    static_assert(kLinesPerPart % kBitsPerWord == 0);
    const std::size_t lineCount = m_text.lineCount();
    endLine = std::min(lineCount, endLine);
    std::uint64_t kept = firstLine == 0 ? 0 : m_text.lineStart(firstLine);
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

bool CopyWithoutRepeats::writeLines(std::size_t firstLine, std::size_t endLine,
                                    const Writer& write) const {
    return forEachKeptRange(firstLine, endLine, [&](std::uint64_t begin, std::uint64_t end) {
        return write(m_text.bytes(begin, end));
    });
}

bool CopyWithoutRepeats::writeBytes(std::size_t part, const Writer& write) const {
    PieceWriter pieces(write, m_piece);
    return forEachKeptRange(part * kLinesPerPart, (part + 1) * kLinesPerPart,
                            [&](std::uint64_t begin, std::uint64_t end) {
                                return pieces.add(m_text.bytes(begin, end));
                            }) &&
           pieces.flush();
}

bool CopyWithoutRepeats::writeUtf16(std::size_t part, const Writer& write) const {
    // Where the text read so far stands in the file, moved on over each kept range's ends.
    std::uint64_t textAt = part == 0 ? 0 : m_text.lineStart(part * kLinesPerPart);
    std::uint64_t fileAt = m_partFileStarts[part];
    const auto fileOffset = [&](std::uint64_t textOffset) {
        fileAt += utf16FileBytes(m_text.bytes(textAt, textOffset));
        textAt = textOffset;
        return fileAt;
    };
    PieceWriter pieces(write, m_piece);
    if (part == 0 && !pieces.add(m_text.fileBytes(0, kUtf16ByteOrderMarkSize))) {
        return false;
    }
    return forEachKeptRange(part * kLinesPerPart, (part + 1) * kLinesPerPart,
                            [&](std::uint64_t begin, std::uint64_t end) {
                                const std::uint64_t from = fileOffset(begin);
                                return pieces.add(m_text.fileBytes(from, fileOffset(end)));
                            }) &&
           pieces.flush();
}

}  // namespace lintwin
