#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin::testing {

// Lines of a few dozen bytes, about a third of them repeated, spread over the text; every
// seventh text in mixed case.
inline std::string mixedLines(std::size_t count, std::string_view ending = "\n") {
    std::string text;
    std::uint64_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t pick = state >> 33;
        const std::uint64_t value = pick % 3 == 0 ? pick % (count / 8) : count + i;
        text += "line " + std::to_string(value) + (value % 7 == 0 ? " Mixed Case" : "");
        text += ending;
    }
    return text;
}

inline std::string repeatedLine(std::string_view line, std::size_t times,
                                std::string_view ending = "\n") {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += line;
        text += ending;
    }
    return text;
}

// mixedLines() in UTF-16 LE after its byte order mark, CR LF ended, each line starting with
// one of three lone surrogates or a pair, and the text ending in half a unit.
inline std::string utf16WithLoneSurrogates(std::size_t count) {
    const std::string starts[] = {std::string("\0\xD8", 2), std::string("\x01\xD8", 2),
                                  std::string("\x02\xDC", 2), std::string("\x3D\xD8\0\xDE", 4)};
    std::string text = "\xFF\xFE" + starts[0];
    int line = 0;
    for (const char byte : mixedLines(count, "\r\n")) {
        text += byte;
        text += '\0';
        if (byte == '\n') {
            text += starts[++line % 4];
        }
    }
    text += '\x41';
    return text;
}

// mixedLines() as records ended by NUL.
inline std::string nulRecords(std::size_t count) {
    std::string text = mixedLines(count);
    for (char& byte : text) {
        byte = byte == '\n' ? '\0' : byte;
    }
    return text;
}

}  // namespace lintwin::testing
