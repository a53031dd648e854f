#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace lintwin {

// ASCII letters folded to lower case, eight bytes at a time; every other byte stays. On
// ASCII text this is what full case folding does, and it changes nothing in text that full
// case folding made: keys compared this way may be raw ASCII lines or folded copies.
namespace ascii_fold {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080U;

// Each byte of `word` folded; a byte with its high bit set stays as it is.
inline std::uint64_t foldWord(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FU;
    constexpr std::uint64_t kBelowA = 0x3F3F3F3F3F3F3F3FU;  // 0x80 - 'A' in each byte
    constexpr std::uint64_t kAboveZ = 0x2525252525252525U;  // 0x7F - 'Z' in each byte
    const std::uint64_t low = word & kLow7;
    // A byte's high bit is set where its low seven bits are at least 'A' and not above 'Z',
    // and it is ASCII.
    const std::uint64_t upper = (low + kBelowA) & ~(low + kAboveZ) & ~word & kHighBits;
    return word | upper >> 2;
}

inline char foldByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::uint64_t read64(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Whether every byte of `text` is ASCII.
inline bool isAscii(std::string_view text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    std::uint64_t high = 0;
    for (; left >= 8; bytes += 8, left -= 8) {
        high |= read64(bytes);
    }
    for (; left > 0; ++bytes, --left) {
        high |= static_cast<unsigned char>(*bytes);
    }
    return (high & kHighBits) == 0;
}

// Whether `left` and `right` are the same text once folded.
inline bool sameFolded(std::string_view left, std::string_view right) {
    const std::size_t size = left.size();
    if (size != right.size()) {
        return false;
    }
    const char* a = left.data();
    const char* b = right.data();
    if (size >= 8) {
        // The last words may overlap the ones before them.
        for (std::size_t at = 0;; at = at + 8 < size - 8 ? at + 8 : size - 8) {
            // Most words of equal keys are equal as they stand.
            const std::uint64_t x = read64(a + at);
            const std::uint64_t y = read64(b + at);
            if (x != y && foldWord(x) != foldWord(y)) {
                return false;
            }
            if (at == size - 8) {
                return true;
            }
        }
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i] && foldByte(a[i]) != foldByte(b[i])) {
            return false;
        }
    }
    return true;
}

// Whether `left` comes before `right` once both are folded, byte by byte as unsigned.
inline bool foldedBefore(std::string_view left, std::string_view right) {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    for (std::size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(foldByte(left[i]));
        const auto b = static_cast<unsigned char>(foldByte(right[i]));
        if (a != b) {
            return a < b;
        }
    }
    return left.size() < right.size();
}

}  // namespace ascii_fold

}  // namespace lintwin
