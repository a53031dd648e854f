/*
 * Runs the command line tool inside the test process on files held in memory and compares its exit
 * status, output and messages with what is expected. Most tests walk through a table of cases with
 * runCli; those that bring their own output stream or scratch store call runCommandLine directly.
 * What is expected comes from literals, from text built beside the input, or from a second run
 * taken as the reference. Throughout, status 0 means repeats were found, 1 that there were none
 * and 2 trouble.
 */
#include "cli/command_line.h"
#include "program_version.h"

#include "support/captured_output.h"
#include "support/cli_run.h"

#include "support/fake_system_root.h"
#include "support/in_memory_files.h"
#include "support/memory_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CliRun;
using testing::runCli;

using namespace std::string_literals;

using testing::CapturedOutput;

// Entries come group by group, in the order of each group's first line, with line numbers from 1.
// The count is of all lines that have a twin, not of the surplus ones: two pairs make 4.
TEST(CommandLine, PrintsEntriesThenTheCountAndExitsLikeGrep) {
    testing::InMemoryFiles files;
    files.add("dups", "a\r\nb\r\na\r\nb\r\n");
    files.add("none", "a\nb\n\n\n");
    files.add("-dash", "x\nx");

    const CliRun found = runCli(files, {"dups"});
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, "[1]\ta\n[3]\ta\n[2]\tb\n[4]\tb\n");
    EXPECT_EQ(found.err, "4 Duplicates Found\n");

    const CliRun none = runCli(files, {"none"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "No Duplicates Found\n");

    // After -- the leading dash belongs to a file name; without it the argument would be read as a
    // group of short options.
    EXPECT_EQ(runCli(files, {"--", "-dash"}).out, "[1]\tx\n[2]\tx\n");
}

TEST(CommandLine, WritesLinesAsTheirRawBytesAcrossManyBlocks) {
    testing::InMemoryFiles files;
    std::string bytes;
    std::string expected;
    // Enough entries for several output pieces; invalid UTF-8 and NUL pass through as is.
    // (FF FE at the very start would be a UTF-16 byte order mark.)
    const std::string odd("z\xff\xfe\0", 4);
    // The number wraps at 50000, so each text occurs four times, 50000 lines apart.
    for (int i = 0; i < 200000; ++i) {
        bytes += odd;
        bytes += std::to_string(i % 50000);
        bytes += '\n';
    }
    for (int group = 0; group < 50000; ++group) {
        for (int k = 0; k < 4; ++k) {
            expected += '[';
            expected += std::to_string(group + k * 50000 + 1);
            expected += "]\t";
            expected += odd;
            expected += std::to_string(group);
            expected += '\n';
        }
    }
    files.add("big", bytes);
    const CliRun result = runCli(files, {"big"});
    EXPECT_EQ(result.status, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of output.
    EXPECT_TRUE(result.out == expected) << "output differs";
    EXPECT_EQ(result.err, "200000 Duplicates Found\n");
}

// Each case is checked twice over, by its exact output and by a status derived from it. The
// options decide which lines are equal, while what is printed is the line as the file has it, or
// its UTF-8 form for a UTF-16 file.
TEST(CommandLine, OptionsFoldTheComparisonButPrintEachLineAsItStands) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
        std::string out;
    };
    // The s suffix keeps the NULs inside the literal. The six records are a LF b, A LF b, blank a
    // LF b, a LF b again, then c CR and c LF. The last two stay apart even with --ignore-space,
    // which trims blanks and tabs but no line ends.
    const std::string nulRecords = "a\nb\0A\nb\0 a\nb\0a\nb\0c\r\0c\n\0"s;
    // A counted row reads count, number of the first line, first line: b, a, b, c, b, a gives 3,
    // 1, b and then 2, 2, a. Some literals are split after \x9F or \xA0 because a hex escape would
    // swallow a following e or a as one more digit. The single bytes C9 and E9 are not UTF-8, so
    // ignoring case does not make them equal.
    const Case cases[] = {
        {"exact by default", "\xC3\x89t\xC3\xA9\n\xC3\xA9t\xC3\xA9\nab\nAb\n a\na\n", {}, ""},
        {"count", "b\na\nb\nc\nb\na\n", {"--count"}, "3\t1\tb\n2\t2\ta\n"},
        {"count without repeats", "a\nb\n", {"--count"}, ""},
        {"case of ASCII", "Hello\nhELLO\nhello!\n", {"--ignore-case"}, "[1]\tHello\n[2]\thELLO\n"},
        {"case of accented letters",
         "\xC3\x89t\xC3\xA9\nx\n\xC3\xA9T\xC3\x89\n",
         {"--ignore-case"},
         "[1]\t\xC3\x89t\xC3\xA9\n[3]\t\xC3\xA9T\xC3\x89\n"},
        {"sharp s folds to ss",
         "Stra\xC3\x9F"
         "e\nSTRASSE\nstrasse\nstrase\n",
         {"--ignore-case"},
         "[1]\tStra\xC3\x9F"
         "e\n[2]\tSTRASSE\n[3]\tstrasse\n"},
        {"Greek final sigma",
         "\xCE\xA3\n\xCF\x82\n\xCF\x83\n",
         {"--ignore-case"},
         "[1]\t\xCE\xA3\n[2]\t\xCF\x82\n[3]\t\xCF\x83\n"},
        {"bytes that are not UTF-8 compare as bytes",
         "A\xFF\na\xFF\n\xC9\n\xE9\n\xC3\n\xC3\x89\n",
         {"--ignore-case"},
         "[1]\tA\xFF\n[2]\ta\xFF\n"},
        {"outer blanks and tabs",
         " a\t\na\n\ta  \na b\na  b\n",
         {"--ignore-space"},
         "[1]\t a\t\n[2]\ta\n[3]\t\ta  \n"},
        {"only blanks and tabs count as blanks",
         "a\n\xC2\xA0"
         "a\n\va\na\r\n",
         {"--ignore-space"},
         "[1]\ta\n[4]\ta\n"},
        {"a line of blanks is empty", " \n\t\n  \n", {"--ignore-space"}, ""},
        {"both, counted",
         " Gr\xC3\xBC\xC3\x9F\n\tGR\xC3\x9CSS \nx\ngr\xC3\xBCss\n",
         {"--ignore-space", "--count", "--ignore-case"},
         "3\t1\t Gr\xC3\xBC\xC3\x9F\n"},
        {"NUL-ended records", nulRecords, {"-0"}, "[1]\ta\nb\0[4]\ta\nb\0"s},
        {"NUL-ended records, folded",
         nulRecords,
         {"-0", "--ignore-case", "--ignore-space"},
         "[1]\ta\nb\0[2]\tA\nb\0[3]\t a\nb\0[4]\ta\nb\0"s},
        {"options after the file", "q\nQ\n", {"f", "--ignore-case"}, "[1]\tq\n[2]\tQ\n"},
        {"UTF-16 is printed as UTF-8",
         "\xFF\xFE\xE9\0\r\0\n\0\xC9\0"s,
         {"--ignore-case"},
         "[1]\t\xC3\xA9\n[2]\t\xC3\x89\n"},
        {"UTF-16 big-endian, counted", "\xFE\xFF\0x\0\n\0x"s, {"--count"}, "2\t1\tx\n"},
        // Printed as U+FFFD, compared by their own units: the lines with the other surrogate
        // and with U+FFFD itself are not in the group.
        {"UTF-16 lone surrogates, counted",
         "\xFF\xFE\0\xD8x\0\n\0\0\xDCx\0\n\0\xFD\xFFx\0\n\0\0\xD8x\0"s,
         {"--count"},
         "2\t1\t\xEF\xBF\xBDx\n"},
        {"UTF-16 lone surrogates, folded",
         "\xFF\xFE\0\xD8X\0\n\0\0\xDCx\0\n\0\0\xD8x\0"s,
         {"--ignore-case"},
         "[1]\t\xEF\xBF\xBDX\n[3]\t\xEF\xBF\xBDx\n"},
    };
    for (const Case& c : cases) {
        testing::InMemoryFiles files;
        files.add("f", c.bytes);
        std::vector<std::string_view> arguments = c.options;
        // The file name is added unless the case has placed it itself, as the one with options
        // after the file does.
        if (std::find(arguments.begin(), arguments.end(), "f") == arguments.end()) {
            arguments.push_back("f");
        }
        const CliRun result = runCli(files, arguments);
        EXPECT_EQ(result.out, c.out) << c.name;
        // A case with no expected output is one without repeats, so its status must be 1.
        EXPECT_EQ(result.status, c.out.empty() ? 1 : 0) << c.name;
    }
}

