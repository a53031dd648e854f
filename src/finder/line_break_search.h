#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lintwin {

// Two kernels with one interface: the search for a byte, 16 or 64 bytes at a time, written
// once with SSE2 and once in plain C++ for processors without it. Both are compiled wherever
// they can be, so that the plain one is tested on the machines that build the other.
//
//   findEitherByte(from, to, one, other): the first byte in [from, to) that is `one` or
//       `other`, or `to`; one pass for both, since a second would read the text again.
//   byteMask64(bytes, wanted): one bit for each of the 64 bytes at `bytes` that equals it.

struct ScalarByteSearch {
    static const char* findEitherByte(const char* from, const char* to, char one, char other) {
        for (; from < to; ++from) {
            if (*from == one || *from == other) {
                return from;
            }
        }
        return to;
    }

    static std::uint64_t byteMask64(const char* bytes, char wanted) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 64; ++i) {
            mask |= std::uint64_t{bytes[i] == wanted} << i;
        }
        return mask;
    }
};

#if defined(__SSE2__)
struct Sse2ByteSearch {
    static const char* findEitherByte(const char* from, const char* to, char one, char other) {
        const __m128i first = _mm_set1_epi8(one);
        const __m128i second = _mm_set1_epi8(other);
        while (to - from >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const int hits = _mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)));
            if (hits != 0) {
                return from + __builtin_ctz(static_cast<unsigned>(hits));
            }
            from += 16;
        }
        return ScalarByteSearch::findEitherByte(from, to, one, other);
    }

    static std::uint64_t byteMask64(const char* bytes, char wanted) {
        const __m128i pattern = _mm_set1_epi8(wanted);
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
            mask |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, pattern))))
                    << (16 * i);
        }
        return mask;
    }
};
using FastestByteSearch = Sse2ByteSearch;
#else
using FastestByteSearch = ScalarByteSearch;
#endif

inline const char* findEitherByte(const char* from, const char* to, char one, char other) {
    return FastestByteSearch::findEitherByte(from, to, one, other);
}

// The first CR or LF in [from, to), or `to` when there is none.
template <typename Search = FastestByteSearch>
const char* findLineBreak(const char* from, const char* to) {
    return Search::findEitherByte(from, to, '\n', '\r');
}

// The bits set in `bits`, counted without a call where the build may not assume the
// processor's own instruction for it.
inline int bitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((bits * 0x0101010101010101) >> 56);
}

// Writes `next` plus the place of each bit set in `breaks` to `out`, which has room for 64,
// and returns where they end. Eight are written whether or not there are that many, so that
// blocks of a few lines take no branch on how many they hold.
inline std::uint64_t* writeBitPlaces(std::uint64_t* out, std::uint64_t breaks, std::uint64_t next) {
    constexpr int kAlwaysWritten = 8;
    const int count = bitCount(breaks);
    std::uint64_t* const end = out + count;
    for (int i = 0; i < kAlwaysWritten; ++i) {
        out[i] = next + static_cast<std::uint64_t>(std::countr_zero(breaks));
        breaks &= breaks - 1;
    }
    for (out += kAlwaysWritten; breaks != 0; breaks &= breaks - 1) {
        *out++ = next + static_cast<std::uint64_t>(std::countr_zero(breaks));
    }
    return end;
}

// Appends to `starts` the start of every line after a break in [from, to), offsets counted
// from `base`, CR LF being one break, 64 bytes at a time with no branch a byte, as long as a
// byte follows the 64. Returns where it ended: the last bytes, 64 or fewer, are left to a
// search a break at a time. `starts` is a vector whose growth leaves its new elements
// unwritten: room is made ahead of the blocks and cut back after them.
template <typename Search, typename Starts>
const char* appendLineStarts(const char* base, const char* from, const char* to, Starts& starts) {
    constexpr std::size_t kBlockRoom = 64;
    constexpr std::size_t kRoomMade = 16 * kBlockRoom;
    std::size_t count = starts.size();
    while (to - from > 64) {
        if (starts.size() - count < kBlockRoom) {
            starts.resize(count + kRoomMade);
        }
        const std::uint64_t lf = Search::byteMask64(from, '\n');
        const std::uint64_t cr = Search::byteMask64(from, '\r');
        // A CR ends a line unless an LF follows it, the LF then ending it.
        const std::uint64_t lfAfter = (lf >> 1) | (std::uint64_t{from[64] == '\n'} << 63);
        // Blocks inside a long line are passed over.
        if (const std::uint64_t breaks = lf | (cr & ~lfAfter); breaks != 0) {
            const std::uint64_t next = static_cast<std::uint64_t>(from - base) + 1;
            std::uint64_t* const written = writeBitPlaces(starts.data() + count, breaks, next);
            count = static_cast<std::size_t>(written - starts.data());
        }
        from += 64;
    }
    starts.resize(count);
    return from;
}

// Where the line after the break at `terminator` starts, CR LF counting as one break; nullptr
// when a CR ends the bytes so far and more may follow, since its LF may be in the next read.
inline const char* pastLineBreak(const char* terminator, const char* end, bool atEnd) {
    const char* next = terminator + 1;
    if (*terminator == '\r') {
        if (next == end && !atEnd) {
            return nullptr;
        }
        if (next < end && *next == '\n') {
            ++next;
        }
    }
    return next;
}

// Goes through the line breaks in [from, end), calling `atBreak(terminator, next)` for each
// whose line is complete, `next` being where the line after it starts. Returns where a later
// search goes on from: `end`, or a CR at the end that waits for the LF that may follow.
template <typename Search, typename AtBreak>
const char* forEachLineBreak(const char* from, const char* end, bool atEnd, AtBreak atBreak) {
    for (;;) {
        const char* const terminator = findLineBreak<Search>(from, end);
        if (terminator == end) {
            return end;
        }
        const char* const next = pastLineBreak(terminator, end, atEnd);
        if (next == nullptr) {
            return terminator;
        }
        atBreak(terminator, next);
        from = next;
    }
}

// The same for records ended by NUL bytes, where no end waits for more.
template <typename AtBreak>
const char* forEachNul(const char* from, const char* end, AtBreak atBreak) {
    while (const void* const nul = std::memchr(from, '\0', static_cast<std::size_t>(end - from))) {
        const char* const terminator = static_cast<const char*>(nul);
        from = terminator + 1;
        atBreak(terminator, from);
    }
    return end;
}

}  // namespace lintwin
