/*
 * Checks that listing duplicates, or counting their groups, gives the same bytes in the same order
 * on one thread and on several. A helper builds a text, the scan results that describe its groups
 * and the listing expected from them, so no real scan is run. The writer's output is captured and
 * compared with that listing. Further cases put a group at the very end of the text and make the
 * output fail partway.
 */
#include "cli/entry_writer.h"

#include "cli/entry_line_format.h"
#include "finder/loaded_text_builder.h"
#include "finder/result_entry.h"
#include "support/captured_output.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CapturedOutput;
using testing::OutputFailingAfter;

// A text of `groups` groups of three lines each, spread over the text, with lines of
// `length` bytes; in a folded text the lines of a group differ in case.
struct GroupedText {
    // The entries in `results` are line indexes into `text`, counted from 0, and `expected` is the
    // plain listing of those entries, whose line numbers count from 1.
    LoadedText text;
    ScanResults results;
    std::string expected;
};

// `length` must leave room for the group's number and colon, or cut-off lines of different groups
// could become equal. The longest here, "199999:", takes 7 of 12 bytes.
GroupedText groupedText(std::size_t groups, std::size_t length, GroupText groupText) {
    LoadedTextBuilder builder(RecordEnd::LineBreak);
    std::vector<std::string> lines;
    for (std::size_t copy = 0; copy < 3; ++copy) {
        for (std::size_t group = 0; group < groups; ++group) {
            std::string line = std::to_string(group) + ':';
            // In a folded text only the middle copy gets a capital filler, so a writer that
            // repeated the first line's text for the whole group would not match.
            line.resize(length, groupText == GroupText::PerLine && copy == 1 ? 'X' : 'x');
            builder.addLine(line);
            lines.push_back(line);
        }
    }
    GroupedText made{builder.take(), {}, {}};
    for (std::size_t group = 0; group < groups; ++group) {
        // The start is taken before the group's own entries are added, so the starts run 0, 3, 6
        // and so on, with no closing value after the last group.
        made.results.groupStarts.push_back(made.results.entryLines.size());
        for (std::size_t copy = 0; copy < 3; ++copy) {
            const std::size_t line = copy * groups + group;
            made.results.entryLines.push_back(line);
            made.expected += formatResultEntry(line + 1, lines[line]) + '\n';
        }
    }
    return made;
}

TEST(EntryWriter, WritesEveryEntryInOrderOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        std::size_t groups;
        std::size_t length;
        GroupText groupText;
    };
    const Case cases[] = {
        {"no entries", 0, 10, GroupText::Shared},
        {"a few", 3, 10, GroupText::Shared},
        {"many short lines", 200000, 12, GroupText::Shared},
        // Lines of up to 64 bytes are copied in moves of 16, 32 or 64: each edge.
        {"lines filling a 16-byte move", 20000, 16, GroupText::Shared},
        {"lines one past a 16-byte move", 20000, 17, GroupText::Shared},
        {"lines filling a 32-byte move", 20000, 32, GroupText::Shared},
        {"lines one past a 32-byte move", 20000, 33, GroupText::Shared},
        {"lines filling a 64-byte move", 20000, 64, GroupText::Shared},
        {"lines one past a 64-byte move", 20000, 65, GroupText::Shared},
        {"long lines, few to a piece", 2000, 3000, GroupText::Shared},
        {"a line longer than a piece", 5, 3 << 20, GroupText::Shared},
        {"lines printed as each stands", 200000, 12, GroupText::PerLine},
    };
    // The made text is shared by the runs on 1, 3 and 8 threads, so a difference between them can
    // come only from how the work was divided.
    for (const Case& c : cases) {
        const GroupedText made = groupedText(c.groups, c.length, c.groupText);
        for (const std::size_t workers : {1, 3, 8}) {
            CapturedOutput out;
            writeEntries(made.text, made.results, c.groupText, EntryLineFormat(), out, workers);
            EXPECT_FALSE(out.failure()) << c.name;
            // Comparing inside EXPECT_TRUE keeps a failure to the case's name and thread count.
            // EXPECT_EQ would print both texts, which reach 45 MiB for 15 lines of 3 MiB.
            EXPECT_TRUE(out.text == made.expected) << c.name << " on " << workers << " threads";
        }
    }
}

// Pieces hold whole groups: each group is counted once, whichever piece and thread it falls in.
TEST(EntryWriter, CountsEveryGroupOnceInOrderOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        std::size_t groups;
        std::size_t length;
    };
    const Case cases[] = {
        {"no groups", 0, 10},
        {"a few", 3, 10},
        {"many short lines", 200000, 12},
        {"long lines, few to a piece", 2000, 3000},
        {"a line longer than a piece", 5, 3 << 20},
    };
    for (const Case& c : cases) {
        const GroupedText made = groupedText(c.groups, c.length, GroupText::Shared);
        std::string expected;
        for (std::size_t group = 0; group < c.groups; ++group) {
            std::string line = std::to_string(group) + ':';
            line.resize(c.length, 'x');
            // A row holds the count, the number of the group's first line and its text. The first
            // copy fills the first `groups` lines, so group 0 of length 10 gives 3, 1 and
            // "0:xxxxxxxx".
            expected += "3\t" + std::to_string(group + 1) + '\t' + line + '\n';
        }
        for (const std::size_t workers : {1, 3, 8}) {
            CapturedOutput out;
            writeGroupCounts(made.text, made.results, EntryLineFormat(), out, workers);
            EXPECT_FALSE(out.failure()) << c.name;
            EXPECT_TRUE(out.text == expected) << c.name << " on " << workers << " threads";
        }
    }
}

TEST(EntryWriter, WritesAGroupWhoseTextEndsTheFile) {
    // The text is held in a buffer of its own size: a move of a fixed size from a line near
    // its end must not read past it. Empty lines are never found, but are written as any.
    for (const std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64}) {
        const std::string line(length, 'q');
        // The second line has no line break, so its last byte is the last of the text. Two empty
        // lines need both breaks, since a single "\n" would make only one line.
        const LoadedText text = testing::loadText(length == 0 ? "\n\n" : line + '\n' + line);
        ScanResults results;
        results.groupStarts = {0};
        results.entryLines = {0, 1};
        for (const GroupText groupText : {GroupText::Shared, GroupText::PerLine}) {
            CapturedOutput out;
            writeEntries(text, results, groupText, EntryLineFormat(), out, 1);
            EXPECT_EQ(out.text, "[1]\t" + line + "\n[2]\t" + line + '\n') << length;
        }
    }
}

TEST(EntryWriter, AFailedWriteStopsTheRestAndStaysInTheOutput) {
    const GroupedText made = groupedText(200000, 12, GroupText::Shared);
    for (const std::size_t workers : {1, 8}) {
        OutputFailingAfter out(2);
        writeEntries(made.text, made.results, GroupText::Shared, EntryLineFormat(), out, workers);
        // This has to be an ASSERT, as the next line reads through the failure and must not run
        // when there is none.
        ASSERT_TRUE(out.failure());
        EXPECT_EQ(out.failure()->reason, "No space left on device");
        EXPECT_FALSE(out.text.empty());
        EXPECT_LT(out.text.size(), made.expected.size());
        // What was written must be a beginning of the full listing: with 8 threads, a later piece
        // may be ready before the failing one, and it must not be written after it.
        EXPECT_TRUE(made.expected.starts_with(out.text)) << "pieces out of order";
    }
}

}  // namespace
}  // namespace lintwin
