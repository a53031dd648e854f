#include "cli/copy_writer.h"

#include "cli/piece_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace lintwin {

namespace {

// The copy cut at line boundaries into pieces of about kPieceBytes of the text.
class CopyFormatter final : public PieceSource {
public:
    CopyFormatter(const CopyWithoutRepeats& copy, const LoadedText& text, std::size_t pieceBytes)
        : m_copy(copy) {
        // Whole words of the copy's marks a piece.
        constexpr std::size_t kWord = CopyWithoutRepeats::kLinesPerWord;
        m_linesPerPiece =
            std::max(kWord, recordsPerPiece(meanLineBytes(text), pieceBytes) / kWord * kWord);
        // One piece even for no lines: a text of a byte order mark alone still has it.
        m_pieceCount =
            std::max<std::size_t>(1, (text.lineCount() + m_linesPerPiece - 1) / m_linesPerPiece);
        m_pieceBytes = m_linesPerPiece * meanLineBytes(text);
    }

    std::size_t pieceCount() const override { return m_pieceCount; }
    std::uint64_t pieceBytes() const override { return m_pieceBytes; }

    void format(std::size_t piece, PieceBuffer& buffer) const override {
        buffer.clear();
        const std::size_t firstLine = piece * m_linesPerPiece;
        m_copy.writeLines(firstLine, firstLine + m_linesPerPiece, [&](std::string_view bytes) {
            buffer.append(bytes);
            return true;
        });
    }

private:
    const CopyWithoutRepeats& m_copy;
    std::size_t m_linesPerPiece;
    std::size_t m_pieceCount;
    std::uint64_t m_pieceBytes;
};

}  // namespace

void writeCopy(const CopyWithoutRepeats& copy, const LoadedText& text, OutputStream& out,
               std::size_t workers, PieceMemory* memory) {
    if (!copy.copiesLines()) {
        copy.writeTo([&](std::string_view piece) { return out.write(piece); });
        return;
    }
    writePieces(CopyFormatter(copy, text, PieceMemory::pieceBytes(memory)), out, workers, memory);
}

}  // namespace lintwin
