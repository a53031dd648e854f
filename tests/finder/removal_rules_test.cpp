/*
 * Checks two ways of dealing with repeated lines against plain references. In the first, a loaded
 * text is scanned for groups of equal lines, by way of keys when the comparison is not exact, and
 * then copied without the lines a rule takes out. In the second, runs of equal neighbours are
 * printed straight from a source, with no scan before. Fixed examples pin down the reference for
 * the copy, which then judges random texts; both halves draw those from the same words and
 * comparisons.
 */
#include "finder/adjacent_runs.h"
#include "finder/copy_without_repeats.h"
#include "finder/duplicate_scan.h"
#include "finder/scan_keys.h"
#include "support/in_memory_files.h"
#include "support/plain_reference.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Kept = RemovalRule::Kept;

// The results a run gives: of the text itself, or of its keys when lines are compared by them.
ScanResults scanFor(const LoadedText& text, const Comparison& comparison) {
    // Declared outside the branch so that the keys live until the results are taken; declared
    // inside it, they would be gone while the scan still runs.
    std::optional<ScanKeys> keys;
    if (!comparison.exact()) {
        keys.emplace(keysForScan(text, comparison, systemMemoryAvailable, 2));
    }
    DuplicateScan scan(keys ? keys->lines() : ComparedLines(text), 2);
    runToEnd(scan);
    return scan.takeResults();
}

std::string copied(const std::string& file, RemovalRule rule, const Comparison& comparison = {},
                   RecordEnd recordEnd = RecordEnd::LineBreak) {
    const LoadedText text = testing::loadText(file, 1 << 20, recordEnd);
    const ScanResults results = scanFor(text, comparison);
    std::string bytes;
    // The results may come from keys, but the copy is made from the text, so the lines kept have
    // their own bytes: under ignoreCase, "A" then "a" with Kept::First leaves "A".
    CopyWithoutRepeats(text, results, rule).writeTo([&](std::string_view piece) {
        bytes += piece;
        return true;
    });
    return bytes;
}

struct RuleCase {
    const char* name;
    std::string file;
    RemovalRule rule;
    std::string expected;
    friend void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }
};

