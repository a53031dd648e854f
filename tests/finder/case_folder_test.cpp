#include "finder/case_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lintwin {
namespace {

std::string folded(std::string_view text) {
    CaseFolder folder;
    std::string out;
    folder.appendFolded(text, out);
    return out;
}

TEST(CaseFolder, TextLongerThanAPieceFoldsAsItsPartsDo) {
    // Each pattern folds on its own as it does inside a repetition of it, so a text of many
    // repetitions must fold to the repeated folded pattern wherever the pieces are cut.
    const std::string_view patterns[] = {
        "\xC3\x89",  // two-byte letter
        "\xE2\x84\xAB"
        "a",                     // three-byte sign and ASCII
        "\xF0\x90\x90\x80",      // four-byte letter
        "\x80\x80\x80\x80\x80",  // continuation bytes without a lead
        "\xE2\x82",              // a character cut short
        "\xF0\x90\x80"
        "B",                     // a longer one cut short, then ASCII
        "\xED\xA0\x80\xC3\x9F",  // an encoded surrogate, then sharp s
        "\xFF\xC3\x89\xE2\x84",  // a byte never in UTF-8, a letter, a cut one
    };
    for (const std::string_view pattern : patterns) {
        for (const std::string_view prefix : {"", "x", "xy", "xyz"}) {
            std::string text(prefix);
            std::string expected = folded(prefix);
            const std::string unit = folded(pattern);
            while (text.size() < 3 * CaseFolder::kPieceBytes + 17) {
                text += pattern;
                expected += unit;
            }
            EXPECT_TRUE(folded(text) == expected)
                << "pattern of " << pattern.size() << " bytes after " << prefix.size();
        }
    }
}

TEST(CaseFolder, FoldsAsciiOfEveryLengthAndOnlyItsLetters) {
    // Every ASCII byte, at every place in texts of 1 to 40 bytes, so that words of eight and
    // the last, overlapping one all meet each byte; then a non-ASCII byte at each place.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (int byte = 1; byte < 0x80; ++byte) {
            std::string text;
            std::string expected;
            for (std::size_t i = 0; i < length; ++i) {
                const char c = static_cast<char>((byte + static_cast<int>(i)) % 0x7F + 1);
                text += c;
                expected += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            ASSERT_EQ(folded(text), expected) << length << " bytes from " << byte;
        }
        for (std::size_t at = 0; at < length; ++at) {
            const std::string text =
                std::string(at, 'Q') + "\xC3\x89" + std::string(length - at - 1, 'Q');
            EXPECT_EQ(folded(text),
                      std::string(at, 'q') + "\xC3\xA9" + std::string(length - at - 1, 'q'))
                << "a two-byte letter at " << at << " of " << length;
        }
    }
}

TEST(CaseFolder, CutsOnlyBetweenCharacters) {
    struct Case {
        std::string_view text;
        std::size_t at;
        std::size_t cut;
    };
    const Case cases[] = {
        {"ab", 1, 1},
        {"a\xC3\x89", 2, 3},             // inside a letter: after it
        {"\xF0\x90\x90\x80z", 1, 4},     // inside a four-byte letter
        {"\x80\x80\x80\x80\x80", 1, 3},  // three strays before: the fourth stands alone
        {"\x80\x80\x80\x80\x80", 4, 4},
        {"a\xC3", 5, 2},  // beyond the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaseFolder::cutAfter(c.text, c.at), c.cut) << c.text.size() << " at " << c.at;
    }
}

}  // namespace
}  // namespace lintwin
