/*
 * Runs the command line on texts held in memory and checks what it prints when it copies a text
 * without some of its repeats, or lists runs of equal consecutive lines or the first line of each
 * group. Small tables go through expectCases, which runs each row from a pipe and from a file
 * against written-out results. Larger texts are built in code: there the piped and the held run
 * are compared with each other, and the plain listing with a separate simple search. The last two
 * tests set a budget of 1 MB to show what it does and does not limit.
 */
#include "cli/command_line.h"

#include "support/captured_output.h"
#include "support/cli_run.h"
#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"
#include "support/plain_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CliRun;
using testing::runCli;

using namespace std::string_literals;

struct Case {
    const char* name;
    std::string input;
    std::vector<std::string_view> options;
    std::string out;
    std::string err;
};

// Each case read from a pipe and from a file, which give the same.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InMemoryFiles files;
        // Reads of three bytes split CR LF pairs, UTF-16 units and records at changing places, so
        // the piped run must carry its state from read to read.
        files.standardInput(c.input).bytesPerRead = 3;
        files.add("f", c.input);
        for (const bool fromFile : {false, true}) {
            std::vector<std::string_view> arguments = c.options;
            if (fromFile) {
                arguments.push_back("f");
            }
            const CliRun result = runCli(files, arguments);
            EXPECT_EQ(result.out, c.out) << (fromFile ? "file" : "pipe");
            EXPECT_EQ(result.err, c.err) << (fromFile ? "file" : "pipe");
            // A search that finds nothing exits with 1, and its message is the one that starts
            // with "No".
            EXPECT_EQ(result.status, c.err.starts_with("No") ? 1 : 0);
        }
    }
}

TEST(RemovalOptions, EachRuleCopiesTheTextWithoutWhatItTakesOut) {
    // Lines a, b, a, c, b hold two groups of two, so each rule reports 4 whatever it keeps: the
    // last ones leave a c b, the first ones a b c, and only once leaves c. A kept line keeps its
    // own terminator, as the CR LF in the first adjacent row shows, though terminators play no
    // part in the comparison.
    expectCases({
        {"keep last", "a\nb\na\nc\nb\n", {"--keep-last"}, "a\nc\nb\n", "4 Duplicates Found\n"},
        {"only once", "a\nb\na\nc\nb\n", {"--only-once"}, "c\n", "4 Duplicates Found\n"},
        {"without repeats",
         "a\nb\na\nc\nb\n",
         {"--without-repeats"},
         "a\nb\nc\n",
         "4 Duplicates Found\n"},
        {"--unique names it too",
         "a\nb\na\nc\nb\n",
         {"--unique", "--without-repeats"},
         "a\nb\nc\n",
         "4 Duplicates Found\n"},
        {"adjacent keeps the first of each run, and counts the lines in runs",
         "a\na\nb\na\r\na\nb\n",
         {"--adjacent", "--without-repeats"},
         "a\nb\na\r\nb\n",
         "4 Duplicates Found\n"},
        {"adjacent keeps the last of each run",
         "a\na\nb\na\r\na",
         {"--keep-last", "--adjacent"},
         "a\nb\na",
         "4 Duplicates Found\n"},
        {"adjacent only once",
         "a\na\nb\na\nc\nc\n",
         {"--adjacent", "--only-once"},
         "b\na\n",
         "4 Duplicates Found\n"},
        {"adjacent with no runs: the text as it is",
         "a\nb\na\n",
         {"--adjacent", "--only-once"},
         "a\nb\na\n",
         "No Duplicates Found\n"},
        {"by a key, the last of each group as it stands",
         "1 x\n2 y\n3 x\n",
         {"-f", "1", "--keep-last"},
         "2 y\n3 x\n",
         "2 Duplicates Found\n"},
        {"folded, only once",
         "Apple\npear\n apple \nplum\n",
         {"--ignore-case", "--ignore-space", "--only-once"},
         "pear\nplum\n",
         "2 Duplicates Found\n"},
        {"records", "a\nb\0a\nb\0c"s, {"-0", "--keep-last"}, "a\nb\0c"s, "2 Duplicates Found\n"},
        {"UTF-16 stays UTF-16",
         "\xFF\xFEx\0\n\0y\0\n\0x\0"s,
         {"--only-once"},
         "\xFF\xFEy\0\n\0"s,
         "2 Duplicates Found\n"},
        {"no repeats: the text as it is",
         "a\rb\r\nc",
         {"--only-once"},
         "a\rb\r\nc",
         "No Duplicates Found\n"},
    });
}