class RuleExamples : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleExamples, TakeOutWhatTheRuleNames) {
    const RuleCase& c = GetParam();
    // The reference has to give the hand-written answer before the copy is looked at. This ties
    // the random tests, which have no answer but the reference's, to examples worked out by hand.
    ASSERT_EQ(testing::copyWithoutRepeatsPlainly(c.file, false, c.rule), c.expected)
        << "the reference";
    EXPECT_EQ(copied(c.file, c.rule), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RuleExamples,
    ::testing::Values(
        RuleCase{"KeepFirst", "a\nb\na\nc\nb\n", {Kept::First, false}, "a\nb\nc\n"},
        RuleCase{"KeepLast", "a\nb\na\nc\nb\n", {Kept::Last, false}, "a\nc\nb\n"},
        RuleCase{"OnlyOnce", "a\nb\na\nc\nb\n", {Kept::None, false}, "c\n"},
        RuleCase{"OnlyOnceOfAllRepeatsLeavesNothing", "a\na\r\na", {Kept::None, false}, ""},
        // The last occurrence has no terminator and keeps having none; what it replaces had one.
        RuleCase{"KeepLastWithoutTerminator", "a\r\nb\na", {Kept::Last, false}, "b\na"},
        RuleCase{"KeepLastKeepsEachOwnTerminator",
                 "x\ry\r\nx\nz\r\n",
                 {Kept::Last, false},
                 "y\r\nx\nz\r\n"},
        RuleCase{"EmptyLinesStayUnderEveryRule",
                 "\n\na\n\r\n\ra\n\n",
                 {Kept::None, false},
                 "\n\n\r\n\r\n"},
        RuleCase{"ByteOrderMarkStaysWhenTheFirstLineGoes",
                 "\xEF\xBB\xBFx\ny\nx\n",
                 {Kept::Last, false},
                 "\xEF\xBB\xBFy\nx\n"},
        RuleCase{"AdjacentKeepFirstCollapsesRunsOnly",
                 "a\na\nb\na\nb\nb\nb\n",
                 {Kept::First, true},
                 "a\nb\na\nb\n"},
        RuleCase{"AdjacentKeepLast", "a\r\na\nb\na\nb\nb\r\nb", {Kept::Last, true}, "a\nb\na\nb"},
        RuleCase{"AdjacentOnlyOnce", "a\na\nb\na\nb\nb\nc\n", {Kept::None, true}, "b\na\nc\n"},
        // An empty line between two equal lines parts them.
        RuleCase{"AdjacentRunsArePartedByEmptyLines",
                 "a\n\na\n\n\n",
                 {Kept::None, true},
                 "a\n\na\n\n\n"}));

// Lines over a small alphabet, so that runs, repeats apart, empty lines and lines equal only by
// a key all come up; words differ in case and blanks and have two fields.
std::string drawnFile(std::mt19937_64& random, std::size_t lines) {
    // "a" and "A" become equal when case is ignored, "b" and "b\t" when space is, "x a" and "y a"
    // when the first field is skipped, "x a" and "x b" when one character is checked. The last two
    // words are an accented e in small and capital form, which tries case beyond ASCII.
    const char* const words[] = {"",  "a",   "A",   " a",       "x a",     "y a",
                                 "b", "x b", "b\t", "\xC3\xA9", "\xC3\x89"};
    const char* const endings[] = {"\n", "\r\n", "\r"};
    std::string bytes = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    std::string previous;
    for (std::size_t i = 0; i < lines; ++i) {
        // Often the line before again, so that runs are long and many.
        const std::string word = random() % 3 == 0 ? previous : words[random() % std::size(words)];
        bytes += word;
        previous = word;
        // The last line goes without an ending half the time. An empty word between a CR and an LF
        // joins them into one CR LF, so a file can have fewer lines than were asked for.
        if (i + 1 < lines || random() % 2 == 0) {
            bytes += endings[random() % 3];
        }
    }
    return bytes;
}

std::vector<Comparison> drawnComparisons() {
    Comparison caseless;
    caseless.ignoreCase = true;
    Comparison spaceless;
    spaceless.ignoreSpace = true;
    Comparison afterField;
    afterField.skipFields = 1;
    Comparison firstChar;
    firstChar.checkChars = 1;
    Comparison secondField;
    secondField.keyFields = {{{2, false}, {2, false}}};
    secondField.fieldSeparator = " ";
    return {Comparison{}, caseless, spaceless, afterField, firstChar, secondField};
}

std::vector<RemovalRule> everyRule() {
    std::vector<RemovalRule> rules;
    for (const bool adjacent : {false, true}) {
        for (const Kept kept : {Kept::First, Kept::Last, Kept::None}) {
            rules.push_back({kept, adjacent});
        }
    }
    return rules;
}

TEST(RemovalRules, EveryRuleAgreesWithTheReferenceOnDrawnTextsWithKeys) {
    // Every run draws new files. A failure prints the seed, and putting that number here draws the
    // same files again.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int round = 0; round < 40; ++round) {
        const std::string file = drawnFile(random, 1 + random() % 60);
        for (const Comparison& comparison : drawnComparisons()) {
            for (const RemovalRule rule : everyRule()) {
                EXPECT_EQ(copied(file, rule, comparison),
                          testing::copyWithoutRepeatsPlainly(file, false, rule, comparison))
                    << ::testing::PrintToString(file) << " kept " << static_cast<int>(rule.kept)
                    << (rule.adjacentOnly ? " adjacent" : "");
            }
        }
    }
}

