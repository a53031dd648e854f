#pragma once

#include "finder/line_splitter.h"
#include "finder/loaded_text.h"
#include "finder/utf16_decoder.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// The lines of a text that arrives in pieces, split by the line rule of BasicLineSplitter,
// holding only the bytes from the start of the line not yet ended. A text that starts with a
// UTF-16 byte order mark is decoded to UTF-8; one that starts with a UTF-32 one gives no lines.
// A line growing past `longestLine` is not held further: the splitter says so and takes no
// more, so a text with no line break holds no more memory than that.
template <typename Search>
class BasicLinesInPieces {
public:
    explicit BasicLinesInPieces(RecordEnd recordEnd,
                                std::size_t longestLine = std::numeric_limits<std::size_t>::max())
        : m_recordEnd(recordEnd), m_longestLine(longestLine), m_splitter(recordEnd) {}

    bool lineTooLong() const { return m_lineTooLong; }
    // How long the line that grew too long turned out to be, in the bytes of the text split,
    // once the bytes fed since have reached its end: a line too long is then counted to its
    // end, and no more lines are given.
    std::optional<std::uint64_t> tooLongLineBytes() const { return m_tooLongLineBytes; }
    // The text starts with a UTF-32 byte order mark: it gives no lines and takes no more.
    bool utf32() const { return m_utf32; }
    // The text started with a UTF-16 byte order mark and its lines are decoded.
    bool decodedFromUtf16() const { return m_decoder.has_value(); }

    // Adds the next bytes and appends the lines they complete to `lines`; the views stay
    // valid until the next call.
    void feed(std::span<const char> bytes, std::vector<std::string_view>& lines);
    // Ends the text: what is left is the last line.
    void finish(std::vector<std::string_view>& lines);

private:
    void split(bool atEnd, std::vector<std::string_view>& lines);
    void checkStart(bool atEnd);
    void dropConsumed();
    void makeRoomFor(std::size_t bytes);
    void measureTooLongLine(std::span<const char> bytes);

    RecordEnd m_recordEnd;
    std::size_t m_longestLine;
    BasicLineSplitter<Search> m_splitter;
    bool m_lineTooLong = false;
    std::uint64_t m_tooLongSoFar = 0;  // of the line too long, counted so far
    std::optional<std::uint64_t> m_tooLongLineBytes;
    bool m_utf32 = false;
    std::string m_text;  // from the start of the line being split
    LineStartTable m_starts;
    std::optional<Utf16Decoder> m_decoder;
};

using LinesInPieces = BasicLinesInPieces<FastestByteSearch>;

extern template class BasicLinesInPieces<ScalarByteSearch>;
#if defined(__SSE2__)
extern template class BasicLinesInPieces<Sse2ByteSearch>;
#endif

}  // namespace lintwin