TEST(RemovalOptions, AdjacentListsRunsOfEqualConsecutiveLinesInFileOrder) {
    expectCases({
        {"runs only", "a\na\nb\na\n", {"--adjacent"}, "[1]\ta\n[2]\ta\n", "2 Duplicates Found\n"},
        {"in file order, parted by empty lines",
         "b\nb\n\nb\na\r\na\ra\n",
         {"--adjacent"},
         "[1]\tb\n[2]\tb\n[5]\ta\n[6]\ta\n[7]\ta\n",
         "5 Duplicates Found\n"},
        {"counted",
         "b\nb\nc\na\na\na\n",
         {"--adjacent", "--count"},
         "2\t1\tb\n3\t4\ta\n",
         "5 Duplicates Found\n"},
        {"first lines",
         "b\nb\nc\na\na\na\n",
         {"--adjacent", "-d"},
         "[1]\tb\n[4]\ta\n",
         "5 Duplicates Found\n"},
        {"by a key, each line as it stands",
         "Ab\naB\nab \n",
         {"--adjacent", "--ignore-case"},
         "[1]\tAb\n[2]\taB\n",
         "2 Duplicates Found\n"},
        {"records, each entry ended with NUL",
         "a\nb\0a\nb\0a\0"s,
         {"--adjacent", "-0"},
         "[1]\ta\nb\0[2]\ta\nb\0"s,
         "2 Duplicates Found\n"},
        {"UTF-16 printed as UTF-8",
         "\xFF\xFE\xE9\0\n\0\xE9\0\n\0"s,
         {"--adjacent"},
         "[1]\t\xC3\xA9\n[2]\t\xC3\xA9\n",
         "2 Duplicates Found\n"},
        {"none", "a\nb\na\n", {"--adjacent"}, "", "No Duplicates Found\n"},
    });
}

TEST(RemovalOptions, RepeatedListsEachGroupsFirstLine) {
    // The listing gets shorter but the count does not: a, b, a, c, b lists two lines and still
    // reports 4, the lines in the groups.
    expectCases({
        {"first lines",
         "a\nb\na\nc\nb\n",
         {"--repeated"},
         "[1]\ta\n[2]\tb\n",
         "4 Duplicates Found\n"},
        {"-d", "x\r\ny\ny\nx\n", {"-d"}, "[1]\tx\n[2]\ty\n", "4 Duplicates Found\n"},
        {"with --count the count listing",
         "a\nb\na\n",
         {"-d", "--count"},
         "2\t1\ta\n",
         "2 Duplicates Found\n"},
        {"by a key, the first as it stands",
         "1 x\n2 x\n",
         {"-d", "-f", "1"},
         "[1]\t1 x\n",
         "2 Duplicates Found\n"},
    });
}

