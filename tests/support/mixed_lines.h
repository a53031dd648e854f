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

}  // namespace lintwin::testing
