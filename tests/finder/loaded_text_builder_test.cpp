/*
 * Feeds lines to a builder one at a time and reads the finished text back through
 * testing::linesOf, which checks both the splitting into lines and the state the builder is left
 * in by take().
 */
#include "finder/loaded_text_builder.h"

#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

using Lines = std::vector<std::string>;

TEST(LoadedTextBuilder, GivesBackTheLinesAddedForEitherRecordEnd) {
    struct Case {
        RecordEnd recordEnd;
        Lines lines;
    };
    // Lines hold what would end a record in the other mode: a NUL under LineBreak, LF and CR under
    // Nul. Without the length 3 the string would stop before its NUL.
    const Case cases[] = {
        {RecordEnd::LineBreak, {"a", "", std::string("n\0l", 3), " ", ""}},
        {RecordEnd::Nul, {"a\nb", "", "c\r", "\r\n", ""}},
        {RecordEnd::LineBreak, {}},
    };
    for (const Case& c : cases) {
        LoadedTextBuilder builder(c.recordEnd);
        for (const std::string& line : c.lines) {
            builder.addLine(line);
        }
        const LoadedText text = builder.take();
        EXPECT_EQ(testing::linesOf(text), c.lines);
        EXPECT_EQ(text.recordEnd(), c.recordEnd);
    }
}

TEST(LoadedTextBuilder, GrowsPastWhatWasReservedAndStartsAfreshAfterTake) {
    LoadedTextBuilder builder(RecordEnd::LineBreak);
    builder.reserve(10, 2);
    Lines lines;
    for (int i = 0; i < 100000; ++i) {
        lines.push_back("line " + std::to_string(i));
        builder.addLine(lines.back());
    }
    EXPECT_EQ(testing::linesOf(builder.take()), lines);
    builder.addLine("again");
    EXPECT_EQ(testing::linesOf(builder.take()), Lines{"again"});
}

}  // namespace
}  // namespace lintwin
