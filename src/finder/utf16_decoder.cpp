/*
 * Decodes UTF-16 pieces to UTF-8 and, in the other direction, works out from such UTF-8 how many
 * UTF-16 bytes it came from. decode() joins bytes into code units and decodeUnit() joins units
 * into characters, which putUtf8() writes. An unfinished byte or lead surrogate stays in the
 * members between calls, so pieces must come in file order, with finish() after the last.
 */
#include "finder/utf16_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lintwin {

namespace {

bool isLeadSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isTrailSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Does not reject surrogates: 0xD800 takes the three-byte branch and becomes ED A0 80, which is
// how a lone one reaches the output.
char* putUtf8(char32_t code, char* out) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

std::size_t Utf16Decoder::decode(std::span<const char> input, char* const out) {
    char* next = out;
    std::size_t i = 0;
    // An empty piece must leave the held byte waiting, since there is nothing yet to complete it.
    if (m_hasOddByte && !input.empty()) {
        const auto second = static_cast<unsigned char>(input[0]);
        next = decodeUnit(m_order == ByteOrder::LittleEndian ? (second << 8 | m_oddByte)
                                                             : (m_oddByte << 8 | second),
                          next);
        m_hasOddByte = false;
        i = 1;
    }
    const bool little = m_order == ByteOrder::LittleEndian;
    for (; i + 1 < input.size(); i += 2) {
        const auto first = static_cast<unsigned char>(input[i]);
        const auto second = static_cast<unsigned char>(input[i + 1]);
        next = decodeUnit(
            static_cast<char16_t>(little ? (second << 8 | first) : (first << 8 | second)), next);
    }
    // One byte remains when the count left after any held byte was completed is odd; its place in
    // the unit is settled by the byte order once its partner arrives.
    if (i < input.size()) {
        m_oddByte = static_cast<unsigned char>(input[i]);
        m_hasOddByte = true;
    }
    return static_cast<std::size_t>(next - out);
}

char* Utf16Decoder::decodeUnit(char16_t unit, char* out) {
    if (m_leadSurrogate != 0) {
        const char32_t lead = m_leadSurrogate;
        m_leadSurrogate = 0;
        if (isTrailSurrogate(unit)) {
            // For example D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return putUtf8(0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00), out);
        }
        // The unit at hand is still to be handled, so one call can write six bytes: three for the
        // old lead and three for this unit. maxOutput() leaves room for it.
        out = putUtf8(lead, out);
    }
    if (isLeadSurrogate(unit)) {
        m_leadSurrogate = unit;
        return out;
    }
    return putUtf8(unit, out);
}

std::size_t Utf16Decoder::finish(char* const out) {
    char* next = out;
    // The lead goes first because it came before the odd byte; both can be pending, giving four
    // bytes.
    if (m_leadSurrogate != 0) {
        next = putUtf8(m_leadSurrogate, next);
        m_leadSurrogate = 0;
    }
    if (m_hasOddByte) {
        m_hasOddByte = false;
        *next++ = kHalfUnitMark;
    }
    return static_cast<std::size_t>(next - out);
}

std::uint64_t utf16FileBytes(std::string_view decoded) {
    // Each character written starts with a byte that continues none; one of four bytes is a
    // pair's, and the mark, above all of those, stands alone.
    const auto* at = reinterpret_cast<const unsigned char*>(decoded.data());
    const auto* const end = at + decoded.size();
    std::uint64_t bytes = 0;
#if defined(__SSE2__)
    // Sixteen bytes at once, each kind counted in a lane a byte, for as many rounds as a byte
    // holds before the lanes are summed: a copy counts its whole text.
    const __m128i zero = _mm_setzero_si128();
    const __m128i topBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i pairFrom = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i mark = _mm_set1_epi8(kHalfUnitMark);
    const auto laneSum = [&](__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    };
    // Per byte: two for a start, two more from F0 up, three less for the mark, which thus nets 2 +
    // 2 - 3 = 1.
    while (end - at >= 16) {
        __m128i continuations = zero;
        __m128i pairs = zero;
        __m128i marks = zero;
        std::uint64_t rounds = 0;
        for (; rounds < 255 && end - at >= 16; ++rounds, at += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // A match sets its lane to -1, so subtracting it adds one; 255 rounds is the most a
            // lane can count without wrapping.
            continuations = _mm_sub_epi8(
                continuations, _mm_cmpeq_epi8(_mm_and_si128(chunk, topBits), continuation));
            // SSE2 has no unsigned byte comparison, so a byte is at least F0 when the maximum of
            // the two is the byte itself.
            pairs = _mm_sub_epi8(pairs, _mm_cmpeq_epi8(_mm_max_epu8(chunk, pairFrom), chunk));
            marks = _mm_sub_epi8(marks, _mm_cmpeq_epi8(chunk, mark));
        }
        bytes +=
            2 * (16 * rounds - laneSum(continuations)) + 2 * laneSum(pairs) - 3 * laneSum(marks);
    }
#endif
    // Takes the last bytes short of sixteen, or the whole text without SSE2.
    for (; at < end; ++at) {
        bytes += ((*at & 0xC0) != 0x80 ? 2u : 0u) + (*at >= 0xF0 ? 2u : 0u) -
                 (*at == static_cast<unsigned char>(kHalfUnitMark) ? 3u : 0u);
    }
    return bytes;
}

}  // namespace lintwin
