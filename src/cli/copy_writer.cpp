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
    CopyFormatter(const CopyWithoutRepeats& copy, const LoadedText& text) : m_copy(copy) {
        constexpr std::size_t kWord = CopyWithoutRepeats::kLinesPerWord;
        const std::uint64_t lineBytes =
            text.lineCount() == 0 ? 1
                                  : std::max<std::uint64_t>(1, text.linesEnd() / text.lineCount());
        const std::size_t lines = std::clamp<std::size_t>(
            kPieceBytes / static_cast<std::size_t>(lineBytes), kWord, std::size_t{1} << 16);
        m_linesPerPiece = lines / kWord * kWord;
        // One piece even for no lines: a text of a byte order mark alone still has it.
        m_pieceCount =
            std::max<std::size_t>(1, (text.lineCount() + m_linesPerPiece - 1) / m_linesPerPiece);
    }

    std::size_t pieceCount() const override { return m_pieceCount; }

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
};

}  // namespace

void writeCopy(const CopyWithoutRepeats& copy, const LoadedText& text, OutputStream& out,
               std::size_t workers) {
    if (!copy.copiesLines()) {
        copy.writeTo([&](std::string_view piece) { return out.write(piece); });
        return;
    }
    writePieces(CopyFormatter(copy, text), out, workers);
}

}  // namespace lintwin