// The copy keeps the first line of each group with its own bytes and terminator, and everything
// that has no twin. The summary still counts whole groups, so it is larger than the number of
// lines left out.
TEST(CommandLine, UniquePrintsTheFileWithoutItsRepeats) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"raw bytes and own terminators",
         "\xEF\xBB\xBF"
         "b\r\n\xFF\r\nb\n\n\n\xFF",
         {},
         "\xEF\xBB\xBF"
         "b\r\n\xFF\r\n\n\n",
         "4 Duplicates Found\n"},
        {"no repeats: the file as it is", "a\rb\r\nc", {}, "a\rb\r\nc", "No Duplicates Found\n"},
        {"folded: the first of each group stays",
         "Apple\npear\n  apple\nPEAR \nplum\n",
         {"--ignore-case", "--ignore-space"},
         "Apple\npear\nplum\n",
         "4 Duplicates Found\n"},
        {"NUL-ended records", "a\nb\0a\nb\0c"s, {"-0"}, "a\nb\0c"s, "2 Duplicates Found\n"},
        {"UTF-16 stays UTF-16",
         "\xFF\xFE"
         "x\0\r\0\n\0\xE9\0\n\0x\0"s,
         {},
         "\xFF\xFE"
         "x\0\r\0\n\0\xE9\0\n\0"s,
         "2 Duplicates Found\n"},
        {"UTF-16 with a half unit at the end and no repeats: the file as it is",
         "\xFF\xFE"
         "a\0\n\0b"s,
         {},
         "\xFF\xFE"
         "a\0\n\0b"s,
         "No Duplicates Found\n"},
        {"UTF-16 lone surrogates and a half unit kept as they are",
         "\xFE\xFF\xDC\0\0\n\xD8\0\0\n\xDC\0\0\n\xD8\0\0\n\xD8\0\x41"s,
         {},
         "\xFE\xFF\xDC\0\0\n\xD8\0\0\n\xD8\0\x41"s,
         "4 Duplicates Found\n"},
        {"UTF-16 folded: the first of each group stays as its bytes",
         "\xFF\xFE\0\xD8Q\0\n\0\0\xD8q\0\n\0\x41"s,
         {"--ignore-case"},
         "\xFF\xFE\0\xD8Q\0\n\0\x41"s,
         "2 Duplicates Found\n"},
    };
    for (const Case& c : cases) {
        testing::InMemoryFiles files;
        files.add("f", c.bytes);
        std::vector<std::string_view> arguments = c.options;
        arguments.push_back("--unique");
        arguments.push_back("f");
        const CliRun result = runCli(files, arguments);
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        // The output cannot tell the status here, since a file without repeats is printed whole,
        // so the summary decides.
        EXPECT_EQ(result.status, c.err.starts_with("No") ? 1 : 0) << c.name;
    }
}

// Every group has one line in each of three rounds, and the lines become equal only when both case
// and outer blanks are ignored.
TEST(CommandLine, CountsAndFoldsManyGroupsInOrder) {
    // Enough groups for several output pieces, with case and blanks varying within a group.
    std::string bytes;
    std::string counts;
    std::string entries;
    constexpr int kGroups = 60000;
    for (int round = 0; round < 3; ++round) {
        for (int group = 0; group < kGroups; ++group) {
            // Group 0 is éLÉMENT0 in the first round, the same word in other case between two
            // blanks in the second, and éLÉMENT0 with a tab after it in the third.
            bytes += round == 1 ? " \xC3\x89l\xC3\xA9ment" : "\xC3\xA9L\xC3\x89MENT";
            bytes += std::to_string(group);
            bytes += round == 0 ? "\n" : round == 1 ? " \n" : "\t\n";
        }
    }
    for (int group = 0; group < kGroups; ++group) {
        // The first round supplies the line that is printed, so group 0 gives 3, 1, éLÉMENT0 and
        // the line number is always the group's number plus one.
        counts += "3\t" + std::to_string(group + 1) + "\t\xC3\xA9L\xC3\x89MENT" +
                  std::to_string(group) + "\n";
    }
    testing::InMemoryFiles files;
    files.add("f", bytes);
    const CliRun counted = runCli(files, {"--count", "--ignore-case", "--ignore-space", "f"});
    EXPECT_EQ(counted.status, 0);
    EXPECT_TRUE(counted.out == counts) << "output differs";
    EXPECT_EQ(counted.err, std::to_string(3 * kGroups) + " Duplicates Found\n");
    // With case alone ignored, the three lines of a group still differ by their blanks and tab, so
    // nothing may be found.
    EXPECT_EQ(runCli(files, {"--ignore-case", "f"}).out, "") << "a blank is still compared";
}

