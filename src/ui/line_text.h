#pragma once

#include "source_decoding.h"

#include <QString>

#include <string_view>

namespace lintwin {

// Bytes of the loaded text as the window shows and copies them, in the encoding chosen for
// the text; invalid bytes become replacement characters.
inline QString lineText(const SourceDecoding& decoding, std::string_view bytes) {
    return decoding.decode(bytes);
}

}  // namespace lintwin
