/*
 * Walks the UTF-8 text once, sending ASCII bytes straight to UnitWriter and everything else
 * through readCodePoint. Code points from 0x10000 up are split into a surrogate pair. UnitWriter
 * alone knows the byte order and appends two bytes for each unit.
 */
#include "utf16_encoder.h"

#include <cstddef>
#include <cstdint>

namespace lintwin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char byteAt(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

bool isContinuation(std::string_view text, std::size_t index) {
    return index < text.size() && (byteAt(text, index) & 0xC0) == 0x80;
}

// Reads the code point at `index` and moves past it; a malformed sequence gives U+FFFD and
// moves one byte on, so that the next byte starts afresh.
char32_t readCodePoint(std::string_view text, std::size_t& index) {
    const unsigned char lead = byteAt(text, index);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    // C0 and C1 could only start overlong forms, so they fall to the last branch, as do stray
    // continuation bytes and anything above F4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        lowest = 0x10000;
    } else {
        ++index;
        return kReplacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(text, index + i)) {
            // Only the lead is skipped: E2 82 41 gives U+FFFD for E2, another for 82, and then a
            // plain A.
            ++index;
            return kReplacement;
        }
        code = (code << 6) | (byteAt(text, index + i) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 (0, below 0x800), and values past the end, such as
    // F4 90 80 80 (0x110000). Surrogates pass, which lets a lone one return as its unit.
    if (code < lowest || code > 0x10FFFF) {
        ++index;
        return kReplacement;
    }
    index += length;
    return code;
}

class UnitWriter {
public:
    UnitWriter(Utf16Decoder::ByteOrder order, std::string& out)
        : m_bigEndian(order == Utf16Decoder::ByteOrder::BigEndian), m_out(out) {}

    void put(char16_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        m_out += m_bigEndian ? high : low;
        m_out += m_bigEndian ? low : high;
    }

private:
    bool m_bigEndian;
    std::string& m_out;
};

}  // namespace

void appendUtf16(std::string_view text, Utf16Decoder::ByteOrder order, std::string& out) {
    // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields
    // two.
    out.reserve(out.size() + 2 * text.size());
    UnitWriter units(order, out);
    std::size_t index = 0;
    while (index < text.size()) {
        if (byteAt(text, index) < 0x80) {
            units.put(byteAt(text, index++));
            continue;
        }
        const char32_t code = readCodePoint(text, index);
        if (code < 0x10000) {
            units.put(static_cast<char16_t>(code));
        } else {
            // For 0x1F600 the rest is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            units.put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
}

}  // namespace lintwin
