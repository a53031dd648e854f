// The keys lines are compared by: each made as the plain reference makes it, whole or a
// bounded piece at a time, so that every path that scans keys finds the same groups.
#include "finder/comparison_keys.h"

#include "finder/loaded_text_builder.h"
#include "support/plain_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

namespace lintwin {
namespace {

using testing::comparisonKeyPlainly;

// Leaving out the last argument puts no limit on the key's length, so the key is all that follows
// the skipped part; a limit counts characters, not bytes.
Comparison skipping(std::size_t fields, std::size_t chars,
                    std::optional<std::size_t> check = std::nullopt) {
    Comparison comparison;
    comparison.skipFields = fields;
    comparison.skipChars = chars;
    comparison.checkChars = check;
    return comparison;
}

// A list that does not parse yields the variant's other alternative, and std::get then throws, so
// a mistyped list fails its test instead of quietly comparing whole lines.
Comparison keyed(std::string_view list, std::string separator = "\t") {
    Comparison comparison;
    comparison.keyFields = std::get<std::vector<FieldRange>>(parseFieldList(list));
    comparison.fieldSeparator = std::move(separator);
    return comparison;
}

// Works on its own copy and sets both flags, so it can wrap either builder above, and a flag
// passed as false is switched off rather than left alone.
Comparison folded(Comparison comparison, bool ignoreCase, bool ignoreSpace) {
    comparison.ignoreCase = ignoreCase;
    comparison.ignoreSpace = ignoreSpace;
    return comparison;
}

// The key string starts with five bytes of its own, so code that clears or overwrites its output
// instead of appending to it is caught. Those five bytes are cut off again before the key is
// compared.
std::string appendedKey(std::string_view line, const Comparison& comparison) {
    KeyScratch scratch;
    std::string key = "kept:";
    appendComparisonKey(line, comparison, scratch, key);
    EXPECT_TRUE(key.starts_with("kept:")) << "a key is appended";
    return key.substr(5);
}

// Makes keys by the other route, for a whole loaded text at once, where the keys of neighbouring
// lines could disturb each other. They are copied into strings because the text and its keys both
// end with this function.
std::vector<std::string> keysOfText(const std::vector<std::string>& lines,
                                    const Comparison& comparison) {
    LoadedTextBuilder builder(RecordEnd::LineBreak);
    for (const std::string& line : lines) {
        builder.addLine(line);
    }
    const LoadedText text = builder.take();
    const CopiedKeys keys = comparisonKeys(text, comparison);
    std::vector<std::string> made;
    for (std::size_t i = 0; i < keys.lineCount(); ++i) {
        made.emplace_back(keys.key(i));
    }
    return made;
}

TEST(ComparisonKeys, AreTheFieldsAndCharactersAsked) {
    struct Case {
        const char* name;
        std::string line;
        Comparison comparison;
        std::string key;
    };
    // The rows fix the order of steps: skip fields, skip characters, cut to the limit, then fold
    // case and trim blanks. With a limit of 3, "  ab" is cut to "  a" and trimmed to "a"; trimming
    // first would give "ab". Likewise a sharp s counts as one character for the limit and only
    // then becomes "ss". Trimming touches just the ends of the whole key, so the blank after the
    // comma in ", a" stays.
    const Case cases[] = {
        {"one field skipped, its blanks kept", "1 apple", skipping(1, 0), " apple"},
        {"fields are blanks then non-blanks", " \t1  2 x", skipping(2, 0), " x"},
        {"more fields skipped than there are", "a b", skipping(5, 0), ""},
        {"characters skipped after fields", "1 apple", skipping(1, 2), "pple"},
        {"characters are UTF-8 sequences", "\xC3\xA9t\xC3\xA9", skipping(0, 1, 2), "t\xC3\xA9"},
        {"a four-byte character is one", "\xF0\x9F\x98\x80x", skipping(0, 1), "x"},
        {"each byte of bad UTF-8 is one", "\xE2\x82x\xFF", skipping(0, 2, 1), "x"},
        {"an overlong form is bytes", "\xC0\xAFz", skipping(0, 1), "\xAFz"},
        {"a surrogate's bytes are bytes", "\xED\xA0\x80z", skipping(0, 1, 2), "\xA0\x80"},
        {"a most of characters", "abc", skipping(0, 0, 2), "ab"},
        {"a most beyond the line", "abc", skipping(0, 1, 9), "bc"},
        {"folding after the cut: \xC3\x9F is one character",
         "\xC3\x9F"
         "ab",
         folded(skipping(0, 0, 1), true, false), "ss"},
        {"blanks folded last, after the cut", "  ab", folded(skipping(0, 0, 3), false, true), "a"},
        {"one key field", "a,x", keyed("2", ","), "x"},
        {"key fields joined by the separator", "a,b,c,d", keyed("1,3-4", ","), "a,c,d"},
        {"a field named twice goes in once", "a,b,c", keyed("2,1-2", ","), "a,b"},
        {"fields in the line's order", "a,b,c", keyed("3,1", ","), "a,c"},
        {"runs that touch are one stretch", "a,b,c,d", keyed("3-4,2", ","), "b,c,d"},
        {"runs that touch, on a line short of them", "a,b", keyed("2,3", ","), "b"},
        {"missing fields give nothing", "a,b", keyed("1,3-5", ","), "a"},
        {"no field at all: empty", "a,b", keyed("3", ","), ""},
        {"empty fields that exist", ",", keyed("1-2", ","), ","},
        {"the last field", "a,b,c", keyed("last", ","), "c"},
        {"a run to the last", "a,b,c", keyed("2-", ","), "b,c"},
        {"a run to the last of one field", "a", keyed("2-last", ","), ""},
        {"tab by default", "a\tb\tc", keyed("2"), "b"},
        {"a separator of several bytes",
         "a\xC3\xA9"
         "b\xC3\xA9"
         "c",
         keyed("2-3", "\xC3\xA9"),
         "b\xC3\xA9"
         "c"},
        {"blanks trimmed across fields", " , a,b ", folded(keyed("1-2", ","), false, true), ", a"},
        {"a blank separator trimmed with the blanks", "a b ",
         folded(keyed("2-3", " "), false, true), "b"},
        {"case folded in fields", "A,\xC3\x89", folded(keyed("2", ","), true, false), "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is held to the written answer first, because the longer and drawn tests
        // below have nothing but the reference to go by.
        EXPECT_EQ(comparisonKeyPlainly(c.line, c.comparison), c.key) << "the reference";
        EXPECT_EQ(appendedKey(c.line, c.comparison), c.key);
        // The second line makes sure the first key ends where its own line does.
        EXPECT_EQ(keysOfText({c.line, "z"}, c.comparison).front(), c.key);
    }
}

TEST(ComparisonKeys, OfLinesLongerThanAPieceAreMadeAsShortOnes) {
    // A field takes at least eight bytes, so three mebibytes hold fewer than 400000 of them and
    // field 9999999 is missing, which must give an empty key. The line ends in a comma, so its
    // last field exists but is empty.
    const std::string many = [] {
        std::string line;
        for (int i = 0; line.size() < (3u << 20); ++i) {
            line += "F\xC3\x89ld " + std::to_string(i) + ",";
        }
        return line;
    }();
    // The cuts between pieces fall inside fields, at a two-byte character, and between runs.
    const Comparison comparisons[] = {
        folded(keyed("1,3-last", ","), true, false),
        folded(keyed("2-100000,last", ","), true, true),
        folded(skipping(3, 5, 2u << 20), true, true),
        keyed("2-", "\xC3\x89"),
        keyed("9999999", ","),
    };
    for (const Comparison& comparison : comparisons) {
        // The leading blank moves every later byte along by one, so a cut that falls between two
        // characters in one line can fall within a character in the other. The short line shares
        // the text with them and must come out unharmed.
        const std::vector<std::string> keys = keysOfText({"short", many, " " + many}, comparison);
        EXPECT_EQ(keys[1], comparisonKeyPlainly(many, comparison));
        EXPECT_EQ(keys[2], comparisonKeyPlainly(" " + many, comparison));
        EXPECT_EQ(keys[0], comparisonKeyPlainly("short", comparison));
    }
}

TEST(ComparisonKeys, FoldedLongerThanTheirLinesAreKeptWhole) {
    // U+0390 folds to three characters, six bytes from two: the keys outgrow the lines they
    // would stand in, for a line longer than a unit and for a unit of many short lines.
    std::string longLine;
    while (longLine.size() < (3u << 20)) {
        longLine += "\xCE\x90";
    }
    // Each of these lines has five bytes and a key of thirteen: one for the a and six for each of
    // the two letters.
    const std::vector<std::string> shortLines(40000, "a\xCE\x90\xCE\x90");
    Comparison comparison;
    comparison.ignoreCase = true;
    std::vector<std::string> lines = shortLines;
    lines.push_back(longLine);
    const std::vector<std::string> keys = keysOfText(lines, comparison);
    ASSERT_EQ(keys.size(), lines.size());
    EXPECT_EQ(keys.front(), comparisonKeyPlainly(shortLines.front(), comparison));
    // The last short line stands right before the long one, so its key would show damage if the
    // growth of either ran into its neighbour.
    EXPECT_EQ(keys[shortLines.size() - 1], keys.front());
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both keys, about nine
    // mebibytes each.
    EXPECT_TRUE(keys.back() == comparisonKeyPlainly(longLine, comparison));
}

TEST(ComparisonKeys, AgreeWithThePlainReferenceOnDrawnLines) {
    // The seed is fixed so that a failing round can be met again on the next run.
    std::mt19937 random(17);
    // The pieces are chosen to nearly match what the code looks for: "\xE2\x82" is the first two
    // bytes of the three-byte separator below, and "last" is a word of the field lists but plain
    // text in a line.
    const std::string alphabet[] = {"a",        "B",        " ",        "\t",   ",",
                                    "\xC3\x89", "\xC3\x9F", "\xE2\x82", "\xFF", "\xE2\x82\xAC",
                                    "last"};
    const char* lists[] = {"1", "2", "last", "2-", "-2", "1,3", "3,1-2", "2-last,1", "1-last"};
    const std::string separators[] = {",", " ", "\t", "\xE2\x82\xAC"};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (std::size_t i = random() % 12; i > 0; --i) {
            line += alphabet[random() % std::size(alphabet)];
        }
        // About half the rounds pick fields by list and half skip fields and characters. A limit,
        // when there is one, is 1 to 4 characters, and lines have at most eleven pieces, so skips
        // and limits often reach past the end.
        Comparison comparison =
            random() % 2 == 0
                ? keyed(lists[random() % std::size(lists)],
                        separators[random() % std::size(separators)])
                : skipping(random() % 3, random() % 3,
                           random() % 2 == 0 ? std::optional<std::size_t>() : 1 + random() % 4);
        comparison = folded(comparison, random() % 2 == 0, random() % 2 == 0);
        ASSERT_EQ(appendedKey(line, comparison), comparisonKeyPlainly(line, comparison))
            << ::testing::PrintToString(line) << " round " << round;
    }
}

TEST(ComparisonKeys, EndWhereTheyStandOnceStopped) {
    LoadedTextBuilder builder(RecordEnd::LineBreak);
    for (int i = 0; i < 1000000; ++i) {
        builder.addLine("Line " + std::to_string(i % 1000));
    }
    const LoadedText text = builder.take();
    Comparison comparison;
    comparison.ignoreCase = true;
    // Already set before the work begins, so the result must report itself stopped whatever the
    // speed of the machine.
    const std::atomic<bool> stop = true;
    EXPECT_TRUE(
        comparisonKeys(text, comparison, systemMemoryAvailable, UINT64_MAX, 2, &stop).stopped());
    const std::atomic<bool> going = false;
    const CopiedKeys made =
        comparisonKeys(text, comparison, systemMemoryAvailable, UINT64_MAX, 2, &going);
    EXPECT_FALSE(made.stopped());
    EXPECT_EQ(made.lineCount(), text.lineCount());
    EXPECT_EQ(made.key(999999), "line 999");
}

}  // namespace
}  // namespace lintwin