TEST(CommandLine, QuietTellsOnlyByItsExitStatus) {
    testing::InMemoryFiles files;
    files.add("repeated", "a\nb\na\n");
    files.add("distinct", "a\nb\n");
    files.add("keyed", "1 a\n2 a\n");
    // Two bytes can be read before the error, which is the first line and its end.
    files.add("broken", "a\nb\n").failAfter = 2;
    // Repeats are looked for across all inputs together: this b has its twin in distinct, so those
    // two give status 0 though neither repeats a line by itself.
    files.standardInput("b\n");
    struct Case {
        std::vector<std::string_view> arguments;
        int status;
        std::string err;
    };
    // Without a key, 1 a and 2 a differ; with the first field skipped both leave a blank and an a.
    // An error still gives its message and status 2 under -q, as quiet silences just the listing
    // and the summary.
    const Case cases[] = {
        {{"-q", "repeated"}, 0, ""},
        {{"--quiet", "distinct"}, 1, ""},
        {{"-q", "keyed"}, 1, ""},
        {{"-q", "-f", "1", "keyed"}, 0, ""},
        {{"-q", "--count", "repeated"}, 0, ""},
        {{"-q", "distinct", "-"}, 0, ""},
        {{"-q", "distinct", "keyed"}, 1, ""},
        {{"-q", "distinct", "broken"}, 2, "lintwin-zaru-cli: broken: Input/output error\n"},
        {{"-q", "missing"}, 2, "lintwin-zaru-cli: missing: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const CliRun result = runCli(files, c.arguments);
        // The message takes the second argument, so each case needs at least two.
        EXPECT_EQ(result.status, c.status) << c.arguments[1];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_TRUE(runCli(files, {"-q", "--unique", "repeated"})
                    .err.starts_with("lintwin-zaru-cli: --quiet and --unique cannot be used"));
}

// In these runs trouble must give status 2, a message that begins as stated and no output at all,
// even when repeats had already been read.
TEST(CommandLine, ReportsTroubleWithExitStatusTwo) {
    testing::InMemoryFiles files;
    files.add("locked", "a\n").openError = "Permission denied";
    testing::InMemoryFile& broken = files.add("broken", "a\na\n");
    broken.failAfter = 2;
    // The file claims five bytes but holds four, so the read comes up short and the tool must say
    // that it changed.
    files.add("shrunk", "a\na\n").reportedSize = 5;
    // Holds no repeat, so the quiet search cannot stop early with an answer and has to go on to
    // the missing fifth byte.
    files.add("cut", "a\nb\n").reportedSize = 5;

    struct Case {
        std::vector<std::string_view> arguments;
        std::string errStart;
    };
    // The order of the messages tells the order of the work. With shrunk before locked it is
    // locked that is named, so all inputs are opened before any is read to its end. With two
    // inputs that fail while being read, the first one given is named.
    const Case cases[] = {
        {{}, "lintwin-zaru-cli: standard input: Bad file descriptor\n"},
        {{"missing", "broken"}, "lintwin-zaru-cli: missing: No such file or directory\n"},
        {{"-", "locked"}, "lintwin-zaru-cli: standard input: Bad file descriptor\n"},
        {{"shrunk", "locked"}, "lintwin-zaru-cli: locked: Permission denied\n"},
        {{"shrunk", "broken"}, "lintwin-zaru-cli: shrunk changed while it was read\n"},
        {{"broken", "shrunk"}, "lintwin-zaru-cli: broken: Input/output error\n"},
        {{"-0", "shrunk", "shrunk"}, "lintwin-zaru-cli: shrunk changed while it was read\n"},
        {{"--bogus"}, "lintwin-zaru-cli: unknown option --bogus\n"},
        {{"--count=1", "f"}, "lintwin-zaru-cli: --count takes no value\n"},
        {{"--Ignore-case", "f"}, "lintwin-zaru-cli: unknown option --Ignore-case\n"},
        {{"-0O", "f"}, "lintwin-zaru-cli: unknown option -O in -0O\n"},
        {{"-0", "--ignore-case", "-"}, "lintwin-zaru-cli: standard input: Bad file descriptor\n"},
        {{"--count", "a", "b"}, "lintwin-zaru-cli: a: No such file or directory\n"},
        {{"--unique", "f", "--count"},
         "lintwin-zaru-cli: --count and --unique cannot be used together\nUsage:"},
        {{"missing"}, "lintwin-zaru-cli: missing: No such file or directory\n"},
        {{"locked"}, "lintwin-zaru-cli: locked: Permission denied\n"},
        {{"broken"}, "lintwin-zaru-cli: broken: Input/output error\n"},
        {{"shrunk"}, "lintwin-zaru-cli: shrunk changed while it was read\n"},
        {{"-q", "cut"}, "lintwin-zaru-cli: cut changed while it was read\n"},
    };
    for (const Case& c : cases) {
        const CliRun result = runCli(files, c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with(c.errStart)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CommandLine, AUtf32FileIsNotReadWhereverItComesFrom) {
    // Both byte orders, the mark alone, and read a byte at a time from a pipe.
    for (const std::string& bytes : {"\xFF\xFE\0\0a\0\0\0\n\0\0\0a\0\0\0"s,
                                     "\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\0\0a"s, "\xFF\xFE\0\0"s}) {
        // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 mark FF FE. At one byte
        // per read the tool must wait for all four bytes before it decides, or it would take the
        // stream for UTF-16.
        for (const bool stream : {false, true}) {
            for (const std::string_view option : {"--count", "--unique"}) {
                testing::InMemoryFiles files;
                files.add("f", bytes).mappable = true;
                files.standardInput(bytes).bytesPerRead = 1;
                const CliRun result = runCli(files, {option, stream ? "-" : "f"});
                EXPECT_EQ(result.status, 2);
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(result.err, std::string("lintwin-zaru-cli: ") +
                                          (stream ? "standard input" : "f") +
                                          ": The file is UTF-32, which is not read; save it as "
                                          "UTF-8 or UTF-16\n");
            }
        }
    }
}

// Megabytes of repeated lines whose terminators fall on each side of every megabyte's edge:
// CR LF across it, a lone CR just before it, LF just before it, a CR as the last byte.
std::string linesAcrossMegabyteEdges(std::size_t megabytes) {
    // Matches the size of the parts a stream is split into, so the terminators placed below fall
    // on the borders between them.
    constexpr std::size_t kMegabyte = 1 << 20;
    std::string text;
    for (std::size_t edge = 1; edge <= megabytes; ++edge) {
        // Nine megabytes give each of the three kinds three edges: the first edge gets a CR, the
        // second an LF, the third CR LF, and so on.
        const std::string_view end = edge % 3 == 0 ? "\r\n" : edge % 3 == 1 ? "\r" : "\n";
        // One byte before the edge for all three kinds. A lone CR or LF then fills the last byte
        // of the megabyte, while CR LF has its CR there and its LF as the first byte of the next.
        const std::size_t lineEnd = edge * kMegabyte - (end == "\r\n" ? 1 : end.size());
        for (std::size_t line = 0; text.size() + 40 < lineEnd; ++line) {
            text += "line " + std::to_string(line % 1000) + (line % 2 == 0 ? "\n" : "\r\n");
        }
        text.append(lineEnd - text.size(), 'z');
        text += end;
    }
    // Ends the text in a CR with nothing after it, so a reader that waits to see whether an LF
    // follows must settle the matter at the end of the input.
    text += "line 7\r";
    return text;
}

// The run on a plain file is the reference; a named stream, standard input as - and standard input
// by default must match it in status, output and messages.
TEST(CommandLine, AStreamGivesWhatTheSameBytesInAFileGive) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string_view> options;
        std::size_t bytesPerRead = 1 << 20;
    };
    // The length is given because every second byte is NUL: the mark and six units of two bytes
    // make 14.
    const std::string utf16(
        "\xFF\xFE"
        "a\0\r\0\n\0b\0\n\0a\0",
        14);
    const std::string megabytes = linesAcrossMegabyteEdges(9);
    // The read sizes are chosen to cut in awkward places. Three bytes at a time turn ab CR LF cd
    // into ab CR and LF cd, one byte at a time splits the byte order mark, and 300000 does not
    // divide a megabyte, so reads and parts end at different places.
    const Case cases[] = {
        {"empty", "", {}},
        {"no final terminator", "x\ny\nx", {}},
        {"CR LF split between reads", "ab\r\ncd\r\nab\r\ncd\r", {}, 3},
        {"UTF-8 byte order mark", "\xEF\xBB\xBFk\nk\n", {}, 1},
        {"UTF-16 byte order mark", utf16, {}, 3},
        {"UTF-16 with lone surrogates and a half unit, without repeats",
         "\xFF\xFE\0\xD8\n\0\0\xDC\n\0\0\xD8\n\0\x41"s,
         {"--unique"},
         3},
        {"NUL records", std::string("r\0s\nr\0r\0s\n", 10), {"-0"}, 2},
        {"folded and counted", "Q\nq \nQ\n", {"--ignore-case", "--ignore-space", "--count"}, 1},
        // Split a megabyte at a time on several threads while the stream is still read.
        {"line ends at the edges of parts split at once", megabytes, {}, 300000},
        {"the same, with a byte order mark", "\xEF\xBB\xBF" + megabytes, {"--count"}},
    };
    for (const Case& c : cases) {
        testing::InMemoryFiles files;
        files.add("file", c.bytes);
        testing::InMemoryFile& pipe = files.add("pipe", c.bytes);
        pipe.stream = true;
        pipe.bytesPerRead = c.bytesPerRead;
        files.standardInput(c.bytes).bytesPerRead = c.bytesPerRead;
        std::vector<std::string_view> fromFile = c.options;
        fromFile.push_back("file");
        const CliRun expected = runCli(files, fromFile);
        // The empty name stands for no FILE argument at all and is not passed on.
        for (const std::string_view input : {"pipe", "-", ""}) {
            std::vector<std::string_view> arguments = c.options;
            if (!input.empty()) {
                arguments.push_back(input);
            }
            const CliRun got = runCli(files, arguments);
            EXPECT_EQ(got.status, expected.status) << c.name << " " << input;
            EXPECT_EQ(got.out, expected.out) << c.name << " " << input;
            EXPECT_EQ(got.err, expected.err) << c.name << " " << input;
        }
    }
}

// The first four bytes already hold a repeated a, yet nothing may be printed: the listing must
// wait until the whole input has been read without an error.
TEST(CommandLine, AStreamThatFailsPartWayIsTroubleWithNothingListed) {
    testing::InMemoryFiles files;
    testing::InMemoryFile& input = files.standardInput("a\na\nb\nb\n");
    input.failAfter = 5;
    input.bytesPerRead = 2;
    const CliRun result = runCli(files, {});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "lintwin-zaru-cli: standard input: Input/output error\n");
}

// Output that takes `room` bytes, then fails as a full disk or a closed pipe does.
class FailingOutput final : public OutputStream {
public:
    FailingOutput(std::size_t room, bool readerGone) : m_room(room), m_readerGone(readerGone) {}
    std::string text;

private:
    // Takes what still fits and drops the rest. It fails as soon as the room is used up, even if
    // the last bytes just fitted, so with a room of 0 the first call fails. The text never grows
    // past the room, which keeps the subtraction from wrapping.
    std::optional<WriteFailure> put(std::string_view bytes) override {
        text += bytes.substr(0, m_room - text.size());
        if (text.size() == m_room) {
            return WriteFailure{m_readerGone,
                                m_readerGone ? "Broken pipe" : "No space left on device"};
        }
        return std::nullopt;
    }

    std::size_t m_room;
    bool m_readerGone;
};

// Disk full and reader gone both end in status 2, but a reader that has closed the pipe is not
// told about it on standard error. In neither case may the summary follow.
TEST(CommandLine, AFailedWriteEndsTheRunWithTroubleAndNoCount) {
    testing::InMemoryFiles files;
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += "line " + std::to_string(i % 1000) + "\n";
    }
    files.add("f", bytes);
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
        std::size_t room;
        bool readerGone;
        std::string err;
    };
    const std::string full = "lintwin-zaru-cli: write error: No space left on device\n";
    // Each room must be smaller than the whole output, or the failure would not come. The tightest
    // is the copy: 1000 distinct lines remain, 8890 bytes in all, so both 3000 and 7001 cut it
    // short. The file is far larger than 64K, which sends the -S cases through scratch files.
    const Case cases[] = {
        {"entries, disk full at once", {"f"}, 0, false, full},
        {"entries, disk fills mid-line", {"f"}, 100003, false, full},
        {"counts, disk fills part way", {"--count", "f"}, 5001, false, full},
        {"copy without repeats, disk fills part way", {"--unique", "f"}, 3000, false, full},
        {"unique, disk fills part way", {"--unique", "f"}, 7001, false, full},
        {"help", {"--help"}, 10, false, full},
        {"version", {"--version"}, 0, false, full},
        {"entries, reader gone", {"f"}, 70000, true, ""},
        {"entries through scratch files, disk full at once", {"-S", "64K", "f"}, 0, false, full},
        {"entries through scratch files, disk fills part way",
         {"-S", "64K", "f"},
         100003,
         false,
         full},
        {"entries through scratch files, reader gone", {"-S", "64K", "f"}, 70000, true, ""},
        {"help, reader gone", {"--help"}, 0, true, ""},
    };
    for (const Case& c : cases) {
        const CliRun whole = runCli(files, c.arguments);
        FailingOutput out(c.room, c.readerGone);
        CapturedOutput err;
        EXPECT_EQ(runCommandLine(c.arguments, files, out, err), 2) << c.name;
        EXPECT_EQ(err.text, c.err) << c.name;
        // What was written before the failure must be the beginning of the full output, without a
        // gap or a line out of order.
        EXPECT_TRUE(whole.out.starts_with(out.text)) << c.name;
        // The exact size shows that the run went on until the room was full and did not stop
        // earlier for another reason.
        EXPECT_EQ(out.text.size(), c.room) << c.name;
    }
}

