#pragma once

#include "loaded_text.h"

#include <QString>

#include <string_view>

namespace lintwin {

// Bytes of a loaded text as the window shows and copies them: decoded from the locale's
// encoding, with invalid bytes as replacement characters; a text that was UTF-16 in the
// file is held as UTF-8 whatever the locale.
inline QString lineText(const LoadedText& text, std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    return text.decodedFromUtf16() ? QString::fromUtf8(bytes.data(), size)
                                   : QString::fromLocal8Bit(bytes.data(), size);
}

}  // namespace lintwin
