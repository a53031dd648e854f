#include "finder/entry_of_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace lintwin {
namespace {

ScanResults resultsOf(const std::vector<std::uint64_t>& lines,
                      const std::vector<std::size_t>& starts) {
    ScanResults results;
    results.entryLines.assign(lines.begin(), lines.end());
    results.groupStarts.assign(starts.begin(), starts.end());
    return results;
}

// The entries are read eight at a time, so lines are looked for in every place of a block,
// in the last whole block and in the part block after it.
TEST(EntryOfLine, FindsTheEntryOfEachRepeatedLineAndNothingForOthers) {
    std::vector<std::uint64_t> lines;
    for (std::uint64_t line = 0; line < 21; ++line) {
        lines.push_back(line * 3 + 1);
    }
    const ScanResults results = resultsOf(lines, {0, 7, 15});
    for (std::size_t entry = 0; entry < lines.size(); ++entry) {
        EXPECT_EQ(entryOfLine(results, lines[entry]), entry) << lines[entry];
        EXPECT_FALSE(entryOfLine(results, lines[entry] + 1)) << lines[entry] + 1;
    }
    EXPECT_FALSE(entryOfLine(results, 0));
    EXPECT_FALSE(entryOfLine(results, UINT64_MAX));
    EXPECT_FALSE(entryOfLine(ScanResults{}, 0));
}

// Groups are not in line order: a later group may hold an earlier line.
TEST(EntryOfLine, LooksThroughEveryGroup) {
    const ScanResults results = resultsOf({5, 9, 2, 30, 0, 7, 8, 11, 12, 4}, {0, 2, 4, 8});
    EXPECT_EQ(entryOfLine(results, 0), 4U);
    EXPECT_EQ(entryOfLine(results, 4), 9U);
    EXPECT_EQ(entryOfLine(results, 2), 2U);
}

}  // namespace
}  // namespace lintwin
