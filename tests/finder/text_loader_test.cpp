#include "text_loader.h"

#include "in_memory_files.h"
#include "plain_reference.h"
#include "text_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::linesOf;
using testing::loadText;
using testing::splitPlainly;
using Lines = std::vector<std::string>;

struct LineRuleCase {
    const char* name;
    std::string bytes;
    Lines lines;
    friend void PrintTo(const LineRuleCase& c, std::ostream* out) { *out << c.name; }
};

class LineRule : public ::testing::TestWithParam<LineRuleCase> {};

TEST_P(LineRule, SplitsLinesTheSameWhateverTheReadSize) {
    const LineRuleCase& c = GetParam();
    // One byte per read puts every CR LF pair across two reads at least once.
    for (const std::size_t bytesPerRead : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
        EXPECT_EQ(linesOf(loadText(c.bytes, bytesPerRead)), c.lines)
            << c.name << ", " << bytesPerRead << " bytes per read";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminators, LineRule,
    ::testing::Values(LineRuleCase{"Empty", "", {}},
                      LineRuleCase{"CrLf", "a\r\nb\r\na\r\n", {"a", "b", "a"}},
                      LineRuleCase{"LfOnly", "a\nb\na\n", {"a", "b", "a"}},
                      LineRuleCase{"CrOnly", "a\rb\ra\r", {"a", "b", "a"}},
                      LineRuleCase{"NoFinalTerminator", "a\r\nb\r\na", {"a", "b", "a"}},
                      LineRuleCase{"Mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
                      LineRuleCase{"LfCrIsTwoTerminators", "a\n\rb", {"a", "", "b"}},
                      LineRuleCase{"LfCrLf", "a\n\r\nb\n", {"a", "", "b"}},
                      LineRuleCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      LineRuleCase{"OnlyTerminators", "\n\r\n\r", {"", "", ""}},
                      LineRuleCase{"EmptyLinesKept", "\n\nx\n\n", {"", "", "x", ""}},
                      LineRuleCase{"FinalCrAlone", "a\r", {"a"}},
                      LineRuleCase{"BlanksAreText", " \t \n", {" \t "}},
                      LineRuleCase{"NulInsideLine",
                                   std::string("a\0b\na\0b\n", 8),
                                   {std::string("a\0b", 3), std::string("a\0b", 3)}},
                      LineRuleCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFx\nx\n", {"x", "x"}},
                      LineRuleCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", {}},
                      LineRuleCase{
                          "ByteOrderMarkOnlyAtStart", "x\n\xEF\xBB\xBFx", {"x", "\xEF\xBB\xBFx"}},
                      LineRuleCase{"PartialMarkIsText", "\xEF\xBB", {"\xEF\xBB"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLoader, ALargeFileReadInPartsAtOnceSplitsLikeAPlainReading) {
    // Parts of the file are read at once from 32 MiB on, in pieces of 1 MiB; put a CR LF
    // across one piece boundary, a lone CR at the end of another, and mixed line ends.
    constexpr std::size_t kPiece = TextLoader::kReadUnit;
    std::string bytes;
    int count = 0;
    const auto addLine = [&] {
        const char* const endings[] = {"\n", "\r\n", "\r"};
        bytes += "line " + std::to_string(count % 1000);
        bytes += std::string(static_cast<std::size_t>(count % 90), '.');
        bytes += endings[count++ % 3];
    };
    const auto placeAt = [&](std::size_t position, const char* text) {
        while (bytes.size() + 200 < position) {
            addLine();
        }
        bytes += std::string(position - bytes.size(), 'p');
        bytes += text;
    };
    placeAt(kPiece - 1, "\r\n");
    placeAt(2 * kPiece - 1, "\rc");
    while (bytes.size() < TextLoader::kParallelFrom + 9 * kPiece) {
        addLine();
    }
    ASSERT_EQ(bytes.substr(kPiece - 1, 2), "\r\n");
    ASSERT_EQ(bytes.substr(2 * kPiece - 1, 2), "\rc");
    bytes += "tail";
    EXPECT_EQ(linesOf(loadText(bytes)), splitPlainly(bytes));
}

TEST(TextLoader, AFileThatShrankSinceOpeningLoadsWhatIsThere) {
    testing::InMemoryFiles files;
    std::string bytes;
    for (int i = 0; bytes.size() < TextLoader::kParallelFrom + 3 * TextLoader::kReadUnit; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    files.add("shrunk", bytes).reportedSize = bytes.size() + 20 * TextLoader::kReadUnit;
    LoadedText text;
    TextLoader loader(files.open("shrunk").source, text);
    SliceBudget budget = SliceBudget::unlimited();
    while (loader.step(budget)) {
    }
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    EXPECT_EQ(linesOf(text), splitPlainly(bytes));
}

TEST(TextLoader, ReadsAFileLargerThanItsReportedSize) {
    testing::InMemoryFiles files;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        bytes += "line " + std::to_string(i) + "\n";
    }
    files.add("grown", bytes).reportedSize = 10;
    LoadedText text;
    TextLoader loader(files.open("grown").source, text);
    SliceBudget budget = SliceBudget::unlimited();
    while (loader.step(budget)) {
    }
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    ASSERT_EQ(text.lineCount(), 5000u);
    EXPECT_EQ(text.line(4999), "line 4999");
    EXPECT_EQ(loader.bytesRead(), bytes.size());
}

TEST(TextLoader, AFailedReadLeavesNoHalfLoadedText) {
    testing::InMemoryFiles files;
    testing::InMemoryFile& file = files.add("bad", std::string(3 << 20, 'x') + "\n");
    file.failAfter = 2 << 20;
    LoadedText text;
    TextLoader loader(files.open("bad").source, text);
    SliceBudget budget = SliceBudget::unlimited();
    while (loader.step(budget)) {
    }
    EXPECT_EQ(loader.state(), TextLoader::State::Failed);
    EXPECT_EQ(loader.error(), "Input/output error");
    EXPECT_EQ(text.lineCount(), 0u);
}

TEST(TextLoader, RefusesAFileTooLargeForTheMemoryLeft) {
    testing::InMemoryFiles files;
    files.add("big", std::string(3 << 20, 'x'));
    LoadedText text;
    const MemoryProbe fourMegabytesFree = [] { return std::optional<std::uint64_t>(4 << 20); };
    TextLoader loader(files.open("big").source, text, fourMegabytesFree);
    SliceBudget budget = SliceBudget::unlimited();
    EXPECT_FALSE(loader.step(budget));
    EXPECT_EQ(loader.state(), TextLoader::State::Failed);
    EXPECT_EQ(loader.error(),
              "Not enough memory for the file: it needs about 7 MB and 4 MB are free");
    EXPECT_EQ(text.lineCount(), 0u);
}

TEST(TextLoader, StopKeepsTheWholeLinesReadSoFar) {
    testing::InMemoryFiles files;
    files.add("f", "one\ntwo\nthr").bytesPerRead = 5;  // the first read ends inside "two"
    LoadedText text;
    TextLoader loader(files.open("f").source, text);
    SliceBudget oneRead = SliceBudget::forUnits(1);
    ASSERT_TRUE(loader.step(oneRead));
    loader.stop();
    EXPECT_EQ(loader.state(), TextLoader::State::Stopped);
    EXPECT_EQ(linesOf(text), Lines{"one"});
}

}  // namespace
}  // namespace lintwin
