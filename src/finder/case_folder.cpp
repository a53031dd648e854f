#include "finder/case_folder.h"

#include "finder/ascii_fold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lintwin {

namespace {

// Folds ASCII text as ICU would, straight into `out`; false, leaving `out` as it was, for
// any other text. Eight bytes at a time: most lines are ASCII, and most keys are made here.
bool appendFoldedAscii(std::string_view text, std::string& out) {
    const std::size_t before = out.size();
    out.append(text);
    char* const folded = out.data() + before;
    const auto foldWord = [&](std::size_t at) {
        std::uint64_t word = ascii_fold::read64(folded + at);
        if ((word & ascii_fold::kHighBits) != 0) {
            return false;
        }
        word = ascii_fold::foldWord(word);
        std::memcpy(folded + at, &word, 8);
        return true;
    };
    if (text.size() >= 8) {
        // The last word may overlap the one before it: folding twice changes nothing.
        for (std::size_t at = 0;; at = std::min(at + 8, text.size() - 8)) {
            if (!foldWord(at)) {
                out.resize(before);
                return false;
            }
            if (at == text.size() - 8) {
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = folded[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            out.resize(before);
            return false;
        }
        folded[i] = ascii_fold::foldByte(c);
    }
    return true;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t CaseFolder::cutAfter(std::string_view text, std::size_t at) {
    // A character, or an ill-formed run read as one, is a lead byte and at most three
    // continuation bytes: a cut before any other byte, or after three continuation bytes,
    // falls between two of them.
    std::size_t cut = std::min(at, text.size());
    while (cut < text.size() && isContinuationByte(text[cut]) &&
           !(cut >= 3 && isContinuationByte(text[cut - 1]) && isContinuationByte(text[cut - 2]) &&
             isContinuationByte(text[cut - 3]))) {
        ++cut;
    }
    return cut;
}

void CaseFolder::appendFolded(std::string_view text, std::string& out) {
    // ICU counts in 32 bits and its buffers are three times the text: pieces keep both small.
    while (text.size() > kPieceBytes) {
        const std::size_t cut = cutAfter(text, kPieceBytes);
        foldPiece(text.substr(0, cut), out);
        text.remove_prefix(cut);
    }
    foldPiece(text, out);
}

void CaseFolder::foldPiece(std::string_view text, std::string& out) {
    if (appendFoldedAscii(text, out)) {
        return;  // most lines, and far quicker than asking ICU
    }
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t runStart = 0;
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 code = 0;
        U8_NEXT(bytes, i, length, code);
        if (code < 0) {
            foldRun(text.substr(runStart, start - runStart), out);
            out.append(text.substr(start, i - start));  // not UTF-8: kept as it is
            runStart = i;
        }
    }
    foldRun(text.substr(runStart), out);
}

void CaseFolder::foldRun(std::string_view valid, std::string& out) {
    if (valid.empty()) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    m_units.resize(valid.size());
    std::int32_t unitCount = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(m_units.data()),
                  static_cast<std::int32_t>(m_units.size()), &unitCount, valid.data(),
                  static_cast<std::int32_t>(valid.size()), &status);
    // Full folding can lengthen the text, three units at most for one.
    m_folded.resize(static_cast<std::size_t>(unitCount) * 3);
    const std::int32_t foldedCount = u_strFoldCase(
        reinterpret_cast<UChar*>(m_folded.data()), static_cast<std::int32_t>(m_folded.size()),
        reinterpret_cast<const UChar*>(m_units.data()), unitCount, U_FOLD_CASE_DEFAULT, &status);
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(foldedCount) * 3);
    std::int32_t written = 0;
    u_strToUTF8(out.data() + before, static_cast<std::int32_t>(out.size() - before), &written,
                reinterpret_cast<const UChar*>(m_folded.data()), foldedCount, &status);
    if (U_FAILURE(status)) {
        out.resize(before);
        out.append(valid);  // cannot happen for valid UTF-8; compare it unfolded
        return;
    }
    out.resize(before + static_cast<std::size_t>(written));
}

}  // namespace lintwin
