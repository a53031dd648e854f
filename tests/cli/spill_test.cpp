// Texts larger than the memory budget, worked through in scratch files: every run must print
// exactly what a run in memory prints, and say what went wrong as it does. Which groups the
// engine finds on every shape of text is tested beside it (tests/finder/repeat_search_test.cpp).
#include "cli/command_line.h"

#include "support/captured_output.h"
#include "support/cli_run.h"
#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"
#include "support/troubled_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CliRun;
using testing::runCli;

using testing::addTroubledFiles;
using testing::InMemoryFiles;
using testing::MemoryScratch;
using testing::mixedLines;
using testing::nulRecords;
using testing::repeatedLine;
using testing::utf16WithLoneSurrogates;

// Runs the command line over files and streams held in memory, with a budget small enough that the
// text goes through scratch files, and checks status, output, messages and leftover scratch files.
// The first test takes a run that fits in memory as the reference and holds spilled runs over the
// same bytes to it, read once as a file and once as standard input. The second gives runs that
// must fail, each with its exact message. Both rely on the scratch store, which counts the files
// created and those still alive, so a run that never spilled or left something behind shows up.
TEST(SpilledScan, PrintsWhatARunInMemoryPrints) {
    struct Case {
        std::string name;
        std::string bytes;
        std::vector<std::string_view> options;
    };
    // Built once because three of the cases share it, with and without options.
    const std::string surrogates = utf16WithLoneSurrogates(60000);
    const std::string records = nulRecords(60000);
    // The ways the tool prints a group: its entries as they stand, folded or not, its count
    // line, lines decoded from UTF-16 made well-formed, and NUL records ended with NUL.
    const Case cases[] = {
        {"mixed", mixedLines(120000), {}},
        {"mixed, counted", mixedLines(120000), {"--count"}},
        {"mixed, folded", mixedLines(120000, "\r\n"), {"--ignore-case", "--ignore-space"}},
        {"UTF-16 with lone surrogates and a half unit", surrogates, {}},
        {"UTF-16 with lone surrogates and a half unit, counted", surrogates, {"--count"}},
        {"NUL records", records, {"-0"}},
        {"mixed, by characters", mixedLines(120000), {"-s", "2", "-w", "9", "--ignore-case"}},
        {"mixed, by key fields", mixedLines(120000), {"-t", " ", "-k", "2-last", "--count"}},
        {"mixed, first lines", mixedLines(120000), {"--repeated"}},
        {"UTF-16 with lone surrogates and a half unit, first lines", surrogates, {"-d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryFiles files;
        files.add("file", c.bytes);
        // The same bytes are also served as standard input, at most 65536 at a time, so a spilling
        // run without a file name reads the text in pieces.
        files.standardInput(c.bytes).bytesPerRead = 65536;
        MemoryScratch scratch;
        std::vector<std::string_view> arguments = c.options;
        arguments.push_back("file");
        const CliRun inMemory = runCli(files, arguments, scratch);
        // The scratch store is shared with the spilling runs below, so the run in memory has to
        // come first. If it created a file, it would be a spilled run itself and no reference,
        // hence the assertion that ends the test.
        ASSERT_EQ(scratch.created(), 0) << "the text fits: nothing is spilled";
        // ED A0 starts the three-byte form of a high surrogate such as U+D800, which well-formed
        // UTF-8 may not contain.
        EXPECT_EQ(inMemory.out.find("\xED\xA0"), std::string::npos) << "not UTF-8";
        // EF BF BD is U+FFFD, the replacement character. It must appear in the cases whose name
        // starts with "UTF-16 with lone" and in no other, so renaming a case changes what is
        // expected of it.
        EXPECT_EQ(inMemory.out.find("\xEF\xBF\xBD") != std::string::npos,
                  c.name.starts_with("UTF-16 with lone"));
        // Ensures that the reference ended with its count line; without this, two runs that both
        // found nothing to say would compare as equal.
        ASSERT_NE(inMemory.err.find("Found"), std::string::npos) << inMemory.err;

        for (const bool fromStream : {false, true}) {
            SCOPED_TRACE(fromStream ? "stream" : "file");
            std::vector<std::string_view> spilling = c.options;
            // A budget of 1 MB is what makes the run spill; all other options stay those of the
            // reference run.
            spilling.insert(spilling.end(), {"-S", "1M"});
            // Without a file name the tool reads standard input, which was given the same bytes.
            if (!fromStream) {
                spilling.push_back("file");
            }
            const CliRun spilled = runCli(files, spilling, scratch);
            // Proves that this run took the way through scratch files, since otherwise the
            // comparisons below would only compare two runs in memory.
            EXPECT_GT(scratch.created(), 0);
            EXPECT_EQ(spilled.status, inMemory.status);
            EXPECT_EQ(spilled.err, inMemory.err);
            // Compared inside EXPECT_TRUE so that a failure prints a short note and not both
            // texts, which run to megabytes.
            EXPECT_TRUE(spilled.out == inMemory.out) << "output differs";
            EXPECT_EQ(scratch.alive(), 0) << "every scratch file is gone";
        }
    }
}

// Each case must end with status 2, its exact message, nothing on standard output and no scratch
// file alive, at whatever stage the trouble comes.
TEST(SpilledScan, TroubleLeavesNoScratchFileAndNoCount) {
    InMemoryFiles files;
    const std::string text = addTroubledFiles(files);
    // Nor is a stream read to the most it may hold (half the budget) when a line of it is
    // already longer than could be grouped.
    testing::InMemoryFile& endlessStream = files.add("endless-stream", std::string(16 << 20, 'E'));
    // The stream offers 16 MB but fails after 4 MB, which is half of the 8 MB budget its cases
    // give. A run that went on reading beyond that would meet the input error and print another
    // message than the one expected.
    endlessStream.stream = true;
    endlessStream.failAfter = 4 << 20;
    struct Case {
        std::string name;
        std::vector<std::string_view> arguments;
        // Bytes the scratch store takes before it reports a full disk; UINT64_MAX stands for no
        // limit.
        std::uint64_t scratchRoom;
        std::string err;
    };
    // The two full disks differ in when they fill: 100000 bytes run out early, while one and a
    // half times the size of the text leaves room for a whole copy of it, so that the failure
    // comes in a later stage.
    const Case cases[] = {
        {"full disk while dealing out",
         {"-S", "1M", "file"},
         100000,
         "lintwin-zaru-cli: temporary files in memory: No space left on device\n"},
        {"full disk while grouping",
         {"-S", "1M", "file"},
         text.size() * 3 / 2,
         "lintwin-zaru-cli: temporary files in memory: No space left on device\n"},
        {"input failing part way",
         {"-S", "1M", "broken"},
         UINT64_MAX,
         "lintwin-zaru-cli: broken: Input/output error\n"},
        {"a file cut short while it is read",
         {"-S", "1M", "shrunk"},
         UINT64_MAX,
         "lintwin-zaru-cli: shrunk changed while it was read\n"},
        {"a line longer than the budget",
         {"-S", "1M", "long"},
         UINT64_MAX,
         "lintwin-zaru-cli: long: Larger than the memory budget of 1 MB: a line of 3 MB does "
         "not fit; give at least 8 MB with -S\n"},
        {"a line with no end",
         {"-S", "1M", "endless"},
         UINT64_MAX,
         "lintwin-zaru-cli: endless: Larger than the memory budget of 1 MB: its longest lines do "
         "not fit; give more with -S\n"},
        {"a stream with no line break",
         {"-S", "1M", "-"},
         UINT64_MAX,
         "lintwin-zaru-cli: standard input: Larger than the memory budget of 1 MB: its longest "
         "lines do "
         "not fit; give more with -S\n"},
        {"a stream with no line break, within what it may hold",
         {"-S", "8M", "endless-stream"},
         UINT64_MAX,
         "lintwin-zaru-cli: endless-stream: Larger than the memory budget of 8 MB: its longest "
         "lines do not fit; give more with -S\n"},
        {"UTF-32",
         {"-S", "1M", "utf32"},
         UINT64_MAX,
         "lintwin-zaru-cli: utf32: The file is UTF-32, which is not read; save it as UTF-8 or "
         "UTF-16\n"},
        {"--unique",
         {"-S", "1M", "--unique", "file"},
         UINT64_MAX,
         "lintwin-zaru-cli: file: Larger than the memory budget of 1 MB, which --unique needs\n"},
        {"--only-once, named as given",
         {"-S", "1M", "--adjacent", "--only-once", "file"},
         UINT64_MAX,
         "lintwin-zaru-cli: file: Larger than the memory budget of 1 MB, which --only-once "
         "needs\n"},
        {"--adjacent, a stream with no line break",
         {"-S", "8M", "--adjacent", "endless-stream"},
         UINT64_MAX,
         "lintwin-zaru-cli: endless-stream: Larger than the memory budget of 8 MB: its longest "
         "lines do not fit; give more with -S\n"},
        {"--adjacent, input failing part way",
         {"-S", "1M", "--adjacent", "broken"},
         UINT64_MAX,
         "lintwin-zaru-cli: broken: Input/output error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store for each case gives it its own room and makes the count of files alive tell of
        // this run alone.
        MemoryScratch scratch(c.scratchRoom);
        const CliRun result = runCli(files, c.arguments, scratch);
        EXPECT_EQ(result.status, 2);
        // The whole of standard error is compared, so a count line after the message would fail
        // the case as well.
        EXPECT_EQ(result.err, c.err);
        // Nothing of a listing may come out before the trouble is known, not even groups that were
        // complete.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(scratch.alive(), 0);
    }
}

}  // namespace
}  // namespace lintwin