// The text is 26670 bytes, so the smallest budgets cannot hold it and the largest hold it with
// ease. The steps between pass through the sizes where the text just fits and little is left over
// for writing.
TEST(CommandLine, ABudgetThatHoldsTheTextAndItsScanHoldsItsListing) {
    testing::InMemoryFiles files;
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += "line " + std::to_string(i % 1000) + "\n";
    }
    files.add("f", bytes);
    const std::vector<std::vector<std::string_view>> listings = {
        {"f"},
        {"--count", "f"},
        {"--format", "json", "f"},
        {"--format", "csv", "f"},
        {"--count", "--format", "csv", "f"}};
    for (const std::vector<std::string_view>& listing : listings) {
        // The run without a budget is the reference for the 75 budgets tried on this listing.
        const CliRun whole = runCli(files, listing);
        // Held or worked through scratch files, the little the budget leaves beside the text
        // is room enough for its pieces.
        for (int kilobytes = 8; kilobytes <= 600; kilobytes += 8) {
            // Kept in a variable of its own because arguments holds just a view of it.
            const std::string budget = std::to_string(kilobytes) + "K";
            std::vector<std::string_view> arguments = {"-S", budget};
            arguments.insert(arguments.end(), listing.begin(), listing.end());
            const CliRun budgeted = runCli(files, arguments);
            // Stops at the first budget that fails, as the ones after it would mostly repeat the
            // same message.
            ASSERT_EQ(budgeted.status, 0)
                << budget << " " << listing.front() << ": " << budgeted.err;
            ASSERT_TRUE(budgeted.out == whole.out) << budget << " " << listing.front();
        }
    }
}

