// The formats other programs read: each prints the same bytes from a text held in memory and
// from one worked through in scratch files, names the file of every line, and keeps the
// bytes of a line a reader can get back.
#include "cli/listing_formats.h"
#include "cli/command_line.h"
#include "cli/entry_writer.h"
#include "cli/json_format.h"
#include "cli/well_formed_output.h"

#include "finder/loaded_text_builder.h"
#include "finder/well_formed_utf8.h"
#include "support/captured_output.h"
#include "support/cli_run.h"
#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::CliRun;
using testing::runCli;

using namespace std::string_literals;

using testing::CapturedOutput;
using testing::InMemoryFiles;
using testing::MemoryScratch;

// `pattern` with each @ made the name the input is listed by.
std::string named(std::string pattern, std::string_view name) {
    // The search goes on after the inserted name, so an @ within the name is not replaced again
    // and the loop ends. A pattern without @, as in the JSON cases, comes back unchanged.
    for (std::size_t at = pattern.find('@'); at != std::string::npos; at = pattern.find('@', at)) {
        pattern.replace(at, 1, name);
        at += name.size();
    }
    return pattern;
}

// Each case runs six times: as a file, as a pipe and as standard input, first held in memory and
// then spilled. The expected text is the same for all six but for the input's name.
TEST(ListingFormats, PrintEachFormatAlikeInMemorySpilledAndFromPipes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
        std::string out;  // @ for the input's name
    };
    // Text that is not UTF-8 is listed as base64 under another key, so that a reader can tell the
    // two apart. For a\xFF, the 16 bits 01100001 11111111 split into 011000, 011111 and 1111
    // filled up to 111100, which gives Yf8 and one = of padding.
    const Case cases[] = {
        {"grep", "a\nb\na\n", {"--format=grep"}, "@:1:a\n@:3:a\n"},
        {"grep, counted", "a\nb\na\na\n", {"--format", "grep", "--count"}, "@:1:3:a\n"},
        {"grep, folded, each line as it stands",
         "Ab\nx\naB\n",
         {"--format=grep", "--ignore-case"},
         "@:1:Ab\n@:3:aB\n"},
        {"grep, by fields",
         "1 apple\n2 pear\n3 apple\n",
         {"--format=grep", "-f", "1"},
         "@:1:1 apple\n@:3:3 apple\n"},
        {"grep, NUL records", "a\nx\0b\0a\nx\0"s, {"--format=grep", "-z"}, "@:1:a\nx\0@:3:a\nx\0"s},
        {"csv, quoted where it must be",
         "x,y\n\"q\"\nx,y\n\"q\"\nplain\nplain\n",
         {"--format=csv"},
         "file,line,text\n@,1,\"x,y\"\n@,3,\"x,y\"\n@,2,\"\"\"q\"\"\"\n@,4,\"\"\"q\"\"\"\n"
         "@,5,plain\n@,6,plain\n"},
        {"csv, counted",
         "k\nk\nj\nj\nj\n",
         {"--format=csv", "--count"},
         "file,line,count,text\n@,1,2,k\n@,3,3,j\n"},
        {"csv, records holding line breaks",
         "a\nb\0c\rd\0a\nb\0c\rd\0"s,
         {"--format=csv", "-0"},
         "file,line,text\0@,1,\"a\nb\"\0@,3,\"a\nb\"\0@,2,\"c\rd\"\0@,4,\"c\rd\"\0"s},
        {"csv, folded",
         "Q\nq\n",
         {"--format=csv", "--ignore-case"},
         "file,line,text\n@,1,Q\n@,2,q\n"},
        {"csv, nothing repeated", "a\nb\n", {"--format=csv"}, "file,line,text\n"},
        {"json",
         "a\nb\na\nb\nb\n",
         {"--format=json"},
         "{\"text\":\"a\",\"count\":2,\"lines\":[1,3]}\n"
         "{\"text\":\"b\",\"count\":3,\"lines\":[2,4,5]}\n"},
        {"json, counted as listed",
         "a\nb\na\nb\nb\n",
         {"--format=json", "--count"},
         "{\"text\":\"a\",\"count\":2,\"lines\":[1,3]}\n"
         "{\"text\":\"b\",\"count\":3,\"lines\":[2,4,5]}\n"},
        {"json, escapes",
         "say \"hi\"\\\t\x01\x1f\x7f\nsay \"hi\"\\\t\x01\x1f\x7f\n",
         {"--format=json"},
         "{\"text\":\"say \\\"hi\\\"\\\\\\t\\u0001\\u001f\x7f\",\"count\":2,\"lines\":[1,2]}\n"},
        {"json, line and paragraph separators",
         "\xE2\x80\xA8|\xE2\x80\xA9|\xC3\xA9\n\xE2\x80\xA8|\xE2\x80\xA9|\xC3\xA9\n",
         {"--format=json"},
         "{\"text\":\"\\u2028|\\u2029|\xC3\xA9\",\"count\":2,\"lines\":[1,2]}\n"},
        {"json, bytes that are not UTF-8",
         "a\xFF\na\xFF\nab\xC0\xAF\nab\xC0\xAF\n",
         {"--format=json"},
         "{\"text_bytes\":\"Yf8=\",\"count\":2,\"lines\":[1,2]}\n"
         "{\"text_bytes\":\"YWLArw==\",\"count\":2,\"lines\":[3,4]}\n"},
        {"json, folded: the first line as it stands",
         "Ab\nab\nAB\n",
         {"--format=json", "--ignore-case"},
         "{\"text\":\"Ab\",\"count\":3,\"lines\":[1,2,3]}\n"},
        {"json, by key",
         "a,x\nb,y\nc,x\n",
         {"--format=json", "-t", ",", "-k", "2"},
         "{\"text\":\"a,x\",\"count\":2,\"lines\":[1,3]}\n"},
        {"json, NUL records",
         "a\nb\0a\nb\0"s,
         {"--format=json", "-z"},
         "{\"text\":\"a\\nb\",\"count\":2,\"lines\":[1,2]}\0"s},
        {"plain, NUL records counted", "a\nb\0a\nb\0"s, {"-z", "--count"}, "2\t1\ta\nb\0"s},
        {"plain by name", "a\na\n", {"--format=plain"}, "[1]\ta\n[2]\ta\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The padding must consist of empty records of the kind the case reads. Line breaks in a
        // NUL-ended text would instead form one long record, and NULs in a text of lines one long
        // last line.
        const bool records =
            std::find(c.options.begin(), c.options.end(), "-0") != c.options.end() ||
            std::find(c.options.begin(), c.options.end(), "-z") != c.options.end();
        // Line ends that are never listed, past what 1 MB holds, so that the scan spills.
        const std::string padded = c.bytes + std::string(3 << 19, records ? '\0' : '\n');
        for (const bool spilled : {false, true}) {
            InMemoryFiles files;
            const std::string& bytes = spilled ? padded : c.bytes;
            files.add("file", bytes);
            // The tiny reads of 3 and 2 bytes split lines, characters and record ends between
            // reads. Spilled inputs use larger reads, as 1.5 MiB in steps of 3 bytes would take
            // half a million calls.
            testing::InMemoryFile& pipe = files.add("pipe", bytes);
            pipe.stream = true;
            pipe.bytesPerRead = spilled ? 65536 : 3;
            files.standardInput(bytes).bytesPerRead = spilled ? 65536 : 2;
            for (const std::string_view input : {"file", "pipe", "-"}) {
                SCOPED_TRACE(std::string(input) + (spilled ? ", spilled" : ""));
                std::vector<std::string_view> arguments = c.options;
                if (spilled) {
                    arguments.insert(arguments.end(), {"-S", "1M"});
                }
                arguments.push_back(input);
                MemoryScratch scratch;
                const CliRun result = runCli(files, arguments, scratch);
                EXPECT_EQ(result.out, named(c.out, input == "-" ? "(standard input)" : input));
                // Status 1 reports that nothing was repeated, which is so in one case only. The s
                // suffix makes this a comparison of text; two plain literals would compare their
                // addresses.
                EXPECT_EQ(result.status, c.name == "csv, nothing repeated"s ? 1 : 0) << result.err;
                // Checked both ways: a spilled run that made no scratch file, or an in-memory run
                // that made one, would otherwise pass without having tested its own path.
                EXPECT_EQ(scratch.created() > 0, spilled);
            }
        }
    }
}

