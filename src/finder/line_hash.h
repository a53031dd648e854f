#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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

inline std::uint64_t read32(const char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

}  // namespace line_hash_detail

// A fast keyed 64-bit hash of a line's bytes, 16 bytes per multiplication. Equal lines are
// always confirmed by comparing the text; the key only keeps the spread out of a writer's
// hands.
inline std::uint64_t hashLine(std::string_view line, const HashKey& key) {
    using line_hash_detail::foldedProduct;
    using line_hash_detail::read32;
    using line_hash_detail::read64;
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
            state = foldedProduct(read64(bytes) ^ key.words[1], read64(bytes + 8) ^ state);
            bytes += 16;
            left -= 16;
        }
        first = read64(bytes + left - 16);
        second = read64(bytes + left - 8);
    } else if (size > 8) {
        first = read64(bytes);
        second = read64(bytes + size - 8);
    } else if (size >= 4) {
        first = (read32(bytes) << 32) | read32(bytes + size - 4);
    } else if (size > 0) {
        const auto byteAt = [bytes](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
        };
        first = (byteAt(0) << 16) | (byteAt(size / 2) << 8) | byteAt(size - 1);
    }
    state = foldedProduct(first ^ key.words[2], second ^ state);
    return foldedProduct(state ^ key.words[3], static_cast<std::uint64_t>(size) ^ key.words[1]);
}

// How a scan hashes its lines: keyed, or with a function of the caller's (tests use ones
// that make every line collide).
class LineHasher {
public:
    using Function = std::uint64_t (*)(std::string_view line, const HashKey& key);

    static LineHasher keyedAtRandom() { return LineHasher(HashKey::random()); }

    explicit LineHasher(const HashKey& key, Function function = hashLine)
        : m_key(key), m_function(function) {}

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
