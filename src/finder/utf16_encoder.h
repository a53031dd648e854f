#pragma once

#include "utf16_decoder.h"

#include <string>
#include <string_view>

namespace lintwin {

// Appends UTF-8 `text` to `out` as UTF-16 in `order`, without a byte order mark. A surrogate
// in its three-byte form, as the decoder writes one found alone, goes back as that unit; any
// other byte that does not belong to well-formed UTF-8 becomes U+FFFD.
void appendUtf16(std::string_view text, Utf16Decoder::ByteOrder order, std::string& out);

}  // namespace lintwin