TEST(ListingFormats, LargeTextsPrintTheSameSpilled) {
    // Groups cut across the writer's pieces and, spilled, groups too large for a partition
    // of their own, which are printed in passes over it.
    std::string hot = testing::mixedLines(60000);
    // The 80000 equal lines lie between two stretches of mixed lines, so the large group has to be
    // picked out from among others.
    hot += testing::repeatedLine("the same line, again and again", 80000);
    hot += testing::mixedLines(60000);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string_view> options;
    };
    const Case cases[] = {
        {"mixed", testing::mixedLines(120000), {}},
        {"one large group", hot, {}},
        {"mixed, folded", testing::mixedLines(120000, "\r\n"), {"--ignore-case"}},
        {"one large group, counted", hot, {"--count"}},
        {"UTF-16 with lone surrogates", testing::utf16WithLoneSurrogates(60000), {}},
        {"NUL records", testing::nulRecords(60000), {"-0"}},
    };
    for (const Case& c : cases) {
        // The in-memory run serves as the expected result for the spilled one, so these texts need
        // no listing written out by hand.
        for (const std::string_view format : {"--format=grep", "--format=csv", "--format=json"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(format));
            InMemoryFiles files;
            files.add("file", c.bytes);
            MemoryScratch scratch;
            std::vector<std::string_view> arguments = c.options;
            arguments.push_back(format);
            arguments.push_back("file");
            const CliRun inMemory = runCli(files, arguments, scratch);
            // Both runs share one scratch. Only if the count is still 0 here does a count above 0
            // after the second run prove that the second run spilled.
            ASSERT_EQ(scratch.created(), 0);
            ASSERT_EQ(inMemory.status, 0) << inMemory.err;
            // The budget goes in before the last argument, so that the input stays last:
            // --format=csv, -S, 1M, file.
            arguments.insert(arguments.end() - 1, {"-S", "1M"});
            const CliRun spilled = runCli(files, arguments, scratch);
            EXPECT_GT(scratch.created(), 0);
            EXPECT_EQ(spilled.err, inMemory.err);
            EXPECT_TRUE(spilled.out == inMemory.out) << "output differs";
        }
    }
}

