#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintwin {

// Unicode full case folding of UTF-8 (so that É and é, or ß and SS, fold together), for
// comparing lines. Bytes that are not UTF-8 are kept as they are, so they compare as bytes.
// Text of any length folds a bounded piece at a time.
class CaseFolder {
public:
    // Appends `text`, folded, to `out`.
    void appendFolded(std::string_view text, std::string& out);

    // The first place at or after `at` where `text` can be cut so that the two sides fold
    // to what the whole folds to: never inside a character, nor inside a run of bytes that
    // are not UTF-8 and are read as one. At most three bytes after `at`.
    static std::size_t cutAfter(std::string_view text, std::size_t at);

    // The longest piece folded at once, in bytes.
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

private:
    void foldPiece(std::string_view piece, std::string& out);
    void foldRun(std::string_view valid, std::string& out);

    std::u16string m_units;  // reused between pieces
    std::u16string m_folded;
};

}  // namespace lintwin
