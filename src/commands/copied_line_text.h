#pragma once

#include <cstdint>
#include <string_view>

namespace lintwin {

// How a line's bytes read in a text the window copies: UTF-8, decoded in the encoding the
// lines are shown in.
class CopiedLineText {
public:
    struct Size {
        std::uint64_t utf8Bytes = 0;
        std::uint64_t utf16Units = 0;  // the same text held as characters
        // What converting the line takes while it is converted; 0 for bytes copied as they are.
        std::uint64_t conversionBytes = 0;
    };

    virtual ~CopiedLineText() = default;

    // Whether the line's bytes are its text as they stand.
    virtual bool keepsBytes(std::string_view line) const = 0;
    virtual Size measure(std::string_view line) const = 0;
    // Writes the line's text at `out`, which has room for measure(line).utf8Bytes bytes;
    // returns where it ends.
    virtual char* write(std::string_view line, char* out) const = 0;
};

}  // namespace lintwin