// UTF-16 files stay UTF-16 under every rule, lone surrogates and a half unit at the end too;
// NUL-ended records keep their ends.
TEST(RemovalRules, EveryRuleKeepsUtf16AndRecordsAsTheyAre) {
    // After the plain lines come two equal lines of one lone surrogate each and then a single
    // byte, half a unit. The length 11 is spelled out because the bytes hold NULs, at which a
    // plain literal would end.
    const std::string utf16 = "\xFF\xFE" +
                              testing::utf8ToUtf16Plainly("a\na\nb\r\na\n\nb\nb\nc", true) +
                              std::string("\n\0\0\xD8\n\0\0\xD8\n\0\x41", 11);
    // Six records: "a\nb" twice, "c" twice, an empty one, and "a\nb" again with no NUL after it.
    // The LF belongs to the text here and must not split a record.
    const std::string records = std::string("a\nb\0a\nb\0c\0c\0\0a\nb", 16);
    for (const RemovalRule rule : everyRule()) {
        EXPECT_TRUE(copied(utf16, rule) == testing::copyWithoutRepeatsPlainly(utf16, false, rule))
            << static_cast<int>(rule.kept) << rule.adjacentOnly;
        EXPECT_EQ(copied(records, rule, {}, RecordEnd::Nul),
                  testing::copyWithoutRepeatsPlainly(records, true, rule));
    }
}

// Collects what a listing of runs hands over.
class CollectedRuns final : public GroupListing {
public:
    bool start(bool decodedFromUtf16) override {
        utf16 = decodedFromUtf16;
        ++starts;
        return true;
    }
    bool begin(std::uint64_t) override { return !refuse; }
    bool add(std::string_view printed) override {
        printedText += printed;
        return true;
    }
    bool end(std::uint64_t) override { return true; }
    bool finish() override {
        finished = true;
        return true;
    }

    std::string printedText;
    bool utf16 = false;
    int starts = 0;
    bool finished = false;
    bool refuse = false;
};

class PlainFormat final : public GroupFormat {
public:
    void appendEntry(std::string& out, std::uint64_t line, std::string_view text,
                     GroupPosition) const override {
        out += formatResultEntry(line + 1, text) + "\n";
    }
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override {
        out += std::to_string(size) + " " + formatResultEntry(firstLine + 1, text) + "\n";
    }
};

struct Listed {
    AdjacentRunsOutcome outcome;
    CollectedRuns runs;
};

Listed listRuns(const testing::InMemoryFile& file, const Comparison& comparison = {},
                RunPrinting printing = RunPrinting::EveryLine,
                RecordEnd recordEnd = RecordEnd::LineBreak) {
    testing::InMemoryFiles files;
    // add() stores the bytes under the name, and the assignment to what it returns brings over the
    // other settings, such as bytesPerRead, failAfter and reportedSize. Without it the file would
    // be read with the defaults.
    files.add("f", file.bytes) = file;
    Listed listed;
    const OpenOutcome opened = file.stream ? files.openStream("f") : files.open("f");
    listed.outcome = listAdjacentRuns(*opened.source, recordEnd, comparison, 1 << 20, printing,
                                      PlainFormat(), listed.runs);
    return listed;
}

std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        text += entry + "\n";
    }
    return text;
}

// Read a few bytes at a time, from a file or a pipe, so that runs and lines cross reads.
TEST(AdjacentRuns, AgreeWithTheReferenceOnDrawnTextsWithKeys) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    for (int round = 0; round < 30; ++round) {
        testing::InMemoryFile file;
        file.bytes = drawnFile(random, 1 + random() % 80);
        file.bytesPerRead = 1 + random() % 9;
        file.stream = random() % 2 == 0;
        const std::vector<std::string> held = testing::splitPlainly(file.bytes);
        // Views into `held`, which must stay unchanged for as long as they are used.
        const std::vector<std::string_view> lines(held.begin(), held.end());
        for (const Comparison& comparison : drawnComparisons()) {
            const Listed listed = listRuns(file, comparison);
            const std::vector<std::string> expected =
                testing::adjacentEntriesPlainly(lines, comparison);
            EXPECT_EQ(listed.runs.printedText, joined(expected))
                << ::testing::PrintToString(file.bytes);
            EXPECT_EQ(listed.outcome.entries, expected.size());
            EXPECT_TRUE(listed.runs.finished);
            EXPECT_EQ(listed.runs.starts, 1);
        }
    }
}