TEST(ListingFormats, ALongPieceDecodedFromUtf16IsRepairedAPartAtATime) {
    // Lone surrogates about every place a long piece may be cut, one cut across each.
    const std::string surrogate = "\xED\xA0\x80";
    std::string decoded;
    // The filler grows from 65533 to 65537 bytes, so the surrogates drift across the multiples of
    // 65536. The first takes bytes 65533 to 65535 and ends just before one, the second starts at
    // 131070 and has its last byte past 131072, and the third starts exactly at 196608.
    for (std::size_t at = 0; decoded.size() < (std::size_t{1} << 20); ++at) {
        decoded += std::string(65533 + at % 5, 'x') + surrogate;
    }
    decoded += '\n';
    CapturedOutput out;
    WellFormedOutput repaired(out);
    ASSERT_TRUE(repaired.write(decoded));
    // Repairing the whole text in one go is the reference: wherever the output cuts its input, the
    // result must not show it.
    EXPECT_TRUE(out.text == wellFormedUtf8(decoded));
}

// Lines 0-2 from one file and 3-5 from another.
struct TwoFiles {
    LoadedText text = testing::loadText("a\nb\na\na\nb\nc\n");
    ScanResults results;
    // Must stay declared before `files`, which is built from it: members are initialised in the
    // order of their declaration.
    std::vector<std::uint64_t> firstLines{0, 3};
    ListedFiles files{LinePlaces(firstLines), {"one.txt", "two, \"2\".txt"}};

