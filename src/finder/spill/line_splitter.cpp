/*
 * Turns bytes fed in pieces into views of lines, keeping an unfinished last line in m_text until
 * later bytes end it. The first bytes are held back until a byte order mark can be judged: UTF-16
 * is then decoded, and a UTF-32 mark means no lines are given. Once an unfinished line outgrows
 * m_longestLine, later calls only measure it. Views point into m_text and last until the next
 * feed() or finish(), and finish() comes after the last read.
 */
#include "finder/spill/line_splitter.h"

#include "finder/byte_order_mark.h"
#include "finder/line_break_search.h"

#include <algorithm>
#include <limits>
#include <new>

namespace lintwin {

// Runs at the start of the next call rather than after a split, because the views just handed out
// still point at these bytes.
void LineSplitter::dropConsumed() {
    m_text.erase(0, m_consumed);
    m_consumed = 0;
}

// Grows the line being split by doubling, but never much past the longest line it may hold.
void LineSplitter::makeRoomFor(std::size_t bytes) {
    const std::size_t needed = m_text.size() + bytes;
    if (needed <= m_text.capacity()) {
        return;
    }
    const std::size_t most = m_longestLine > std::numeric_limits<std::size_t>::max() - bytes
                                 ? std::numeric_limits<std::size_t>::max()
                                 : m_longestLine + bytes;
    // With a longest line of 1000, a read of 100, a capacity of 600 and 650 needed, this reserves
    // 1100 and not 1200. What is needed wins over that limit.
    m_text.reserve(std::max(needed, std::min(2 * m_text.capacity(), most)));
}

void LineSplitter::measureTooLongLine(std::span<const char> bytes) {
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
    // The terminator is not counted: with 5000 bytes so far and a break at index 20 of this read,
    // the line is 5020 bytes long. After UTF-16 these are decoded bytes.
    const std::size_t end =
        m_recordEnd == RecordEnd::Nul ? m_text.find('\0') : m_text.find_first_of("\r\n");
    if (end == std::string::npos) {
        m_tooLongSoFar += m_text.size();
    } else {
        m_tooLongLineBytes = m_tooLongSoFar + end;
    }
}

void LineSplitter::feed(std::span<const char> bytes, std::vector<std::string_view>& lines) {
    if (m_utf32) {
        return;
    }
    if (m_lineTooLong) {
        measureTooLongLine(bytes);
        return;
    }
    dropConsumed();
    try {
        makeRoomFor(m_decoder ? Utf16Decoder::maxOutput(bytes.size()) : bytes.size());
    } catch (const std::bad_alloc&) {
        // A line the memory to be had cannot hold is too long, whatever the budget says.
        m_lineTooLong = true;
        // A failed reserve leaves the text as it was, and dropConsumed() has run, so its size is
        // what the line has so far.
        m_tooLongSoFar = m_text.size();
        measureTooLongLine(bytes);
        return;
    }
    if (m_decoder) {
        const std::size_t start = m_text.size();
        m_text.resize(start + Utf16Decoder::maxOutput(bytes.size()));
        m_text.resize(start + m_decoder->decode(bytes, m_text.data() + start));
    } else {
        m_text.append(bytes.data(), bytes.size());
    }
    // Must come before the split, or the mark would become part of the first line. It also decodes
    // the bytes that were appended raw while no decoder existed.
    checkStart(false);
    if (m_startChecked && !m_utf32) {
        split(false, lines);
    }
    // What the split left over is the unfinished line. Exactly m_longestLine bytes still fit.
    m_lineTooLong = m_text.size() - m_consumed > m_longestLine;
    if (m_lineTooLong) {
        m_tooLongSoFar = m_text.size() - m_consumed;
    }
}

void LineSplitter::finish(std::vector<std::string_view>& lines) {
    if (m_lineTooLong && !m_tooLongLineBytes) {
        m_tooLongLineBytes = m_tooLongSoFar;  // the last line, without terminator
    }
    if (m_lineTooLong || m_utf32) {
        return;
    }
    dropConsumed();
    // An input shorter than the longest mark has never been checked before this point.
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

void LineSplitter::checkStart(bool atEnd) {
    // Waits for enough bytes because the little-endian UTF-32 mark begins with the UTF-16 one. A
    // shorter start could be taken for the wrong encoding.
    if (m_startChecked || (m_text.size() < kLongestByteOrderMark && !atEnd)) {
        return;
    }
    m_startChecked = true;
    std::optional<Utf16Decoder::ByteOrder> order;
    switch (byteOrderMarkOf(std::string_view(m_text).substr(0, kLongestByteOrderMark))) {
        case ByteOrderMark::None:
            return;
        case ByteOrderMark::Utf8:
            m_text.erase(0, kUtf8ByteOrderMarkSize);
            return;
        case ByteOrderMark::Utf16LittleEndian:
            order = Utf16Decoder::ByteOrder::LittleEndian;
            break;
        case ByteOrderMark::Utf16BigEndian:
            order = Utf16Decoder::ByteOrder::BigEndian;
            break;
        case ByteOrderMark::Utf32:
            m_utf32 = true;
            m_text.clear();
            return;
    }
    // Copied out because the decoded text is written over m_text.
    const std::string undecoded = m_text.substr(kUtf16ByteOrderMarkSize);
    m_decoder.emplace(*order);
    m_text.resize(Utf16Decoder::maxOutput(undecoded.size()));
    m_text.resize(m_decoder->decode(undecoded, m_text.data()));
}

void LineSplitter::split(bool atEnd, std::vector<std::string_view>& lines) {
    const char* const base = m_text.data();
    const char* const end = base + m_text.size();
    const char* lineStart = base;
    const auto atBreak = [&](const char* terminator, const char* next) {
        lines.emplace_back(lineStart, static_cast<std::size_t>(terminator - lineStart));
        lineStart = next;
    };
    const char* const searchFrom = m_recordEnd == RecordEnd::Nul
                                       ? forEachNul(base + m_searchedTo, end, atBreak)
                                       : forEachLineBreak(base + m_searchedTo, end, atEnd, atBreak);
    // Only a last line with bytes in it is added, so a text that ends in a terminator gives no
    // empty line after it.
    if (atEnd && lineStart < end) {
        lines.emplace_back(lineStart, static_cast<std::size_t>(end - lineStart));
        lineStart = end;
    }
    // Kept relative to the unfinished line, since the bytes before it are dropped by the next
    // call. If that line starts at 80 of 100 bytes, all searched, this is 20 and m_consumed is 80,
    // so the next search begins at the first new byte.
    m_searchedTo = static_cast<std::size_t>(searchFrom - lineStart);
    m_consumed = static_cast<std::size_t>(lineStart - base);
}

}  // namespace lintwin
