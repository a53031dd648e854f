/*
 * Checks the parallel copy writer against a simple reference that builds the same copy directly
 * from the file's bytes. Generated text is loaded and scanned to the end, and the scan results
 * with a removal rule make a copy, which writeCopy sends to an in-memory output. One test compares
 * whole outputs; the other makes the output fail part way and checks what had arrived by then.
 */
#include "cli/copy_writer.h"

#include "finder/duplicate_scan.h"
#include "support/captured_output.h"
#include "support/plain_reference.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lintwin {
namespace {

using testing::CapturedOutput;
using testing::OutputFailingAfter;
using Kept = RemovalRule::Kept;

ScanResults scanAll(const LoadedText& text) {
    DuplicateScan scan(text, 2);
    runToEnd(scan);
    return scan.takeResults();
}

// Lines of `length` bytes, one in three a repeat of an earlier one; of no length, all one.
std::string manyLines(std::size_t lines, std::size_t length) {
    std::string file;
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line = length == 0 ? "r" : std::to_string(i % 3 == 0 ? i / 7 : i) + ':';
        // Taking the larger size means padding never cuts a number short, and leaves "r" whole at
        // length 0.
        line.resize(std::max<std::size_t>(length, line.size()), 'x');
        file += line + (i % 5 == 0 ? "\r\n" : "\n");
    }
    return file;
}

// Pieces are cut at line boundaries, anywhere among the removed lines; whatever the cut and
// the number of threads, the copy is the one made plainly.
TEST(CopyWriter, WritesTheCopyInOrderOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        std::string file;
    };
    const std::string many = manyLines(200003, 12);
    const Case cases[] = {
        {"an empty file", ""},
        {"a mark alone", "\xEF\xBB\xBF"},
        {"a few lines", "a\nb\na\nc\nb"},
        {"many short lines, the last without its end", many + "7:xxxxxxxxxx"},
        {"many lines after a mark", "\xEF\xBB\xBF" + many},
        {"long lines, few to a piece", manyLines(3000, 3000)},
        {"a line longer than a piece", manyLines(5, 3 << 20)},
        {"every line a repeat of the first", manyLines(300000, 0)},
        {"a UTF-16 file", "\xFF\xFE" + testing::utf8ToUtf16Plainly(many.substr(0, 50000), true)},
    };
    for (const Case& c : cases) {
        const LoadedText text = testing::loadText(c.file);
        // One scan serves all four rules and every worker count.
        const ScanResults results = scanAll(text);
        for (const RemovalRule rule :
             {RemovalRule{Kept::First, false}, RemovalRule{Kept::Last, false},
              RemovalRule{Kept::None, false}, RemovalRule{Kept::First, true}}) {
            const std::string expected = testing::copyWithoutRepeatsPlainly(c.file, false, rule);
            const CopyWithoutRepeats copy(text, results, rule);
            for (const std::size_t workers : {1, 3, 8}) {
                CapturedOutput out;
                writeCopy(copy, text, out, workers);
                EXPECT_FALSE(out.failure()) << c.name;
                // EXPECT_TRUE on the comparison keeps texts of megabytes out of the failure
                // message.
                EXPECT_TRUE(out.text == expected)
                    << c.name << ", rule " << static_cast<int>(rule.kept)
                    << (rule.adjacentOnly ? " of runs" : "") << ", on " << workers << " threads";
            }
        }
    }
}

TEST(CopyWriter, AFailedWriteStopsTheRestAndStaysInTheOutput) {
    const std::string file = manyLines(200000, 12);
    const LoadedText text = testing::loadText(file);
    const ScanResults results = scanAll(text);
    const CopyWithoutRepeats copy(text, results);
    const std::string expected = testing::copyWithoutRepeatsPlainly(file);
    for (const std::size_t workers : {1, 8}) {
        OutputFailingAfter out(2);
        writeCopy(copy, text, out, workers);
        // Fatal, since the next line dereferences the failure.
        ASSERT_TRUE(out.failure());
        EXPECT_EQ(out.failure()->reason, "No space left on device");
        EXPECT_FALSE(out.text.empty());
        EXPECT_LT(out.text.size(), expected.size());
        // With the size checks, this requires a non-empty, strictly shorter prefix: a later piece
        // written after a gap would break it.
        EXPECT_TRUE(expected.starts_with(out.text)) << "pieces out of order";
    }
}

}  // namespace
}  // namespace lintwin