// The listing itself is written without trouble here; the summary alone fails. That must outweigh
// both the 0 for repeats found and the 1 for none.
TEST(CommandLine, ACountThatCannotBeWrittenIsTrouble) {
    testing::InMemoryFiles files;
    files.add("dups", "a\na\n");
    files.add("none", "a\n");
    for (const std::string_view name : {"dups", "none"}) {
        CapturedOutput out;
        FailingOutput err(0, false);
        const std::string_view arguments[] = {name};
        EXPECT_EQ(runCommandLine(arguments, files, out, err), 2) << name;
    }
}

// The message is the problem on one line and then the same two lines of usage, with nothing on
// standard output. It is compared whole, so a change to its wording has to be made here too.
TEST(CommandLine, WrongUsageSaysWhatIsWrongInThreeLines) {
    testing::InMemoryFiles files;
    files.add("f", "a\n");
    const std::string usage =
        "Usage: lintwin-zaru-cli [OPTION]... [FILE]...\n"
        "Try 'lintwin-zaru-cli --help' for more information.\n";
    struct Case {
        std::vector<std::string_view> arguments;
        std::string problem;
    };
    // An option that needs a value takes the next argument whatever it is, so -S f complains about
    // a memory size f. Messages name an option by a fixed spelling, -S even for --mem, and a pair
    // of options in a fixed order, not as typed. The empty name in --=1 is unknown rather than a
    // prefix of everything. Control characters are shown as escapes, so a name cannot change the
    // terminal's title.
    const Case cases[] = {
        {{"--unique", "f", "f"}, "--unique takes exactly one FILE"},
        {{"-", "f", "-"}, "standard input (-) can be given only once"},
        {{"-S", "f"}, "invalid memory size f"},
        {{"-S0", "f"}, "invalid memory size 0"},
        {{"--memory=8X", "f"}, "invalid memory size 8X"},
        {{"--memory", "8MB", "f"}, "invalid memory size 8MB"},
        {{"-S"}, "-S needs a SIZE"},
        {{"-T", "", "f"}, "-T needs a directory"},
        {{"-x", "f"}, "unknown option -x"},
        {{"-0x1"}, "unknown option -x in -0x1"},
        {{"--ignore", "f"},
         "ambiguous option --ignore: it could be --ignore-case or --ignore-space"},
        {{"--ignore-=x", "f"},
         "ambiguous option --ignore-: it could be --ignore-case or --ignore-space"},
        {{"--=1", "f"}, "unknown option --=1"},
        {{"--no-summary=yes", "f"}, "--no-summary takes no value"},
        {{"--mem"}, "-S needs a SIZE"},
        {{"-0S"}, "-S needs a SIZE"},
        {{"--a b", "f"}, "unknown option '--a b'"},
        {{"-\x1b]0;title\a", "f"}, "unknown option $'-\\e]0;title\\a'"},
        {{"-f", "-1", "f"}, "invalid number of fields '-1'"},
        {{"--skip-fields=", "f"}, "-f needs a number of fields"},
        {{"-s", "x", "f"}, "invalid number of characters 'x'"},
        {{"-w0", "f"}, "-w needs at least 1 character"},
        {{"--check-chars=2x", "f"}, "invalid number of characters '2x'"},
        {{"-k", "", "f"}, "-k needs a LIST of fields"},
        {{"-k", "2,", "f"}, "invalid field list item ''"},
        {{"-k3-1", "f"}, "field range '3-1' is in decreasing order"},
        {{"--key=last-2", "f"}, "field range 'last-2' is in decreasing order"},
        {{"-k", "0", "f"}, "invalid field list item '0'"},
        {{"-k", "1", "-t", ",,", "f"}, "the field separator must be one character, not ',,'"},
        {{"-k", "1", "-t", "\xC3", "f"}, "the field separator must be one character, not '\xC3'"},
        {{"-k", "1", "--field-separator=", "f"}, "-t needs a separator"},
        {{"-t", ",", "f"}, "-t separates key fields; give them with -k"},
        {{"-k", "1", "-f", "1", "f"}, "-k cannot be used with -f, -s or -w"},
        {{"-w", "3", "--key=2", "f"}, "-k cannot be used with -f, -s or -w"},
        {{"--keep-last", "--only-once", "f"},
         "--keep-last and --only-once cannot be used together"},
        {{"--unique", "--keep-last", "f"}, "--unique and --keep-last cannot be used together"},
        {{"--only-once", "--adjacent", "--without-repeats", "f"},
         "--only-once and --without-repeats cannot be used together"},
        {{"--keep-last", "--count", "f"}, "--count and --keep-last cannot be used together"},
        {{"-d", "--only-once", "f"}, "--repeated and --only-once cannot be used together"},
        {{"--adjacent", "--format=csv", "f"}, "--format and --adjacent cannot be used together"},
        {{"--adjacent", "-q", "f"}, "--quiet and --adjacent cannot be used together"},
        {{"--adjacent", "f", "f"}, "--adjacent takes exactly one FILE"},
        {{"--keep-last", "f", "f"}, "--keep-last takes exactly one FILE"},
        {{"--only-once", "-q", "f"}, "--quiet and --only-once cannot be used together"},
        {{"-d", "--format", "json", "f"}, "--format json and --repeated cannot be used together"},
    };
    for (const Case& c : cases) {
        const CliRun result = runCli(files, c.arguments);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.err, "lintwin-zaru-cli: " + c.problem + "\n" + usage);
        EXPECT_EQ(result.out, "");
    }
}

