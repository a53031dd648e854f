// Several files searched as one text: lines numbered across them, each entry naming its file
// and numbered in it, each file keeping its own line rules.
#include "cli/command_line.h"

#include "finder/result_entry.h"
#include "support/captured_output.h"
#include "support/cli_run.h"
#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"
#include "support/plain_reference.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {
namespace {

using testing::CliRun;
using testing::runCli;

using namespace std::string_literals;
using testing::InMemoryFiles;
using testing::MemoryScratch;

TEST(SeveralFiles, EachEntryNamesItsFileAndItsLineThere) {
    struct Case {
        std::string name;
        std::vector<std::string> bytes;  // of files a, b, c; "-" is read as standard input
        std::vector<std::string_view> arguments;
        std::string out;
    };
    const Case cases[] = {
        {"a line shared across them, file then line order",
         {"x\nshared\ny\n", "shared\nz\nx\n"},
         {"a", "b"},
         "a:[1]\tx\nb:[3]\tx\na:[2]\tshared\nb:[1]\tshared\n"},
        {"the files' order is the text's",
         {"x\nshared\ny\n", "shared\nz\nx\n"},
         {"b", "a"},
         "b:[1]\tshared\na:[2]\tshared\nb:[3]\tx\na:[1]\tx\n"},
        {"a UTF-8 mark in the second file is not part of its first line",
         {"shared\n", "\xEF\xBB\xBFshared\n"},
         {"a", "b"},
         "a:[1]\tshared\nb:[1]\tshared\n"},
        {"marks in both, and a file of a mark alone has no line",
         {"\xEF\xBB\xBFshared\n", "\xEF\xBB\xBF", "\xEF\xBB\xBFshared"},
         {"a", "b", "c"},
         "a:[1]\tshared\nc:[1]\tshared\n"},
        {"a last line without terminator ends at its file's end",
         {"ab\nx", "x\nab"},
         {"a", "b"},
         "a:[1]\tab\nb:[2]\tab\na:[2]\tx\nb:[1]\tx\n"},
        {"a final CR does not pair with the next file's LF",
         {"q\r", "\nq\n"},
         {"a", "b"},
         "a:[1]\tq\nb:[2]\tq\n"},
        {"an empty file between holds no line",
         {"q\n", "", "q\n"},
         {"a", "b", "c"},
         "a:[1]\tq\nc:[1]\tq\n"},
        {"standard input among them",
         {"q\n", "p\nq\n"},
         {"a", "-", "b"},
         "a:[1]\tq\n(standard input):[2]\tq\nb:[2]\tq\n(standard input):[1]\tp\nb:[1]\tp\n"},
        {"counted: the group's first line names its file",
         {"x\nq\n", "q\nx\nq\n"},
         {"--count", "a", "b"},
         "2\ta:1\tx\n3\ta:2\tq\n"},
        {"records: the last without its NUL ends at its file's end",
         {"q\0p"s, "p\0q\0"s},
         {"-0", "a", "b"},
         "a:[1]\tq\0b:[2]\tq\0a:[2]\tp\0b:[1]\tp\0"s},
        {"compared by key, printed as they stand",
         {"1 apple\n", "2 Apple\n"},
         {"-f", "1", "--ignore-case", "a", "b"},
         "a:[1]\t1 apple\nb:[1]\t2 Apple\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryFiles files;
        const char* names[] = {"a", "b", "c"};
        for (std::size_t file = 0; file < c.bytes.size(); ++file) {
            files.add(names[file], c.bytes[file]);
        }
        // The second text serves both as file b and as standard input, so each case needs at least
        // two texts. Reads of one byte split any mark or CR LF on standard input.
        files.standardInput(c.bytes[1]).bytesPerRead = 1;
        MemoryScratch scratch;
        const CliRun result = runCli(files, c.arguments, scratch);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(SeveralFiles, SpilledPrintsWhatARunInMemoryPrints) {
    // Three parts of a text, the middle one a pipe, the first without its final newline.
    const std::string text = testing::mixedLines(120000);
    // The cuts are made by bytes and may fall inside a line, which then counts as two; both runs
    // get the same parts, so their outputs can still be compared. The last part also takes what
    // the division leaves over.
    const std::size_t third = text.size() / 3;
    InMemoryFiles files;
    files.add("one", text.substr(0, third));
    files.standardInput(text.substr(third, third)).bytesPerRead = 65536;
    files.add("three", "\xEF\xBB\xBF" + text.substr(2 * third));
    for (const std::vector<std::string_view>& options :
         {std::vector<std::string_view>{}, {"--count"}, {"--ignore-case", "-s", "2"}}) {
        std::vector<std::string_view> arguments = options;
        arguments.insert(arguments.end(), {"one", "-", "three"});
        MemoryScratch scratch;
        const CliRun inMemory = runCli(files, arguments, scratch);
        // The run below uses the same scratch, so a count of 0 here is what lets the later check
        // put new files down to the budget.
        ASSERT_EQ(scratch.created(), 0) << "the text fits: nothing is spilled";
        // Both outcomes contain "Found", so this tells that the search finished rather than
        // failed.
        ASSERT_NE(inMemory.err.find("Found"), std::string::npos) << inMemory.err;
        EXPECT_NE(inMemory.out.find("three:"), std::string::npos);

        arguments.insert(arguments.begin(), {"-S", "1M"});
        // The earlier run has read the pipe, so it is filled again before the next one.
        files.standardInput(text.substr(third, third)).bytesPerRead = 65536;
        const CliRun spilled = runCli(files, arguments, scratch);
        EXPECT_GT(scratch.created(), 0);
        EXPECT_EQ(spilled.status, inMemory.status);
        EXPECT_EQ(spilled.err, inMemory.err);
        EXPECT_TRUE(spilled.out == inMemory.out) << "output differs";
        files.standardInput(text.substr(third, third)).bytesPerRead = 65536;
    }
}

TEST(SeveralFiles, FindWhatThePlainReferenceFindsInTheirLines) {
    // Random files of a few short lines, with every way a file may start and end.
    std::mt19937 random(7);
    const std::string_view pieces[] = {"a", "b", "ab", "\n", "\r", "\r\n", " "};
    // The generator has a fixed seed, so a round gives the same files each time and a failing one
    // can be found again by its number.
    for (int round = 0; round < 200; ++round) {
        InMemoryFiles files;
        std::vector<std::string> names;
        std::vector<std::string> lines;
        // Holds for each file the index, from 0, of its first line among all lines, with the total
        // added at the end. Files of 2, 0 and 3 lines give 0, 2, 2, 5.
        std::vector<std::size_t> firstLines;
        const int fileCount = 2 + static_cast<int>(random() % 3);
        for (int file = 0; file < fileCount; ++file) {
            std::string bytes = random() % 3 == 0 ? "\xEF\xBB\xBF" : "";
            // Zero to seven pieces: none leaves a file empty or with a mark alone, and a file may
            // end in a bare CR while the next one opens with LF.
            for (int piece = static_cast<int>(random() % 8); piece > 0; --piece) {
                bytes += pieces[random() % std::size(pieces)];
            }
            names.push_back("f" + std::to_string(file));
            files.add(names.back(), bytes).bytesPerRead = 1 + random() % 3;  // CR LF split
            firstLines.push_back(lines.size());
            // Splitting each file by itself ends its last line there, so no line or CR LF runs on
            // into the next file.
            for (std::string& line : testing::splitPlainly(bytes)) {
                lines.push_back(std::move(line));
            }
        }
        firstLines.push_back(lines.size());
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        std::string expected;
        for (const std::string& entry : testing::entriesPlainly(views, Comparison{})) {
            // An entry starts with its line number in brackets: dropping the first character lets
            // stoul read up to the closing one. Less 1, it is an index into `views`.
            const std::size_t line = std::stoul(entry.substr(1)) - 1;
            std::size_t file = 0;
            while (firstLines[file + 1] <= line) {
                ++file;
            }
            expected += names[file] + ":" +
                        formatResultEntry(line - firstLines[file] + 1, views[line]) + "\n";
        }
        std::vector<std::string_view> arguments(names.begin(), names.end());
        MemoryScratch scratch;
        const CliRun result = runCli(files, arguments, scratch);
        ASSERT_EQ(result.out, expected) << "round " << round;
        ASSERT_EQ(result.status, expected.empty() ? 1 : 0);
    }
}

TEST(SeveralFiles, TroubleNamesTheFileAndOptionsThatCopyNeedOne) {
    InMemoryFiles files;
    files.add("a", "q\n");
    files.add("wide", "\xFF\xFEq\0\n\0"s);
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so telling the two apart
    // takes all four bytes.
    files.add("wider", "\xFF\xFE\0\0q\0\0\0"s);
    files.standardInput("p\nq\n").failAfter = 2;
    struct Case {
        std::vector<std::string_view> arguments;
        std::string errStart;
    };
    // The wide file is named wherever it stands among the files, and with -q too. The last row
    // gives one file twice, which still counts as two.
    const Case cases[] = {
        {{"a", "wide"},
         "lintwin-zaru-cli: wide: Starts with a UTF-16 byte order mark; a UTF-16 file is "
         "searched only on its own\n"},
        {{"wide", "a"}, "lintwin-zaru-cli: wide: Starts with a UTF-16"},
        {{"-q", "a", "wide"}, "lintwin-zaru-cli: wide: Starts with a UTF-16"},
        {{"a", "wider"},
         "lintwin-zaru-cli: wider: Starts with a UTF-32 byte order mark; UTF-32 is not read\n"},
        {{"a", "-"}, "lintwin-zaru-cli: standard input: Input/output error\n"},
        {{"--unique", "a", "a"}, "lintwin-zaru-cli: --unique takes exactly one FILE\n"},
    };
    for (const Case& c : cases) {
        MemoryScratch scratch;
        const CliRun result = runCli(files, c.arguments, scratch);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
        // Nothing is printed, even where file a comes before the one in trouble.
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace lintwin
