// The search that stops at the first repeated line: it answers what the whole search finds,
// reads no further than it must, and hands over to the whole search when the lines it has
// seen would not fit in its budget.
#include "finder/search/first_repeat.h"

#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lintwin {
namespace {

using namespace std::string_literals;
using testing::InMemoryFile;
using testing::InMemoryFiles;
using testing::MemoryScratch;

constexpr std::uint64_t kRoomyBudget = std::uint64_t{1} << 30;
// The default 100000 lines of distinctLinesThen come to 1988890 bytes of text, nearly twice this 1
// MiB, while the 1 GiB above is far more than the size of any text searched here.
constexpr std::uint64_t kSmallBudget = 1 << 20;

// Distinct lines that take far more than kSmallBudget as keys, then `last`.
std::string distinctLinesThen(std::string_view last, int lines = 100000) {
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += "distinct line " + std::to_string(line) + "\n";
    }
    return text + std::string(last);
}

// Opens "f" anew on every call, so a test can change the file's bytes between two calls. The
// scratch space stays with the caller, who can count its files once the search is over.
std::variant<bool, SearchFailure> answer(const InMemoryFiles& files,
                                         const RepeatSearchOptions& options,
                                         ScratchSpace& scratch) {
    OpenOutcome opened = files.openStream("f");
    EXPECT_FALSE(opened.failed()) << opened.error;
    return hasRepeatedLine(std::move(opened.source), options, systemMemoryAvailable, scratch);
}

// Each case runs four ways, as file and stream and with both budgets. These may change how the
// search works but not its answer, so one expected value serves all four.
TEST(FirstRepeat, AnswersWhatTheListingFinds) {
    Comparison folded;
    folded.ignoreCase = true;
    folded.ignoreSpace = true;
    struct Case {
        std::string name;
        std::string bytes;
        bool repeated;
        RecordEnd recordEnd = RecordEnd::LineBreak;
        Comparison comparison = {};
    };
    // The s suffix keeps the NULs inside a literal, which would otherwise end at the first one.
    // With RecordEnd::Nul, "a\nb\0a\rb\0" holds the records "a\nb" and "a\rb", which differ; split
    // at line breaks it would repeat both a and b.
    const Case cases[] = {
        {"empty", "", false},
        {"one line", "a\n", false},
        {"a last line without terminator", "a\nb\na", true},
        {"CR, CR LF and LF are one terminator each", "a\rb\r\nc\na\r\n", true},
        {"a CR LF is not an empty line between", "a\r\nb\r\n", false},
        {"empty lines are never repeats", "\n\n\r\r\n", false},
        {"a prefix is not the line", "ab\na\n", false},
        {"the UTF-8 mark is not part of the first line",
         "\xEF\xBB\xBF"
         "a\na\n",
         true},
        {"a mark alone", "\xEF\xBB\xBF", false},
        {"UTF-16 is decoded as the listing decodes it",
         "\xFF\xFE"
         "a\0\n\0a\0"s,
         true},
        {"records end at NUL only", "a\nb\0a\rb\0"s, false, RecordEnd::Nul},
        {"records that repeat", "a\nb\0a\nb"s, true, RecordEnd::Nul},
        {"folded keys", " A\na \n", true, RecordEnd::LineBreak, folded},
        {"folded to empty", " \n\t\n", false, RecordEnd::LineBreak, folded},
        {"mixed lines", testing::mixedLines(20000), true},
        {"the repeat past many distinct lines", distinctLinesThen("distinct line 7\n"), true},
        {"many distinct lines", distinctLinesThen("other\n"), false},
        {"a repeat past what is read alone", distinctLinesThen("distinct line 1\n", 500000), true},
        {"a repeated line longer than a line read alone may be",
         "a\n" + std::string(300000, 'l') + "\n" + std::string(300000, 'l') + "\n", true},
    };
    for (const Case& c : cases) {
        for (const bool stream : {false, true}) {
            for (const std::uint64_t budget : {kRoomyBudget, kSmallBudget}) {
                SCOPED_TRACE(c.name + (stream ? ", stream" : ", file") +
                             (budget == kSmallBudget ? ", small budget" : ""));
                InMemoryFiles files;
                InMemoryFile& file = files.add("f", c.bytes);
                file.stream = stream;
                file.bytesPerRead = stream ? 1 : 1 << 20;  // every CR LF split by a read
                // Longer texts would need a read for every byte, so they get larger pieces. 4099
                // is odd, so the ends of the reads keep shifting against any power-of-two block.
                if (stream && c.bytes.size() > 100000) {
                    file.bytesPerRead = 4099;
                }
                RepeatSearchOptions options;
                options.budget = budget;
                options.recordEnd = c.recordEnd;
                options.comparison = c.comparison;
                MemoryScratch scratch;
                const std::variant<bool, SearchFailure> found = answer(files, options, scratch);
                // std::get throws when the variant holds the other alternative, so a failed search
                // has to end the test here.
                ASSERT_TRUE(std::holds_alternative<bool>(found));
                EXPECT_EQ(std::get<bool>(found), c.repeated);
            }
        }
    }
}

// The repeated line is the last one generated and comes again right after itself at the end, so no
// early answer is possible: nearly 2 MB of distinct lines pass first, against a budget of 1 MiB.
TEST(FirstRepeat, HandsOverToTheWholeSearchWhenTheLinesSeenDoNotFit) {
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "file");
        InMemoryFiles files;
        InMemoryFile& file = files.add("f", distinctLinesThen("distinct line 99999\n"));
        file.stream = stream;
        RepeatSearchOptions options;
        options.budget = kSmallBudget;
        MemoryScratch scratch;
        const std::variant<bool, SearchFailure> found = answer(files, options, scratch);
        ASSERT_TRUE(std::holds_alternative<bool>(found));
        EXPECT_TRUE(std::get<bool>(found));
        EXPECT_GT(scratch.created(), 0) << "the whole search worked in scratch files";
        // The scratch space itself still exists here, so a count of zero means the search gave up
        // its files before it returned.
        EXPECT_EQ(scratch.alive(), 0);
    }
}

TEST(FirstRepeat, ReadsNoFurtherThanTheFirstRepeat) {
    // A read past the first megabyte fails: an answer shows it was not made.
    const std::string text = distinctLinesThen("distinct line 3\n") + std::string(8 << 20, 'x');
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "file");
        InMemoryFiles files;
        InMemoryFile& file = files.add("f", text);
        file.stream = stream;
        // The limit lies 1 MiB past the end of the repeated line, which leaves room for reading
        // ahead in blocks but not for going through the 8 MiB of x.
        file.failAfter = text.size() - (8 << 20) + (1 << 20);
        RepeatSearchOptions options;
        options.budget = kRoomyBudget;
        MemoryScratch scratch;
        const std::variant<bool, SearchFailure> found = answer(files, options, scratch);
        ASSERT_TRUE(std::holds_alternative<bool>(found));
        EXPECT_TRUE(std::get<bool>(found));

        file.bytes.replace(text.size() - (8 << 20) - 2, 1, "X");  // no repeat now
        const std::variant<bool, SearchFailure> failed = answer(files, options, scratch);
        // Without a repeat the search has to read on and meets the limit. This shows that the
        // limit works, and so that the answer above was found before it.
        ASSERT_TRUE(std::holds_alternative<SearchFailure>(failed));
        EXPECT_TRUE(std::holds_alternative<ReadFailed>(std::get<SearchFailure>(failed)));
    }
}

}  // namespace
}  // namespace lintwin