// Each case gives the same request twice, as it may be typed and spelled out in full, and both
// runs must agree. The second form is the reference, so no expected output is written down.
TEST(CommandLine, ReadsShortenedAndGroupedOptionsAsTheirWholeForms) {
    testing::InMemoryFiles files;
    files.add("f", "1 Apple\n2 pear\n3 apple \n");
    // A file whose name is also an option, for the cases that reach it after --.
    files.add("-f", "x\nx\n");
    files.add("a\0b", "y\ny\n");
    struct Case {
        std::vector<std::string_view> written;
        std::vector<std::string_view> whole;
    };
    // In a group of letters the first one that needs a value takes all that follows: -0S1M is -0
    // and a size of 1M, and -kf is a field list f. A shortened name must fit one option only, so
    // --sk, which begins both --skip-fields and --skip-chars, is refused and paired with an
    // unknown option. Options are acted on from left to right, so -hV prints the help and -Vh the
    // version.
    const Case cases[] = {
        {{"--ignore-c", "--ignore-s", "-f1", "f"},
         {"--ignore-case", "--ignore-space", "-f", "1", "f"}},
        {{"--i-c", "f"}, {"--unknown", "f"}},  // a prefix is of the whole name, not of its parts
        {{"--sk=1", "f"}, {"--bogus", "f"}},   // two options start so: no value decides
        {{"--skip-f=1", "--ignore-cas", "f"}, {"--skip-fields", "1", "--ignore-case", "f"}},
        {{"--co", "--mem", "1G", "f"}, {"--count", "--memory=1G", "f"}},
        {{"-0S1M", "f"}, {"-0", "-S", "1M", "f"}},
        {{"-0S", "1M", "f"}, {"-0", "-S1M", "f"}},
        {{"-f1", "-s1", "f"}, {"-f", "1", "-s", "1", "f"}},
        {{"-kf", "f"}, {"-k", "f", "f"}},  // a value takes the rest of the group, letters too
        {{"-t", "-f", "-k1", "f"}, {"--field-separator=-f", "--key", "1", "f"}},
        {{"f", "--count"}, {"--count", "f"}},
        {{"--", "-f"}, {"./-f"}},
        {{"--count", "--", "-f"}, {"--count", "./-f"}},
        {{"--", "--count"}, {"--count"}},  // no FILE named --count
        {{"-hV"}, {"--help"}},
        {{"--he"}, {"--help"}},
        {{"--vers"}, {"-V"}},
        {{"-Vh"}, {"--version"}},  // answered before the rest is read
        {{"-0x", "--help"}, {"--bogus"}},
        {{"--no-s", "f", "--count"}, {"--count", "--no-summary", "f"}},
    };
    // Has the same contents as -f, so that the two spellings of the name give the same output.
    files.add("./-f", "x\nx\n");
    for (const Case& c : cases) {
        const CliRun written = runCli(files, c.written);
        const CliRun whole = runCli(files, c.whole);
        const std::string name =
            std::string(c.written.front()) + " " + std::string(c.written.back());
        EXPECT_EQ(written.status, whole.status) << name;
        EXPECT_EQ(written.out, whole.out) << name;
        // In runs that end in trouble the first line may name different options or files, so the
        // messages are compared from the first line end on. For wrong usage that leaves the two
        // lines of usage, for a missing file nothing more than the line end.
        if (whole.status == 2) {
            EXPECT_EQ(written.err.substr(written.err.find('\n')),
                      whole.err.substr(whole.err.find('\n')))
                << name;
        } else {
            EXPECT_EQ(written.err, whole.err) << name;
        }
    }
}

