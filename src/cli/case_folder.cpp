#include "case_folder.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace lintwin {

namespace {

// ICU counts in 32 bits; a longer line is folded in windows cut before a lead byte.
constexpr std::size_t kWindow = std::size_t{1} << 30;

// Folds ASCII text as ICU would, straight into `out`; false, leaving `out` as it was, for
// any other text.
bool appendFoldedAscii(std::string_view text, std::string& out) {
    const std::size_t before = out.size();
    out.resize(before + text.size());
    char* const folded = out.data() + before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            out.resize(before);
            return false;
        }
        folded[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return true;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

void CaseFolder::appendFolded(std::string_view text, std::string& out) {
    if (appendFoldedAscii(text, out)) {
        return;  // most lines, and far quicker than asking ICU
    }
    while (text.size() > kWindow) {
        std::size_t cut = kWindow;
        while (cut > kWindow - 4 && isContinuationByte(text[cut])) {
            --cut;
        }
        appendFolded(text.substr(0, cut), out);
        text.remove_prefix(cut);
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
