#pragma once

#include <QString>

namespace lintwin {

// The tip of a row too wide for its list: the start of what the row shows, up to
// kRowTipCharacters, as rich text so that the tip wraps it rather than running off the screen.
inline constexpr qsizetype kRowTipCharacters = 2000;

QString rowTip(const QString& shown);

}  // namespace lintwin