    TwoFiles() {
        // Entries 0 to 2 are the lines reading a, and entries 3 and 4 those reading b. Both groups
        // reach across the two files.
        results.groupStarts = {0, 3};
        results.entryLines = {0, 2, 3, 1, 4};
    }
};

TEST(ListingFormats, NameTheFileOfEachLineFromATableOfFiles) {
    struct Case {
        ListingStyle style;
        std::string out;
    };
    // The second file's name holds a comma and quotes, so each format must treat it in its own
    // way: grep prints it as it is, CSV encloses it and doubles the quotes, and JSON puts a
    // backslash before them.
    const Case cases[] = {
        {ListingStyle::Grep,
         "one.txt:1:a\none.txt:3:a\ntwo, \"2\".txt:1:a\none.txt:2:b\ntwo, \"2\".txt:2:b\n"},
        {ListingStyle::Csv,
         "file,line,text\none.txt,1,a\none.txt,3,a\n\"two, \"\"2\"\".txt\",1,a\none.txt,2,b\n"
         "\"two, \"\"2\"\".txt\",2,b\n"},
        {ListingStyle::Json,
         "{\"text\":\"a\",\"count\":3,\"lines\":[{\"file\":\"one.txt\",\"line\":1},"
         "{\"file\":\"one.txt\",\"line\":3},{\"file\":\"two, \\\"2\\\".txt\",\"line\":1}]}\n"
         "{\"text\":\"b\",\"count\":2,\"lines\":[{\"file\":\"one.txt\",\"line\":2},"
         "{\"file\":\"two, \\\"2\\\".txt\",\"line\":2}]}\n"},
    };
    const TwoFiles two;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        const auto format = makeListingFormat(c.style, two.files, '\n', false);
        CapturedOutput out;
        writeEntries(two.text, two.results, GroupText::Shared, *format, out, 1);
        EXPECT_EQ(out.text, c.out);
        // A spilled scan hands over one entry at a time.
        std::string spilled(format->header());
        for (std::size_t entry = 0; entry < two.results.entryCount(); ++entry) {
            const std::uint64_t group = entry < 3 ? 0 : 1;
            const std::uint64_t line = two.results.entryLines[entry];
            // The last argument gives the entry's index in its group and the group's size. Entry 4
            // is index 4 - 3 = 1 of 2. JSON prints the count ahead of the line numbers, so the
            // size has to be known at the first entry.
            format->appendEntry(spilled, line, two.text.line(line),
                                {entry - two.results.groupStarts[group], group == 0 ? 3u : 2u});
        }
        EXPECT_EQ(spilled, c.out);
    }
    const auto grep = makeListingFormat(ListingStyle::Grep, two.files, '\n', true);
    const auto csv = makeListingFormat(ListingStyle::Csv, two.files, '\n', true);
    CapturedOutput counted;
    // Both listings go into one output, one after the other. A counted row names only the place of
    // the group's first line, even where the group goes on in the second file.
    writeGroupCounts(two.text, two.results, *grep, counted, 1);
    writeGroupCounts(two.text, two.results, *csv, counted, 1);
    EXPECT_EQ(counted.text,
              "one.txt:1:3:a\none.txt:2:2:b\nfile,line,count,text\none.txt,1,3,a\none.txt,2,2,b\n");
}

