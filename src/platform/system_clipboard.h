#pragma once

class QString;

namespace lintwin {

// Replaces the clipboard's contents with `text` as plain text.
void putTextOnClipboard(const QString& text);

}  // namespace lintwin
