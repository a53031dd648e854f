#pragma once

#include "finder/line_break_search.h"
#include "finder/loaded_text.h"

#include <cstdint>
#include <string_view>

namespace lintwin {

// The line rule, for a text whose bytes arrive in pieces. A line ends at LF, CR or CR LF, or
// for records at NUL alone; a CR that ends the bytes so far waits for the LF that may follow;
// once the text ends, a last line without terminator is a line too. The text's first bytes
// may be a byte order mark: UTF-8's is not part of the first line, UTF-16's means the text is
// to be decoded and its decoded bytes split, UTF-32's that it is not split at all.
//
// The bytes are the holder's, in place: each call is given them from offset 0 as they stand,
// and appends to a line start table where each line it completes ends, which is where the
// next one starts. `Search` is the kernel of line_break_search.h the bytes are searched with.
template <typename Search>
class BasicLineSplitter {
public:
    // What a text's first bytes say: too few yet to tell, lines to split, UTF-16 to decode
    // first, or UTF-32, which is not split.
    enum class Start { Undecided, Lines, Utf16LittleEndian, Utf16BigEndian, Utf32 };

    explicit BasicLineSplitter(RecordEnd recordEnd) : m_recordEnd(recordEnd) {}

    // Tells from the first bytes of the text, `head`, how it is split: from
    // kLongestByteOrderMark bytes, or the whole text once `atEnd`. On Lines the first line
    // starts at firstLineStart(); on UTF-16 the decoded text is split after startDecoded().
    Start start(std::string_view head, bool atEnd);
    // The bytes split from now on are a decoded text, whose first line starts at 0.
    void startDecoded();
    bool started() const { return m_started; }
    std::uint64_t firstLineStart() const { return m_firstLineStart; }

    // Appends to `starts` where each line ends that text[0, size) completes; `atEnd`: the
    // text ends at `size`. Called once started, with the text grown or as it was.
    void split(const char* text, std::uint64_t size, bool atEnd, LineStartTable& starts);

    // Where the line not yet ended starts.
    std::uint64_t openLineStart() const { return m_lineStart; }
    // The holder lets go of the bytes before `offset`, which is at most openLineStart():
    // offsets count from there on.
    void dropBefore(std::uint64_t offset);

    // For parts of a text split side by side, line breaks only. The line starts after the
    // breaks in text[from, to), a CR at `to` - 1 left to what follows. Safe on several
    // threads at once.
    static void findPartStarts(const char* text, std::uint64_t from, std::uint64_t to,
                               LineStartTable& starts);
    // Whether a line starts at `partStart` that the part's own search cannot see: the CR just
    // before it ends a line, since no LF follows. For the first part the CR is one that
    // waits at the end of what this splitter has split.
    bool partStartsLine(const char* text, std::uint64_t partStart, std::uint64_t size,
                        bool firstPart) const;
    // The parts' starts are in the table, up to `size`, the last of them `lastStart`.
    void tookParts(const char* text, std::uint64_t size, std::uint64_t lastStart);

private:
    void splitRecords(const char* text, std::uint64_t size, bool atEnd, LineStartTable& starts);

    RecordEnd m_recordEnd;
    bool m_started = false;
    std::uint64_t m_firstLineStart = 0;
    // Where the line being split starts, and how far it is known to hold no terminator.
    std::uint64_t m_lineStart = 0;
    std::uint64_t m_searchedTo = 0;
};

using LineSplitter = BasicLineSplitter<FastestByteSearch>;

extern template class BasicLineSplitter<ScalarByteSearch>;
#if defined(__SSE2__)
extern template class BasicLineSplitter<Sse2ByteSearch>;
#endif

}  // namespace lintwin
