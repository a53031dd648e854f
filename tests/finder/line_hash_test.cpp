#include "finder/line_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace lintwin {
namespace {

TEST(LineHash, EveryByteAtEveryLengthCountsAndTheLengthToo) {
    // Lengths up to 40 take every way a line is read: by bytes, by halves, by words, by
    // blocks and an overlapping tail.
    const HashKey key = HashKey::random();
    std::unordered_set<std::uint64_t> seen;
    std::size_t hashed = 0;
    for (std::size_t length = 0; length <= 40; ++length) {
        const std::string base(length, '\0');
        seen.insert(hashLine(base, key));
        ++hashed;
        for (std::size_t at = 0; at < length; ++at) {
            for (int value = 1; value < 256; ++value) {
                std::string line = base;
                line[at] = static_cast<char>(value);
                seen.insert(hashLine(line, key));
                ++hashed;
            }
        }
    }
    EXPECT_EQ(seen.size(), hashed);
}

TEST(LineHash, ShortLinesAndOnlyThoseHashOneToOne) {
    // Every line of up to two bytes, and lines of up to the exact length that differ in one
    // byte or in their length: all distinct and marked; a byte more and no line is marked.
    const HashKey key = HashKey::random();
    std::unordered_set<std::uint64_t> seen;
    std::size_t hashed = 0;
    const auto hashMarked = [&](const std::string& line) {
        const std::uint64_t hash = hashLine(line, key);
        EXPECT_NE(hash & kExactHashBit, 0u) << line.size();
        seen.insert(hash);
        ++hashed;
    };
    hashMarked("");
    for (int first = 0; first < 256; ++first) {
        hashMarked(std::string(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second) {
            hashMarked(std::string{static_cast<char>(first), static_cast<char>(second)});
        }
    }
    for (std::size_t length = 3; length <= kExactLineBytes; ++length) {
        for (int value = 0; value < 256; ++value) {
            hashMarked(std::string(length - 1, '\xff') + static_cast<char>(value));
            hashMarked(std::string(length, static_cast<char>(value)));
        }
    }
    // The repeated lines of each length once more.
    EXPECT_EQ(seen.size(), hashed - (kExactLineBytes - 2));
    for (const std::size_t length : {kExactLineBytes + 1, std::size_t{16}, std::size_t{100}}) {
        for (int value = 0; value < 256; ++value) {
            EXPECT_EQ(hashLine(std::string(length, static_cast<char>(value)), key) & kExactHashBit,
                      0u);
        }
    }
}

TEST(LineHash, DependsOnTheKeyButNotOnWhereTheBytesLie) {
    const HashKey one = HashKey::random();
    const HashKey other = HashKey::random();
    EXPECT_NE(one.words, other.words);
    for (const std::string& line :
         {std::string("a"), std::string("16 bytes of text"), std::string(100, 'x')}) {
        const std::string copy = "  " + line;
        EXPECT_EQ(hashLine(line, one), hashLine(std::string_view(copy).substr(2), one));
        EXPECT_NE(hashLine(line, one), hashLine(line, other)) << line;
    }
}

TEST(LineHash, FoldingAsciiAsReadIsHashingTheFoldedLine) {
    // Every byte, at every place of lines of every length the hash reads differently: a
    // byte above 0x7F whose low bits spell a letter stays as it is.
    const HashKey key = HashKey::random();
    for (std::size_t length = 1; length <= 40; ++length) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string line(length, 'q');
            line[(static_cast<std::size_t>(byte) * 7) % length] = static_cast<char>(byte);
            std::string folded = line;
            for (char& c : folded) {
                c = ascii_fold::foldByte(c);
            }
            ASSERT_EQ(hashLineFoldingAscii(line, key), hashLine(folded, key))
                << "length " << length << ", byte " << byte;
            ASSERT_TRUE(ascii_fold::sameFolded(line, folded));
            ASSERT_EQ(ascii_fold::sameFolded(line, std::string(length, 'q')),
                      folded == std::string(length, 'q'));
            ASSERT_EQ(ascii_fold::foldedBefore(line, std::string(length, 'q')),
                      folded < std::string(length, 'q'));
        }
    }
}

TEST(LineHasher, UsesTheKeyedHashUnlessGivenAnotherFunction) {
    const HashKey key = HashKey::random();
    EXPECT_EQ(LineHasher(key)("some line"), hashLine("some line", key));
    const LineHasher constant(key,
                              [](std::string_view, const HashKey&) { return std::uint64_t{7}; });
    EXPECT_EQ(constant("some line"), 7u);
}

}  // namespace
}  // namespace lintwin
