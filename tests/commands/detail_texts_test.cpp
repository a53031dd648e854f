// The texts about the file shown and its groups.
#include "commands/detail_texts.h"

#include <gtest/gtest.h>

namespace lintwin {
namespace {

// A count or encoding that is not known drops out together with its separator: std::nullopt for
// the groups leaves name, lines and encoding, and an empty encoding leaves nothing after the
// groups. A known zero is different and stays as "0 groups". The count 1 takes the singular, and
// of the path just the last part is shown, so "dir/e" gives "e".
TEST(DetailTexts, FileDetailsGiveTheNameAndTheCountsThatAreKnown) {
    struct Case {
        const char* name;
        detail_text::FileFacts facts;
        std::string text;
    };
    const Case cases[] = {
        {"loaded",
         {"/home/a/notes.txt", 20000, std::nullopt, "UTF-8"},
         "notes.txt · 20,000 lines · UTF-8"},
        {"scanned",
         {"/home/a/notes.txt", 20000, 57, "UTF-8"},
         "notes.txt · 20,000 lines · 57 groups · UTF-8"},
        {"one of each",
         {"one.txt", 1, 1, "windows-1252"},
         "one.txt · 1 line · 1 group · windows-1252"},
        {"empty, scanned", {"dir/e", 0, 0, "UTF-8"}, "e · 0 lines · 0 groups · UTF-8"},
        {"encoding unknown",
         {"/x/y z.log", 1234567, 1000, ""},
         "y z.log · 1,234,567 lines · 1,000 groups"},
    };
    for (const Case& given : cases) {
        EXPECT_EQ(detail_text::fileDetails(given.facts), given.text) << given.name;
    }
}

// The pairs sit on both sides of the points where a comma appears or the leading group grows: 999
// and 1000, 99999 and 100000. The last is the largest 64-bit value, whose 20 digits leave a
// leading group of two.
TEST(DetailTexts, NumbersAreGroupedByThousands) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {99999, "99,999"},
        {100000, "100,000"},
        {1000000, "1,000,000"},
        {18446744073709551615ULL, "18,446,744,073,709,551,615"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(detail_text::groupedNumber(number), text);
    }
}

TEST(DetailTexts, GroupsAreDescribedByTheirSizeAndPlace) {
    EXPECT_EQ(detail_text::groupPlace(3, 2, 57), "3 occurrences, group 2 of 57");
    EXPECT_EQ(detail_text::groupPlace(12000, 1, 1500), "12,000 occurrences, group 1 of 1,500");
    EXPECT_EQ(detail_text::groupSizeMark(3), "×3");
    EXPECT_EQ(detail_text::groupSizeMark(1234), "×1,234");
}

// 120 << 20 bytes reads as 120 MB. An unknown amount of free memory drops the second half of the
// sentence, while a known 0 is printed.
TEST(DetailTexts, ATooLargeOrderSaysWhatItNeeds) {
    EXPECT_EQ(detail_text::noMemoryToOrder(std::uint64_t{120} << 20, std::uint64_t{30} << 20),
              "Not enough memory to order the groups: it needs about 120 MB and 30 MB are free");
    EXPECT_EQ(detail_text::noMemoryToOrder(std::uint64_t{3} << 20, std::nullopt),
              "Not enough memory to order the groups: it needs about 3 MB");
    // Small needs are given in KB and rounded up, so 96 bytes become 1 KB, not 0.
    EXPECT_EQ(detail_text::noMemoryToOrder(96, 0),
              "Not enough memory to order the groups: it needs about 1 KB and 0 KB are free");
}

}  // namespace
}  // namespace lintwin
