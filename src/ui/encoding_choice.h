#pragma once

#include "finder/loaded_text.h"

#include <string>
#include <string_view>

namespace lintwin {

class EncodingDetector;

// How a text's bytes are turned into characters for showing them.
enum class EncodingBasis {
    Ascii,     // the sample is plain ASCII, read as UTF-8 until other bytes turn up
    Utf8,      // valid UTF-8, or nearly so
    Utf16,     // UTF-16 in the file, held as UTF-8
    Detected,  // the detector named an encoding
    Locale,    // nothing better known: the locale's encoding
    Chosen,    // the user chose how the text is shown
};

struct EncodingChoice {
    EncodingBasis basis = EncodingBasis::Ascii;
    std::string name;  // the encoding, for EncodingBasis::Detected and Chosen
};

// A few kilobytes from each of a few places spread over the text's lines, the first at its
// start: enough to tell an encoding, and the same small cost on a text of any size.
std::string textSample(const LoadedText& text);

// True when `sample` is as long as textSample() ever makes it.
bool isFullSample(std::string_view sample);

// UTF-8 when the sample is mostly valid UTF-8; otherwise what the detector names.
EncodingChoice chooseEncoding(std::string_view sample, const EncodingDetector& detector);

}  // namespace lintwin
