/*
 * Makes a file name fit to show by walking it one UTF-8 sequence at a time and judging each code
 * point. A name with bytes that are not UTF-8, or with characters that act on the screen, is
 * written in the $'...' form by both public name functions. They differ on the rest: quotedName()
 * also makes the name one shell word, while shownName() leaves it alone. The usage text is joined
 * from its parts and does no quoting.
 */
#include "commands/terminal_messages.h"

#include <cstdint>
#include <optional>

namespace lintwin {

namespace {

// A code point and the bytes it took, 1 to 4. The length is never 0, so loops that advance by it
// come to an end.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

// The UTF-8 sequence at the start of `bytes`, if it is a valid one.
std::optional<CodePoint> decodeFirst(std::string_view bytes) {
    const auto byte = [&bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // Reads the first byte unchecked, so `bytes` must not be empty; the callers' loops stop at the
    // end of the name.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return CodePoint{lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII. They end
    // in the refusal below, as do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // The smallest value each length may encode, indexed by length. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < shortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return CodePoint{value, length};
}

// Controls, and the marks that reorder or break what follows them on the screen.
bool showsAsItIs(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0x061C && c != 0x200E &&
           c != 0x200F && !(c >= 0x2028 && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069) &&
           c != 0xFEFF;
}

bool needsNoQuote(char32_t c) {
    // Accepts marks that showsAsItIs() rejects, so quotedName() must rule those out before it asks
    // isPlain().
    if (c >= 0x80) {
        return true;
    }
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alphanumeric || std::u32string_view(U"-_./+,:@%=").find(c) != std::u32string_view::npos;
}

void appendEscape(std::string& text, std::uint8_t byte) {
    // Pairs of a raw byte and its escape letter. The literal is split before the last "e", which
    // would otherwise be read as another hex digit of \x1b.
    constexpr std::string_view kNamed =
        "\aa\bb\tt\nn\vv\ff\rr\x1b"
        "e";
    for (std::size_t i = 0; i < kNamed.size(); i += 2) {
        if (static_cast<std::uint8_t>(kNamed[i]) == byte) {
            text += '\\';
            text += kNamed[i + 1];
            return;
        }
    }
    constexpr std::string_view kHex = "0123456789abcdef";
    // Always two digits, so a hex character that follows in the name is not drawn into the escape:
    // byte 1 before "a" gives \x01a.
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
}

// Whether some of `name` is not UTF-8, or would act on the screen.
bool holdsUnshowable(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> c = decodeFirst(name.substr(at));
        if (!c || !showsAsItIs(c->value)) {
            return true;
        }
        at += c->length;
    }
    return false;
}

// Whether a shell takes `name` as one word as it is.
bool isPlain(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> c = decodeFirst(name.substr(at));
        if (!c || !needsNoQuote(c->value)) {
            return false;
        }
        at += c->length;
    }
    // An empty name is not plain, so quotedName() shows it as two single quotes.
    return !name.empty();
}

// $'...': what shows as it is stays, quotes and backslashes get a backslash, and every
// other byte its escape.
std::string escapedName(std::string_view name) {
    std::string text = "$'";
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> c = decodeFirst(name.substr(at));
        // A byte that starts no valid sequence is escaped alone, and decoding resumes at the next
        // byte.
        const std::size_t length = c ? c->length : 1;
        if (c && (c->value == '\'' || c->value == '\\')) {
            text += '\\';
            text += static_cast<char>(c->value);
        } else if (c && showsAsItIs(c->value)) {
            text += name.substr(at, length);
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                appendEscape(text, static_cast<std::uint8_t>(name[at + i]));
            }
        }
        at += length;
    }
    return text + "'";
}

}  // namespace

std::string quotedName(std::string_view name) {
    // A shell's single quotes cannot hold a single quote, so such a name takes the escaped form
    // too: it's becomes $'it\'s'.
    if (holdsUnshowable(name) || name.find('\'') != std::string_view::npos) {
        return escapedName(name);
    }
    if (isPlain(name)) {
        return std::string(name);
    }
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '\'';
    quoted += name;
    quoted += '\'';
    return quoted;
}

std::string shownName(std::string_view name) {
    // A single quote alone changes nothing here, unlike in quotedName().
    return holdsUnshowable(name) ? escapedName(name) : std::string(name);
}

std::string wrongUsage(std::string_view program, std::string_view synopsis,
                       std::string_view problem) {
    std::string text(program);
    text += ": ";
    text += problem;
    text += "\nUsage: ";
    text += program;
    text += ' ';
    text += synopsis;
    text += "\nTry '";
    text += program;
    text += " --help' for more information.\n";
    return text;
}

}  // namespace lintwin
