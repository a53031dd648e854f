#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// Guesses the character encoding of a sample of a text's bytes.
class EncodingDetector {
public:
    virtual ~EncodingDetector() = default;

    // The encoding's name (as the detector spells it, e.g. "WINDOWS-1252"), or an empty text
    // when the detector cannot tell.
    virtual std::string detect(std::string_view sample) const = 0;
};

}  // namespace lintwin