// The same run with and without --no-summary must agree in status and output, held in memory or
// worked through scratch files.
TEST(CommandLine, NoSummaryLeavesOutTheCountAndNothingElse) {
    testing::InMemoryFiles files;
    files.add("dups", "a\nb\na\n");
    files.add("none", "a\nb\n");
    std::string many;
    for (int i = 0; i < 20000; ++i) {
        many += "line " + std::to_string(i % 7000) + "\n";
    }
    files.add("many", many);
    const std::vector<std::vector<std::string_view>> runs = {
        {"dups"},
        {"none"},
        {"--count", "dups"},
        {"--unique", "dups"},
        {"-0", "dups"},
        {"-S", "64K", "many"},  // worked through scratch files
    };
    // Taken by value, since the loop puts another option in front after the first run.
    for (std::vector<std::string_view> arguments : runs) {
        const CliRun counted = runCli(files, arguments);
        arguments.insert(arguments.begin(), "--no-summary");
        const CliRun quiet = runCli(files, arguments);
        EXPECT_EQ(quiet.status, counted.status) << arguments.back();
        EXPECT_TRUE(quiet.out == counted.out) << arguments.back() << ": output differs";
        // Makes sure that there was a summary to leave out; otherwise the check after it would
        // prove nothing.
        EXPECT_NE(counted.err, "") << arguments.back();
        EXPECT_EQ(quiet.err, "") << arguments.back();
    }
    // Messages about trouble are not part of the summary and must still appear.
    const CliRun missing = runCli(files, {"--no-summary", "missing"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "lintwin-zaru-cli: missing: No such file or directory\n");
}

// Each case runs on a file, a named stream and standard input, first held in memory and then with
// a budget that forces scratch files, and must give the same listing each time. The key decides
// what is equal, but lines are printed whole.
TEST(CommandLine, KeysCompareFieldsAndCharactersOnEveryPath) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
        std::string out;
    };
    const std::string apples = "1 apple\n2 pear\n3 apple\n";
    const std::string applesOut = "[1]\t1 apple\n[3]\t3 apple\n";
    // In the case of folding after the cut, -w 3 takes two blanks and A from the first line and ab
    // from the second. Trimmed and folded these are a and ab, so nothing is listed; folding first
    // would have made both ab. In the case with -k 2, lines c and d have no second field at all,
    // and that counts as an empty key as well.
    const Case cases[] = {
        {"a field skipped", apples, {"-f", "1"}, applesOut},
        {"characters skipped", apples, {"-s", "2"}, applesOut},
        {"glued values", apples, {"-f1", "--skip-chars=1"}, applesOut},
        {"a most of characters", "ab\nac\nb\n", {"-w", "1"}, "[1]\tab\n[2]\tac\n"},
        {"a key field", "a,x\nb,y\nc,x\n", {"-t", ",", "-k", "2"}, "[1]\ta,x\n[3]\tc,x\n"},
        {"glued key and separator", "a,x\nb,y\nc,x\n", {"-t,", "--key=2"}, "[1]\ta,x\n[3]\tc,x\n"},
        {"tab by default", "a\tx\nb\tx\n", {"-k", "last"}, "[1]\ta\tx\n[2]\tb\tx\n"},
        {"a key that is empty is never listed", "a,\nb,\nc\nd\n", {"-t", ",", "-k", "2"}, ""},
        {"a line skipped to its end is never listed", "x\ny\n", {"-s", "3"}, ""},
        {"counted by the first line",
         "1 q\n2 Q\n3 q\n",
         {"-f", "1", "--ignore-case", "--count"},
         "3\t1\t1 q\n"},
        {"folding after the cut", "  AB\nab\n", {"-w", "3", "--ignore-case", "--ignore-space"}, ""},
        {"without repeats, first lines stay",
         "k,1\nk,2\nj,1\nk,3\n",
         {"--unique", "-t", ",", "-k", "1"},
         "k,1\nj,1\n"},
        {"NUL records",
         std::string("a\nx\0b\nx\0c\ny\0", 12),
         {"-0", "-s", "2"},
         std::string("[1]\ta\nx\0[2]\tb\nx\0", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name decides this and the record form below, so renaming a case changes how
        // it is run.
        const bool unique = std::string_view(c.name).starts_with("without");
        const bool records = std::string_view(c.name) == "NUL records";
        // Line ends that are never listed, past what 1 MB holds, so that the scan spills.
        const std::string padded = c.bytes + std::string(3 << 19, records ? '\0' : '\n');
        for (const bool spilled : {false, true}) {
            if (spilled && unique) {
                continue;  // --unique holds its whole file
            }
            testing::InMemoryFiles files;
            const std::string& bytes = spilled ? padded : c.bytes;
            files.add("file", bytes);
            testing::InMemoryFile& pipe = files.add("pipe", bytes);
            pipe.stream = true;
            // Small reads cut the short inputs inside lines and keys. The padded ones are more
            // than 1.5 MB and are read in larger pieces, as two or three bytes at a time would
            // take over half a million reads.
            pipe.bytesPerRead = spilled ? 65536 : 3;
            files.standardInput(bytes).bytesPerRead = spilled ? 65536 : 2;
            for (const std::string_view input : {"file", "pipe", "-"}) {
                SCOPED_TRACE(std::string(input) + (spilled ? ", spilled" : ""));
                std::vector<std::string_view> arguments = c.options;
                if (spilled) {
                    arguments.insert(arguments.end(), {"-S", "1M"});
                }
                arguments.push_back(input);
                // New for every run, so that the number of files it has created speaks for that
                // run alone.
                testing::MemoryScratch scratch;
                CapturedOutput out;
                CapturedOutput err;
                const int status =
                    runCommandLine(arguments, files, out, err, systemMemoryAvailable, &scratch);
                EXPECT_EQ(out.text, c.out);
                EXPECT_EQ(status, c.out.empty() ? 1 : 0) << err.text;
                // Checks both directions: the padded input must have gone through scratch files,
                // and the short one must not have created any.
                EXPECT_EQ(scratch.created() > 0, spilled);
            }
        }
    }
}

// A name is quoted only when it needs to be. A blank brings plain quotes, a control character the
// form with $ and escapes, so that it cannot colour the terminal or break the message into two
// lines, and an accented letter is shown as it is.
TEST(CommandLine, QuotesNamesInItsMessages) {
    testing::InMemoryFiles files;
    files.add("locked\nfile", "a\n").openError = "Permission denied";
    struct Case {
        std::string_view name;
        std::string err;
    };
    const Case cases[] = {
        {"nope\x1b[31mRED", "lintwin-zaru-cli: $'nope\\e[31mRED': No such file or directory\n"},
        {"locked\nfile", "lintwin-zaru-cli: $'locked\\nfile': Permission denied\n"},
        {"my notes.txt", "lintwin-zaru-cli: 'my notes.txt': No such file or directory\n"},
        {"caf\xC3\xA9", "lintwin-zaru-cli: caf\xC3\xA9: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runCli(files, {c.name}).err, c.err);
    }
}

TEST(CommandLine, FoldsLinesLongerThanAnyPieceFoldedAtOnce) {
    // Lines of several megabytes whose characters straddle every cut between pieces.
    std::string upper;
    std::string lower;
    // Each round adds 11 bytes to upper and 10 to lower, since the Angstrom sign takes three bytes
    // and folds to å, which takes two. Equal lines thus have different lengths, and the places
    // where pieces are cut fall at shifting points within the characters.
    while (upper.size() < (5u << 20)) {
        upper += "\xC3\x89\xE2\x84\xAB\xF0\x90\x90\x80Zz";  // É, Angstrom sign, Deseret Long I
        lower += "\xC3\xA9\xC3\xA5\xF0\x90\x90\xA8zZ";
    }
    // Differs from lower in its very last character, so a comparison that gave up before the end
    // of the line would find a repeat that is not there.
    const std::string lowerButLast = lower.substr(0, lower.size() - 1) + "y";
    testing::InMemoryFiles files;
    files.add("f", upper + "\n" + lowerButLast + "\n  " + lower + "\t\n");
    // Without --ignore-space the blanks and the tab around the third line keep it apart from the
    // first, so no two lines are equal.
    EXPECT_EQ(runCli(files, {"--count", "--ignore-case", "f"}).status, 1);
    const CliRun folded = runCli(files, {"--count", "--ignore-case", "--ignore-space", "f"});
    EXPECT_EQ(folded.status, 0);
    EXPECT_EQ(folded.err, "2 Duplicates Found\n");
    // The first line is printed with its own letters, not in the folded form used to compare it.
    EXPECT_TRUE(folded.out == "2\t1\t" + upper + "\n") << "output differs";
}

TEST(CommandLine, WorksThroughScratchFilesWhatDoesNotFitInTheMemoryLeft) {
    // 16 MB left under the control group's limit, though the system has gigabytes; a budget
    // of more than that does not make it more.
    const testing::FakeRoot root({{"proc/meminfo", "MemAvailable:   8000000 kB\n"},
                                  {"proc/self/cgroup", "0::/job\n"},
                                  {"sys/fs/cgroup/job/memory.max", "20971520\n"},
                                  {"sys/fs/cgroup/job/memory.current", "4194304\n"}});
    // Refers to root, whose folder must stay in place for as long as the probe is called.
    const MemoryProbe memoryAvailable = [&] { return memoryAvailableUnder(root.path()); };
    // Loaded in less than 16 MB, but not scanned: a line and its hash take 16 bytes a line.
    std::string shortLines;
    // The text is 4.8 MB and fits, but 1200000 lines at 16 bytes each need 19.2 MB more, over the
    // 16 MB that are left.
    for (int i = 0; i < 1200000; ++i) {
        shortLines += "abc\n";
    }
    testing::InMemoryFiles files;
    files.add("empty lines", std::string(4u << 20, '\n'));
    files.add("short lines", shortLines);
    files.add("fits", "a\nb\na\n");
    // The first three ask for 1 GB, which must not lift the limit of the control group; the others
    // give no budget. The last file is small enough to be held, so the tight limit must make no
    // difference to it either.
    const std::vector<std::vector<std::string_view>> runs = {
        {"-S", "1G", "empty lines"},
        {"-S", "1G", "short lines"},
        {"-S", "1G", "--ignore-case", "short lines"},
        {"--count", "short lines"},
        {"fits"},
    };
    for (const std::vector<std::string_view>& arguments : runs) {
        const CliRun tight = runCli(files, arguments, memoryAvailable);
        // The reference uses the machine's real memory. Only the results are compared, since the
        // way the work is done may differ.
        const CliRun plenty = runCli(files, arguments);
        EXPECT_EQ(tight.status, plenty.status) << arguments.back();
        EXPECT_EQ(tight.err, plenty.err);
        EXPECT_TRUE(tight.out == plenty.out) << arguments.back() << ": output differs";
    }
}

// Help and version go to standard output with status 0 and need no file. An option that is wrong
// and comes earlier still wins, because the answer is given when its option is reached.
TEST(CommandLine, AnswersHelpAndVersion) {
    const testing::InMemoryFiles files;
    for (const std::string_view option : {"--version", "-V"}) {
        const CliRun version = runCli(files, {option});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out,
                  std::string("lintwin-zaru-cli (Lintwin Zaru) ") + kProgramVersion + "\n");
    }
    EXPECT_EQ(runCli(files, {"-h"}).out, runCli(files, {"--help"}).out);
    EXPECT_EQ(runCli(files, {"--bogus", "--help"}).status, 2) << "options are read in order";
    const CliRun help = runCli(files, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: lintwin-zaru-cli [OPTION]... [FILE]...\n"));
    EXPECT_NE(help.out.find("Exit status: 0 if duplicates were found, 1 if none, 2"),
              std::string::npos);
    // Each must begin a line of the help, two blanks in, so a mention in running text does not
    // count. The blank after -0 and -z makes sure that the letter ends there.
    for (const char* option : {"--count",
                               "--unique",
                               "--ignore-case",
                               "--ignore-space",
                               "-0 ",
                               "-h, --help",
                               "-f, --skip-fields N",
                               "-s, --skip-chars N",
                               "-w, --check-chars N",
                               "-k, --key LIST",
                               "-t, --field-separator SEP",
                               "-V, --version",
                               "-S, --memory SIZE",
                               "--no-summary",
                               "-T, --temporary-directory DIR",
                               "-z ",
                               "--format FORMAT",
                               "--without-repeats",
                               "--keep-last",
                               "--only-once",
                               "--adjacent",
                               "-d, --repeated"}) {
        EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    // A terminal of 80 columns shows every line whole: columns are counted in characters,
    // UTF-8 continuation bytes taking none.
    std::size_t columns = 0;
    for (const char byte : help.out) {
        if (byte == '\n') {
            // The count of columns starts again after each line end. An é, bytes C3 A9, adds one
            // column: C3 is counted, while A9 has the top bits 10 and is passed over.
            columns = 0;
        } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++columns;
            EXPECT_LE(columns, 80u) << "a help line is too wide";
        }
    }
}

}  // namespace
}  // namespace lintwin
