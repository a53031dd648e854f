#include "ui/line_text.h"

namespace lintwin {

namespace {

bool isUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

QString shownLineText(const SourceDecoding& decoding, std::string_view line) {
    if (line.size() <= kShownLineBytes) {
        return lineText(decoding, line);
    }
    // A UTF-8 character has at most three bytes after its first; in other encodings this
    // leaves out at most three more characters of a line that is cut anyway.
    std::size_t end = kShownLineBytes;
    for (int i = 0; i < 3 && isUtf8Continuation(line[end]); ++i) {
        --end;
    }
    return lineText(decoding, line.substr(0, end)) + QChar(u'\u2026');
}

}  // namespace lintwin