// A regular file is held whole and its runs found a range of lines on each worker; a pipe is
// listed line by line. Lines of over 16 KiB make ranges of 16 lines, the fewest a range holds,
// so that runs cross from range to range: both listings print the same, the plain one what
// the plain reference finds.
TEST(RemovalOptions, AdjacentListsAHeldFileAsItListsAPipe) {
    // One line a letter of `shape`, '_' an empty one: its number and a comma unless `exact`,
    // the letter in a case that changes from line to line when `mixedCase`, and the padding.
    struct Lines {
        // With the number in front, equal letters still give lines that differ as bytes, so they
        // match just when the comparison leaves the number out.
        bool exact = false;
        bool mixedCase = false;
        // A view can hold a NUL as its one character; taken as a C string, "\0" would be empty.
        std::string_view end = "\n";
    };
    // For "pp_" this gives "0,p" and "1,p", each followed by the padding and the end, then a bare
    // end for the empty line.
    const auto linesOf = [](std::string_view shape, Lines how = {}) {
        const std::string padding(17000, '.');
        std::string bytes;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            if (shape[i] != '_') {
                // Odd lines are upper case, so p at indexes 15 to 17 reads P, p, P. toupper is
                // defined for values of unsigned char, hence the cast before it.
                const char letter =
                    how.mixedCase && i % 2 == 1
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(shape[i])))
                        : shape[i];
                bytes += (how.exact ? "" : std::to_string(i) + ",") + letter + padding;
            }
            bytes += how.end;
        }
        return bytes;
    };
    // Each Comparison has to say the same as the options of the rows that use it, or the reference
    // would group lines differently from the command line.
    Comparison byField;
    byField.keyFields = std::get<std::vector<FieldRange>>(parseFieldList("2"));
    byField.fieldSeparator = ",";
    Comparison byFieldFolded = byField;
    byFieldFolded.ignoreCase = true;
    Comparison skipped;
    skipped.skipChars = 1;
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
        Comparison comparison;
    };
    const std::string whole(50, 's');
    std::string unended = linesOf("abcdefghijklmnoqq");
    // Takes off the final newline, so the second q, at index 16, ends with the text.
    unended.pop_back();
    // With 16 lines to a range the first boundary lies between indexes 15 and 16, and the shapes
    // are laid out around it. In "abcdefghijklmnopp" the letters a to o fill 0 to 14, so the two p
    // fall on either side. In "abcdefghijklmnxxyyzz" x ends at 15 and y starts at 16, so the two
    // runs must stay apart. A letter added in front would move the runs off the boundary.
    const std::vector<Row> rows = {
        {"a pair across a boundary",
         linesOf("abcdefghijklmnopp"
                 "qrstuvwxyzabcdefgh"),
         {"-k", "2", "-t", ","},
         byField},
        {"a run over several ranges",
         linesOf("abcd" + std::string(40, 'r') + "efg"),
         {"-k", "2", "-t", ","},
         byField},
        {"one run, the whole file", linesOf(whole), {"-k", "2", "-t", ","}, byField},
        {"one run, the whole file, exactly", linesOf(whole, {.exact = true}), {}, {}},
        {"exact runs across boundaries",
         linesOf("abcdefghijklmnopp"
                 "qqqqqqqqqqqqqqqqq"
                 "r",
                 {.exact = true}),
         {},
         {}},
        {"runs meeting at a boundary",
         linesOf("abcdefghijklmnxxyyzz"
                 "abcdefghijklmnopqrstuvw"),
         {"-k", "2", "-t", ","},
         byField},
        {"empty lines at a boundary are in no run",
         linesOf("abcdefghijklmn__"
                 "ppqrstuvwxyzabcdefg__"),
         {"-k", "2", "-t", ","},
         byField},
        {"by a key folded, lines as they stand",
         linesOf("abcdefghijklmnoppp"
                 "qrstuvwxyzabcdeffff",
                 {.mixedCase = true}),
         {"-k", "2", "-t", ",", "--ignore-case"},
         byFieldFolded},
        {"by skipped characters",
         linesOf("abcdefghijklmnopqrst", {.exact = true}),
         {"-s", "1"},
         skipped},
        {"a last line without terminator, in a run across a boundary",
         unended,
         {"-k", "2", "-t", ","},
         byField},
        {"CR LF",
         linesOf("abcdefghijklmnopp"
                 "qqqqqqqqqqqqqqqqq"
                 "r",
                 {.end = "\r\n"}),
         {"-k", "2", "-t", ","},
         byField},
        {"records",
         linesOf("abcdefghijklmnopp"
                 "qrstuvwxyzabcdefgh",
                 {.end = std::string_view("\0", 1)}),
         {"-0", "-k", "2", "-t", ","},
         byField},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Needs -0 to be the first option of its row; placed later, the expected text would be
        // split and ended as lines.
        const bool records = !row.options.empty() && row.options.front() == std::string_view("-0");
        testing::InMemoryFiles files;
        files.standardInput(row.bytes).bytesPerRead = 4096;
        files.add("f", row.bytes);
        const std::vector<std::string> lines = testing::splitPlainly(row.bytes, records);
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        std::string expected;
        for (const std::string& entry : testing::adjacentEntriesPlainly(views, row.comparison)) {
            expected += entry + (records ? '\0' : '\n');
        }
        // Keeps a row from passing on empty listings when its text holds no run.
        ASSERT_FALSE(expected.empty());
        for (const std::string_view more : {"", "--count", "-d"}) {
            std::vector<std::string_view> arguments = row.options;
            arguments.push_back("--adjacent");
            if (!more.empty()) {
                arguments.push_back(more);
            }
            // Run before "f" is added, so the same options read standard input here and the held
            // file below.
            const CliRun piped = runCli(files, arguments);
            arguments.push_back("f");
            const CliRun held = runCli(files, arguments);
            // Compared as a bool, because the texts run to hundreds of kilobytes and a failure
            // would print both.
            EXPECT_TRUE(held.out == piped.out) << more;
            EXPECT_EQ(held.err, piped.err) << more;
            EXPECT_EQ(held.status, piped.status) << more;
            // The reference gives the plain entries alone; --count and -d are checked for
            // agreement between pipe and file.
            if (more.empty()) {
                EXPECT_TRUE(held.out == expected);
            }
        }
    }
}

// The runs are listed as the lines are read: a text far larger than the budget needs no
// scratch file and is listed whole.
TEST(RemovalOptions, AdjacentListsAnySizeInTheSameMemoryWithoutScratchFiles) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        const std::string line = "line " + std::to_string(i / 2) + std::string(30, 'x');
        input += line + "\n";
        expected += "[" + std::to_string(i + 1) + "]\t" + line + "\n";
    }
    testing::InMemoryFiles files;
    files.standardInput(input).bytesPerRead = 4096;
    testing::MemoryScratch scratch;
    testing::CapturedOutput out;
    testing::CapturedOutput err;
    const std::vector<std::string_view> arguments = {"--adjacent", "-S", "1M"};
    EXPECT_EQ(runCommandLine(arguments, files, out, err, systemMemoryAvailable, &scratch), 0);
    // The scratch is handed in so that a spill would be counted here.
    EXPECT_EQ(scratch.created(), 0);
    EXPECT_TRUE(out.text == expected);
    EXPECT_EQ(err.text, "100000 Duplicates Found\n");
}

TEST(RemovalOptions, AnAdjacentLineTooLongForTheBudgetIsTrouble) {
    testing::InMemoryFiles files;
    files.add("f", "a\n" + std::string(3 << 20, 'z') + "\n");
    const CliRun result = runCli(files, {"--adjacent", "-S", "1M", "f"});
    // Status 2 marks trouble, apart from 1 for a text without duplicates.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "lintwin-zaru-cli: f: Larger than the memory budget of 1 MB: a line of 3 MB does "
              "not fit; give at least 28 MB with -S\n");
}

}  // namespace
}  // namespace lintwin
