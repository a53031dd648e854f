#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// Guesses the character encoding of a sample of a text's bytes.
class EncodingDetector {
public:
    virtual ~EncodingDetector() = default;

    // The encoding's name (as the detector spells it, e.g. "WINDOWS-1252"), or an empty text
    // when the detector cannot tell.
    virtual std::string detect(std::string_view sample) const = 0;

    // The encodings detect() may name, for a person who would choose one; the most used first.
    virtual std::vector<std::string> knownEncodings() const { return {}; }
};

}  // namespace lintwin
