/*
 * Finds where lines end in a buffer that may grow between calls, carrying two offsets from call to
 * call: the start of the open line and how far the search has got. start() has to settle the byte
 * order mark before split() runs, split() resumes from the offsets, and dropBefore() shifts them
 * when the holder discards bytes. A text can instead be searched in parts: findPartStarts()
 * searches each, partStartsLine() answers for the boundary between them, and tookParts() brings
 * the offsets up to date.
 */
#include "finder/line_splitter.h"

#include "finder/byte_order_mark.h"

#include <algorithm>

namespace lintwin {

template <typename Search>
typename BasicLineSplitter<Search>::Start BasicLineSplitter<Search>::start(std::string_view head,
                                                                           bool atEnd) {
    // Once started, later calls answer Lines whatever the mark was, so the caller must act on a
    // UTF-16 or UTF-32 answer when it is first given.
    if (m_started || (head.size() < kLongestByteOrderMark && !atEnd)) {
        return m_started ? Start::Lines : Start::Undecided;
    }
    m_started = true;
    switch (byteOrderMarkOf(head.substr(0, kLongestByteOrderMark))) {
        case ByteOrderMark::None:
            break;
        case ByteOrderMark::Utf8:
            m_firstLineStart = kUtf8ByteOrderMarkSize;
            break;
        case ByteOrderMark::Utf16LittleEndian:
            return Start::Utf16LittleEndian;
        case ByteOrderMark::Utf16BigEndian:
            return Start::Utf16BigEndian;
        case ByteOrderMark::Utf32:
            return Start::Utf32;
    }
    m_lineStart = m_firstLineStart;
    m_searchedTo = m_firstLineStart;
    return Start::Lines;
}

template <typename Search>
void BasicLineSplitter<Search>::startDecoded() {
    m_started = true;
    m_firstLineStart = 0;
    m_lineStart = 0;
    m_searchedTo = 0;
}

template <typename Search>
void BasicLineSplitter<Search>::split(const char* text, std::uint64_t size, bool atEnd,
                                      LineStartTable& starts) {
    if (m_recordEnd == RecordEnd::Nul) {
        splitRecords(text, size, atEnd, starts);
        return;
    }
    const char* const end = text + size;
    const char* lineStart = text + m_lineStart;
    const std::size_t startsBefore = starts.size();
    // Bytes before m_searchedTo hold no terminator, so a long open line is not searched anew with
    // each piece. The search stops at blocksEnd, and the loop below finishes the tail.
    const char* const blocksEnd =
        appendLineStarts<Search>(text, text + std::max(m_lineStart, m_searchedTo), end, starts);
    // Comparing with startsBefore keeps an entry that was in the table before this call from being
    // taken for the open line's start.
    if (starts.size() > startsBefore) {
        lineStart = text + starts.back();
    }
    const char* const searchFrom = forEachLineBreak<Search>(
        blocksEnd, end, atEnd, [&](const char* /*terminator*/, const char* next) {
            starts.push_back(static_cast<std::uint64_t>(next - text));
            lineStart = next;
        });
    // At the end, "ab\ncd" gives 3 and then 5, while "ab\n" gives 3 alone: no empty line follows a
    // final terminator.
    if (atEnd && lineStart < end) {
        starts.push_back(size);  // a last line without terminator
        lineStart = end;
    }
    m_lineStart = static_cast<std::uint64_t>(lineStart - text);
    m_searchedTo = static_cast<std::uint64_t>(searchFrom - text);
}

template <typename Search>
void BasicLineSplitter<Search>::splitRecords(const char* text, std::uint64_t size, bool atEnd,
                                             LineStartTable& starts) {
    forEachNul(text + std::max(m_lineStart, m_searchedTo), text + size,
               [&](const char* /*terminator*/, const char* next) {
                   m_lineStart = static_cast<std::uint64_t>(next - text);
                   starts.push_back(m_lineStart);
               });
    if (atEnd && m_lineStart < size) {
        starts.push_back(size);  // a last record without terminator
        m_lineStart = size;
    }
    // A NUL is complete in itself, so unlike a CR none is held back for the next call.
    m_searchedTo = size;
}

template <typename Search>
void BasicLineSplitter<Search>::dropBefore(std::uint64_t offset) {
    // An offset past the open line's start would wrap this unsigned subtraction.
    m_lineStart -= offset;
    m_searchedTo = m_searchedTo > offset ? m_searchedTo - offset : 0;
}

template <typename Search>
void BasicLineSplitter<Search>::findPartStarts(const char* text, std::uint64_t from,
                                               std::uint64_t to, LineStartTable& starts) {
    const char* const end = text + to;
    const char* const rest = appendLineStarts<Search>(text, text + from, end, starts);
    forEachLineBreak<Search>(rest, end, false, [&](const char* /*terminator*/, const char* next) {
        starts.push_back(static_cast<std::uint64_t>(next - text));
    });
}

template <typename Search>
bool BasicLineSplitter<Search>::partStartsLine(const char* text, std::uint64_t partStart,
                                               std::uint64_t size, bool firstPart) const {
    // A first part beginning at 2 after "a\r" finds m_searchedTo at 1, which marks the waiting CR;
    // with 'b' at 2 a line starts there. With LF at 2 the part's own search finds the start, at 3.
    const bool crBefore =
        firstPart ? partStart > 0 && m_searchedTo + 1 == partStart : text[partStart - 1] == '\r';
    return crBefore && partStart < size && text[partStart] != '\n';
}

template <typename Search>
void BasicLineSplitter<Search>::tookParts(const char* text, std::uint64_t size,
                                          std::uint64_t lastStart) {
    m_lineStart = std::max(m_lineStart, lastStart);
    // A CR as the very last byte waits for what follows it.
    const bool crLast = size > m_lineStart && text[size - 1] == '\r';
    // Stopping one byte short lets the next split() or partStartsLine() see the CR again.
    m_searchedTo = crLast ? size - 1 : size;
}

template class BasicLineSplitter<ScalarByteSearch>;
#if defined(__SSE2__)
template class BasicLineSplitter<Sse2ByteSearch>;
#endif

}  // namespace lintwin
