/*
 * Turns a text fed in chunks into views of its complete lines. feed() drops the lines handed out
 * before, appends the new bytes, decoded if the text is UTF-16, and splits them; finish() does the
 * same for what is left. The views point into m_text, so they must be used before the next feed()
 * or finish(). Once an open line exceeds m_longestLine no more lines are handed out, and later
 * chunks serve just to measure it.
 */
#include "finder/lines_in_pieces.h"

#include "finder/byte_order_mark.h"

#include <algorithm>
#include <limits>
#include <new>

namespace lintwin {

template <typename Search>
void BasicLinesInPieces<Search>::dropConsumed() {
    // The text and the splitter's offsets must shift by the same amount, or the next split would
    // read from the wrong place.
    const std::uint64_t consumed = m_splitter.openLineStart();
    m_text.erase(0, static_cast<std::size_t>(consumed));
    m_splitter.dropBefore(consumed);
}

// Grows the line being split by doubling, but never much past the longest line it may hold.
template <typename Search>
void BasicLinesInPieces<Search>::makeRoomFor(std::size_t bytes) {
    const std::size_t needed = m_text.size() + bytes;
    if (needed <= m_text.capacity()) {
        return;
    }
    // The comparison avoids a sum that wraps when m_longestLine is close to the largest size.
    const std::size_t most = m_longestLine > std::numeric_limits<std::size_t>::max() - bytes
                                 ? std::numeric_limits<std::size_t>::max()
                                 : m_longestLine + bytes;
    // With a full capacity of 1000, a longest line of 1500 and a chunk of 100, this reserves 1600
    // rather than 2000.
    m_text.reserve(std::max(needed, std::min(2 * m_text.capacity(), most)));
}

template <typename Search>
void BasicLinesInPieces<Search>::measureTooLongLine(std::span<const char> bytes) {
    // Once the terminator has been found the length is final, and later chunks are ignored.
    if (m_tooLongLineBytes) {
        return;
    }
    // Only this read is held: what went before it is counted and let go.
    std::string().swap(m_text);
    if (m_decoder) {
        m_text.resize(Utf16Decoder::maxOutput(bytes.size()));
        m_text.resize(m_decoder->decode(bytes, m_text.data()));
    } else {
        m_text.assign(bytes.data(), bytes.size());
    }
    const std::size_t end =
        m_recordEnd == RecordEnd::Nul ? m_text.find('\0') : m_text.find_first_of("\r\n");
    if (end == std::string::npos) {
        m_tooLongSoFar += m_text.size();
    } else {
        // The terminator is not counted: 1200 bytes so far and a chunk "abc\n" give 1203.
        m_tooLongLineBytes = m_tooLongSoFar + end;
    }
}

template <typename Search>
void BasicLinesInPieces<Search>::feed(std::span<const char> bytes,
                                      std::vector<std::string_view>& lines) {
    if (m_utf32) {
        return;
    }
    if (m_lineTooLong) {
        measureTooLongLine(bytes);
        return;
    }
    dropConsumed();
    try {
        // Reserving first keeps the resize or append below within capacity, so a lack of memory
        // shows here, while m_text still holds the open line intact.
        makeRoomFor(m_decoder ? Utf16Decoder::maxOutput(bytes.size()) : bytes.size());
    } catch (const std::bad_alloc&) {
        // A line the memory to be had cannot hold is too long, whatever the budget says.
        m_lineTooLong = true;
        m_tooLongSoFar = m_text.size();
        measureTooLongLine(bytes);
        return;
    }
    if (m_decoder) {
        const std::size_t start = m_text.size();
        // Room is made for the most the decoder can write, then cut to what it wrote.
        m_text.resize(start + Utf16Decoder::maxOutput(bytes.size()));
        m_text.resize(start + m_decoder->decode(bytes, m_text.data() + start));
    } else {
        m_text.append(bytes.data(), bytes.size());
    }
    // The first bytes are appended raw, as the mark is not yet known. If it is UTF-16, this call
    // decodes what is held, and later chunks go through the decoder above.
    checkStart(false);
    if (m_splitter.started() && !m_utf32) {
        split(false, lines);
    }
    // Measured after splitting, so a line over the limit that ends within this chunk has still
    // been handed out.
    const std::uint64_t open = m_text.size() - m_splitter.openLineStart();
    m_lineTooLong = open > m_longestLine;
    if (m_lineTooLong) {
        m_tooLongSoFar = open;
    }
}

template <typename Search>
void BasicLinesInPieces<Search>::finish(std::vector<std::string_view>& lines) {
    if (m_lineTooLong && !m_tooLongLineBytes) {
        m_tooLongLineBytes = m_tooLongSoFar;  // the last line, without terminator
    }
    if (m_lineTooLong || m_utf32) {
        return;
    }
    dropConsumed();
    // A text shorter than the longest mark is still undecided here; its end settles it, which may
    // set m_utf32 or create the decoder just now.
    checkStart(true);
    if (m_utf32) {
        return;
    }
    if (m_decoder) {
        const std::size_t start = m_text.size();
        m_text.resize(start + Utf16Decoder::maxOutput(0));
        m_text.resize(start + m_decoder->finish(m_text.data() + start));
    }
    split(true, lines);
}

template <typename Search>
void BasicLinesInPieces<Search>::checkStart(bool atEnd) {
    if (m_splitter.started()) {
        return;
    }
    Utf16Decoder::ByteOrder order = Utf16Decoder::ByteOrder::LittleEndian;
    switch (m_splitter.start(m_text, atEnd)) {
        case BasicLineSplitter<Search>::Start::Undecided:
        case BasicLineSplitter<Search>::Start::Lines:
            return;
        case BasicLineSplitter<Search>::Start::Utf32:
            m_utf32 = true;
            m_text.clear();
            return;
        case BasicLineSplitter<Search>::Start::Utf16LittleEndian:
            break;
        case BasicLineSplitter<Search>::Start::Utf16BigEndian:
            order = Utf16Decoder::ByteOrder::BigEndian;
            break;
    }
    // A copy is needed because the decoder writes into m_text, where these bytes lie.
    const std::string undecoded = m_text.substr(kUtf16ByteOrderMarkSize);
    m_decoder.emplace(order);
    m_text.resize(Utf16Decoder::maxOutput(undecoded.size()));
    m_text.resize(m_decoder->decode(undecoded, m_text.data()));
    // The offsets go back to 0, since m_text now holds decoded bytes without the mark.
    m_splitter.startDecoded();
}

template <typename Search>
void BasicLinesInPieces<Search>::split(bool atEnd, std::vector<std::string_view>& lines) {
    // Read before the splitter runs, which moves it on to the next open line.
    std::uint64_t lineStart = m_splitter.openLineStart();
    m_starts.clear();
    m_splitter.split(m_text.data(), m_text.size(), atEnd, m_starts);
    const std::string_view text = m_text;
    // Each entry ends one line and starts the next: from 0, the entries 3 and 6 for "ab\ncd\n"
    // give [0, 3) and [3, 6), each then cut before its terminator.
    for (const std::uint64_t next : m_starts) {
        lines.push_back(withoutTerminator(text.substr(static_cast<std::size_t>(lineStart),
                                                      static_cast<std::size_t>(next - lineStart)),
                                          m_recordEnd));
        lineStart = next;
    }
}

template class BasicLinesInPieces<ScalarByteSearch>;
#if defined(__SSE2__)
template class BasicLinesInPieces<Sse2ByteSearch>;
#endif

}  // namespace lintwin
