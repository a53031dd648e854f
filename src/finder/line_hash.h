#pragma once

#include "finder/ascii_fold.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lintwin {

// Secret words mixed into every line's hash. Drawn afresh for each scan, so that lines made
// to hash alike under one key spread like any others under the next.
struct HashKey {
    std::array<std::uint64_t, 4> words{};

    static HashKey random();
};

namespace line_hash_detail {

__extension__ using Wide = unsigned __int128;

inline std::uint64_t foldedProduct(std::uint64_t left, std::uint64_t right) {
    const Wide product = static_cast<Wide>(left) * right;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t read64(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

}  // namespace line_hash_detail

// A line of at most this many bytes hashes one to one: its hash, and no other line's, has
// kExactHashBit set, so two equal such hashes are two equal texts.
constexpr std::size_t kExactLineBytes = 7;
constexpr std::uint64_t kExactHashBit = std::uint64_t{1} << 43;

namespace line_hash_detail {

// The up to 7 bytes of a short line as a number below 2^56, a different one for every line
// of that length. Overlapping reads take no branch on the length beyond the one at 4 bytes,
// so lines of mixed short lengths cost no mispredicted loop.
inline std::uint64_t readShort(std::string_view line) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t size = line.size();
    if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + size - 4, 4);
        // The bytes both reads take land on the same places, so this is the line itself.
        return first | std::uint64_t{last} << (8 * (size - 4));
    }
    if (size == 0) {
        return 0;
    }
    return bytes[0] | std::uint64_t{bytes[size / 2]} << 8 | std::uint64_t{bytes[size - 1]} << 16;
}

// How a hash reads the words of a line: as they are, or with ASCII letters folded.
struct AsItIs {
    static std::uint64_t word(std::uint64_t word) { return word; }
};
struct AsciiFolded {
    static std::uint64_t word(std::uint64_t word) { return ascii_fold::foldWord(word); }
};

template <typename Read>
std::uint64_t exactHash(std::string_view line, const HashKey& key) {
    // The length and up to 7 bytes make a number below 2^59, a different one for every line;
    // each step maps 63 bits to 63 bits one to one, and the marked bit is put in, not over.
    constexpr std::uint64_t kLow63 = ~std::uint64_t{0} >> 1;
    std::uint64_t word = Read::word(readShort(line)) | std::uint64_t{line.size()} << 56;
    word = ((word ^ key.words[0]) & kLow63) * (key.words[1] | 1) & kLow63;
    word ^= word >> 31;
    word = word * 0x9E3779B97F4A7C15 & kLow63;
    word ^= word >> 29;
    word = word * (key.words[2] | 1) & kLow63;
    word ^= word >> 32;
    return (word & (kExactHashBit - 1)) | kExactHashBit | ((word & ~(kExactHashBit - 1)) << 1);
}

}  // namespace line_hash_detail

namespace line_hash_detail {

template <typename Read>
std::uint64_t hashLineAs(std::string_view line, const HashKey& key) {
    if (line.size() <= kExactLineBytes) {
        return exactHash<Read>(line, key);
    }
    const auto read = [](const char* bytes) { return Read::word(read64(bytes)); };
    const char* bytes = line.data();
    const std::size_t size = line.size();
    std::uint64_t state = key.words[0];
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    // For a given length each way of reading covers every byte, so no two lines of one
    // length read alike.
    if (size > 16) {
        std::size_t left = size;
        while (left > 16) {
            state = foldedProduct(read(bytes) ^ key.words[1], read(bytes + 8) ^ state);
            bytes += 16;
            left -= 16;
        }
        first = read(bytes + left - 16);
        second = read(bytes + left - 8);
    } else {
        first = read(bytes);
        second = read(bytes + size - 8);
    }
    state = foldedProduct(first ^ key.words[2], second ^ state);
    return foldedProduct(state ^ key.words[3], static_cast<std::uint64_t>(size) ^ key.words[1]) &
           ~kExactHashBit;
}

}  // namespace line_hash_detail

// A fast keyed 64-bit hash of a line's bytes, 16 bytes per multiplication. Longer lines
// than kExactLineBytes that hash alike are confirmed by comparing the text; the key only
// keeps the spread out of a writer's hands.
inline std::uint64_t hashLine(std::string_view line, const HashKey& key) {
    return line_hash_detail::hashLineAs<line_hash_detail::AsItIs>(line, key);
}

// hashLine() of the line with its ASCII letters folded, without folding a copy.
inline std::uint64_t hashLineFoldingAscii(std::string_view line, const HashKey& key) {
    return line_hash_detail::hashLineAs<line_hash_detail::AsciiFolded>(line, key);
}

// How a scan hashes its lines: keyed, or with a function of the caller's (tests use ones
// that make every line collide).
class LineHasher {
public:
    using Function = std::uint64_t (*)(std::string_view line, const HashKey& key);

    static LineHasher keyedAtRandom() { return LineHasher(HashKey::random()); }

    explicit LineHasher(const HashKey& key, Function function = hashLine)
        : m_key(key), m_function(function) {}

    // Whether kExactHashBit means what it says in this hasher's hashes.
    bool hashesShortLinesExactly() const { return m_function == &hashLine; }

    // Calls `body` with this hasher's function as a callable of one line: the usual one as
    // itself, so that a loop over millions of lines in `body` inlines it and makes no call.
    // With `foldsAscii`, the function hashes each line as if its ASCII letters were folded.
    template <typename Body>
    decltype(auto) withFunction(bool foldsAscii, Body&& body) const {
        if (m_function == &hashLine) {
            if (foldsAscii) {
                return body(
                    [this](std::string_view line) { return hashLineFoldingAscii(line, m_key); });
            }
            return body([this](std::string_view line) { return hashLine(line, m_key); });
        }
        if (foldsAscii) {
            return body([this](std::string_view line) {
                std::string folded(line);
                for (char& c : folded) {
                    c = ascii_fold::foldByte(c);
                }
                return m_function(folded, m_key);
            });
        }
        return body([this](std::string_view line) { return m_function(line, m_key); });
    }

    std::uint64_t operator()(std::string_view line) const {
        // The usual function is called directly, so that it is inlined into the scan's loops.
        if (m_function == &hashLine) {
            return hashLine(line, m_key);
        }
        return m_function(line, m_key);
    }

private:
    HashKey m_key;
    Function m_function;
};

}  // namespace lintwin