TEST(AdjacentRuns, WholeRunsGiveTheirSizeAndFirstLine) {
    testing::InMemoryFile file;
    file.bytes = "x\na\na\nb\nb\r\nb\n\n\nA\na";
    file.bytesPerRead = 3;
    Comparison caseless;
    caseless.ignoreCase = true;
    const Listed listed = listRuns(file, caseless, RunPrinting::WholeRun);
    EXPECT_EQ(listed.runs.printedText, "2 [2]\ta\n3 [4]\tb\n2 [9]\tA\n");
    EXPECT_EQ(listed.outcome.entries, 7u);
}

// The listing is told the lines were decoded before the first run is printed, also when the
// mark comes a byte a read from a pipe; records end at NUL alone.
TEST(AdjacentRuns, TellUtf16BeforePrintingAndReadRecords) {
    testing::InMemoryFile utf16;
    // Big-endian here, where the removal test has little-endian. With one byte a read, the mark
    // and every unit are split between reads.
    utf16.bytes = "\xFE\xFF" + testing::utf8ToUtf16Plainly("q\nr\nr\n", false);
    utf16.bytesPerRead = 1;
    utf16.stream = true;
    Listed listed = listRuns(utf16);
    EXPECT_TRUE(listed.runs.utf16);
    EXPECT_EQ(listed.runs.printedText, "[2]\tr\n[3]\tr\n");

    testing::InMemoryFile records;
    // The third record, "a", equals just the first part of the two before it, so a reader that
    // also ended records at LF would print other runs.
    records.bytes = std::string("a\nb\0a\nb\0a\0", 10);
    listed = listRuns(records, {}, RunPrinting::EveryLine, RecordEnd::Nul);
    EXPECT_FALSE(listed.runs.utf16);
    EXPECT_EQ(listed.runs.printedText, std::string("[1]\ta\nb\n[2]\ta\nb\n"));
}

TEST(AdjacentRuns, SayWhyTheReadingEnded) {
    testing::InMemoryFile failing;
    failing.bytes = "a\na\na\n";
    failing.bytesPerRead = 2;
    failing.failAfter = 4;
    EXPECT_TRUE(listRuns(failing).outcome.end.inputError.has_value());

    testing::InMemoryFile cut;
    cut.bytes = "a\na\n";
    // The file claims 10 bytes and gives 4, so its end comes too early and is reported as a
    // change.
    cut.reportedSize = 10;
    EXPECT_TRUE(listRuns(cut).outcome.end.changed);

    testing::InMemoryFile utf32;
    // The UTF-32 little-endian mark begins with the two bytes of the UTF-16 one, so the NULs after
    // them have to be looked at before the encoding is settled.
    utf32.bytes = std::string("\xFF\xFE\0\0a\0\0\0", 8);
    EXPECT_TRUE(listRuns(utf32).outcome.end.utf32);

    testing::InMemoryFile refused;
    refused.bytes = "a\na\nb\nb\n";
    // Set up by hand because listRuns makes its own CollectedRuns and gives no way to set `refuse`
    // before the listing starts.
    testing::InMemoryFiles files;
    files.add("f", refused.bytes);
    CollectedRuns runs;
    runs.refuse = true;
    const AdjacentRunsOutcome outcome =
        listAdjacentRuns(*files.open("f").source, RecordEnd::LineBreak, {}, 1 << 20,
                         RunPrinting::EveryLine, PlainFormat(), runs);
    EXPECT_TRUE(outcome.end.takerStopped);
    EXPECT_FALSE(runs.finished);
}

TEST(AdjacentRuns, HoldNoLineLongerThanAsked) {
    testing::InMemoryFiles files;
    files.add("f", "a\n" + std::string(300000, 'z') + "\n");
    CollectedRuns runs;
    const AdjacentRunsOutcome outcome =
        listAdjacentRuns(*files.open("f").source, RecordEnd::LineBreak, {}, 1000,
                         RunPrinting::EveryLine, PlainFormat(), runs);
    EXPECT_TRUE(outcome.end.lineTooLong);
    // The length reported is that of the whole line, 300000 bytes, and not the 1000 at which
    // holding it was given up.
    EXPECT_EQ(outcome.end.tooLongLineBytes, 300000u);
}

}  // namespace
}  // namespace lintwin
