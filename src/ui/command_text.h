#pragma once

#include <QString>

#include <string_view>

namespace lintwin {

// A text of the commands' (UTF-8, not ended by a NUL) as the window shows it.
inline QString commandText(std::string_view chars) {
    return QString::fromUtf8(chars.data(), static_cast<qsizetype>(chars.size()));
}

}  // namespace lintwin
