#pragma once

#include "commands/copied_line_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace lintwin::testing {

// Reads ASCII as it is and every other byte as Latin-1, as a decoder would: two bytes of
// UTF-8 and one unit each. Its conversions say they take eight bytes a byte, and seven more.
class Latin1Lines final : public CopiedLineText {
public:
    bool keepsBytes(std::string_view line) const override {
        return std::none_of(line.begin(), line.end(), [](char c) { return c & 0x80; });
    }
    Size measure(std::string_view line) const override {
        if (keepsBytes(line)) {
            return {line.size(), line.size(), 0};
        }
        return {convert(line).size(), line.size(), 8 * line.size() + 7};
    }
    char* write(std::string_view line, char* out) const override {
        const std::string text = keepsBytes(line) ? std::string(line) : convert(line);
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

    static std::string convert(std::string_view line) {
        std::string text;
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                text += c;
            } else {
                text += static_cast<char>(0xC0 | byte >> 6);
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return text;
    }
};

}  // namespace lintwin::testing
