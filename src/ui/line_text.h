#pragma once

#include "ui/source_decoding.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace lintwin {

// Bytes of the loaded text as the window shows and copies them, in the encoding chosen for
// the text; invalid bytes become replacement characters.
inline QString lineText(const SourceDecoding& decoding, std::string_view bytes) {
    return decoding.decode(bytes);
}

// A row shows no more of a line than this: laying out, painting and reading out a line of
// many megabytes would hold the window up for seconds, and show nothing useful.
inline constexpr std::size_t kShownLineBytes = 4000;

// What a row shows of `line`: all of it, or its first kShownLineBytes (less the start of a
// character they would split) and an ellipsis. Copying takes the whole line instead.
QString shownLineText(const SourceDecoding& decoding, std::string_view line);

}  // namespace lintwin
