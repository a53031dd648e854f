#pragma once

#include "commands/window_platform.h"

#include <cstdint>
#include <memory>

class QByteArray;
class QString;

namespace lintwin {

// Replaces the clipboard's contents with `text` as plain text.
void putTextOnClipboard(const QString& text);

// The same for text that is valid UTF-8 already: what is pasted is the same as for
// putTextOnClipboard(QString::fromUtf8(utf8)), without decoding a long line at once.
void putUtf8TextOnClipboard(const QByteArray& utf8);

// Room for `size` bytes of UTF-8 that put() hands to the clipboard as they are, with no copy;
// nothing when the memory cannot be had.
std::unique_ptr<ClipboardText> beginUtf8ClipboardText(std::uint64_t size);

}  // namespace lintwin