TEST(ListingFormats, GroupsCutAcrossPiecesPrintWholeOnAnyNumberOfThreads) {
    // Three large groups among many small ones, so that pieces start and end inside groups.
    LoadedTextBuilder builder(RecordEnd::LineBreak);
    ScanResults results;
    std::vector<std::vector<std::uint64_t>> groups(3 + 20000);
    for (std::uint64_t line = 0; line < 300000; ++line) {
        const std::size_t group = line < 240000 ? line % 3 : 3 + line % 20000;
        // Odd lines get a capital T. Neighbours in a large group are 3 lines apart, so their case
        // alternates, and printing the first line's text for all differs from printing each as it
        // stands.
        builder.addLine(std::to_string(group) + (line % 2 ? ",Text" : ",text"));
        groups[group].push_back(line);
    }
    for (const auto& lines : groups) {
        // Taking the start before adding the lines makes it the index of the group's first entry.
        results.groupStarts.push_back(results.entryLines.size());
        results.entryLines.insert(results.entryLines.end(), lines.begin(), lines.end());
    }
    const LoadedText text = builder.take();
    for (const ListingStyle style :
         {ListingStyle::Plain, ListingStyle::Grep, ListingStyle::Csv, ListingStyle::Json}) {
        // With a single file the table of places stays empty, and line numbers are those of the
        // text itself.
        const auto format = makeListingFormat(style, {LinePlaces{}, {"f"}}, '\n', false);
        for (const GroupText groupText : {GroupText::Shared, GroupText::PerLine}) {
            // The oracle: one entry at a time, as a spilled scan hands them over.
            std::string expected(format->header());
            for (std::size_t group = 0; group < groups.size(); ++group) {
                const auto& lines = groups[group];
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    // Only the text is chosen here. The number printed is that of the entry's own
                    // line in both modes.
                    const std::uint64_t line =
                        groupText == GroupText::Shared ? lines.front() : lines[i];
                    format->appendEntry(expected, lines[i], text.line(line), {i, lines.size()});
                }
            }
            for (const std::size_t workers : {1, 3, 8}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(style)) + " on " +
                             std::to_string(workers));
                CapturedOutput out;
                // The expected text starts with the header, so the writer must print it exactly
                // once, however many threads share the work.
                writeEntries(text, results, groupText, *format, out, workers);
                EXPECT_TRUE(out.text == expected);
            }
        }
    }
}

TEST(JsonFormat, TellsUtf8FromOtherBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    // The refused sequences sit right at the limits. F4 8F BF BF is U+10FFFF, the last code point,
    // and F4 90 80 80 would be one more. C0 AF spells 2F in two bytes where one is enough. ED 9F
    // BF is U+D7FF, and the next value, ED A0 80, is the first surrogate.
    const Case cases[] = {
        {"ASCII and NUL", "a\0b"s, true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last value", "\xF4\x8F\xBF\xBF", true},
        {"past the last value", "\xF4\x90\x80\x80", false},
        {"overlong two", "\xC0\xAF", false},
        {"overlong three", "\xE0\x9F\xBF", false},
        {"overlong four", "\xF0\x8F\xBF\xBF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"just below the surrogates", "\xED\x9F\xBF", true},
        {"a lone continuation", "a\x80", false},
        {"cut short", "\xE2\x82", false},
        {"a lead byte that is never used", "\xF8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.name;
    }
}

TEST(ListingFormats, WrongFormatsAreUsageErrors) {
    InMemoryFiles files;
    files.add("file", "a\na\n");
    struct Case {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    // The word after --format is taken as its value whatever it looks like, so "--format file"
    // complains of a format named file and not of a missing input. Only at the end of the line
    // does the option lack its value.
    const Case cases[] = {
        {{"--format=xml", "file"}, "unknown format xml\n"},
        {{"--format", "file"}, "unknown format file\n"},
        {{"file", "--format"}, "--format needs a FORMAT"},
        {{"--format=csv", "--unique", "file"}, "--format and --unique cannot be used together"},
    };
    for (const Case& c : cases) {
        MemoryScratch scratch;
        const CliRun result = runCli(files, c.arguments, scratch);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Nothing may reach the output, not even a header, when the arguments are refused; the
        // message goes to the error stream alone.
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace lintwin
