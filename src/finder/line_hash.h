#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace lintwin {

// A fast 64-bit hash of a line's bytes. Equal lines are always confirmed by comparing the
// text, so the hash only has to spread lines well, not resist attack.
inline std::uint64_t hashLine(std::string_view line) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    const char* bytes = line.data();
    std::size_t left = line.size();
    std::uint64_t hash = static_cast<std::uint64_t>(left) * kMultiplier;
    while (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
        bytes += 8;
        left -= 8;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        hash = (hash ^ word) * kMultiplier;
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ULL;
    hash ^= hash >> 32;
    return hash;
}

}  // namespace lintwin
