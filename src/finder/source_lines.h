#pragma once

#include "finder/byte_source.h"
#include "finder/loaded_text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lintwin {

// How reading a source's lines in order ended.
struct SourceLinesEnd {
    std::optional<std::string> inputError = std::nullopt;  // reading the source failed
    bool changed = false;      // the file ended before its size at opening
    bool utf32 = false;        // it starts with a UTF-32 mark and gives no lines
    bool lineTooLong = false;  // a line is longer than `longestLine`
    std::optional<std::uint64_t> tooLongLineBytes = std::nullopt;  // and how long, when known
    bool decodedFromUtf16 = false;
    bool takerStopped = false;  // `take` said no more
};

// Takes the lines that follow line `firstLine` (0-based), in one piece of memory; the views
// stay valid until the next call. False stops the reading.
using TakeLines = std::function<bool(std::uint64_t firstLine, std::span<const std::string_view>)>;

// Reads every line of `source` in order from its start, split as the loader splits them,
// holding no more of a line than `longestLine`: a longer one ends the reading, once it has
// been measured to its end where that does not mean waiting on a stream.
SourceLinesEnd readSourceLines(ByteSource& source, RecordEnd recordEnd, std::uint64_t longestLine,
                               const TakeLines& take);

}  // namespace lintwin
