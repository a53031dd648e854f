// The choices of how the window compares lines: their texts, the reading of what a person
// typed for them, and scans, copies and saves made with them.
#include "commands/comparison_texts.h"
#include "commands/main_window_state.h"

#include "finder/result_entry.h"
#include "support/fake_window.h"
#include "support/in_memory_files.h"
#include "support/scan_hold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Texts = std::vector<std::string>;

// A comparison with the choices `set` makes.
template <typename Set>
Comparison comparing(Set set) {
    Comparison comparison;
    set(comparison);
    return comparison;
}

Comparison caseFolded() {
    return comparing([](Comparison& c) { c.ignoreCase = true; });
}

Comparison folding() {
    return comparing([](Comparison& c) { c.ignoreCase = c.ignoreSpace = true; });
}

// A list that parseFieldList refuses makes std::get throw, so a mistyped list in a table below
// fails its test instead of comparing with no key fields.
std::vector<FieldRange> fields(std::string_view list) {
    return std::get<std::vector<FieldRange>>(parseFieldList(list));
}

TEST(ComparisonTexts, TheComparingLineNamesEveryActiveChoiceAndNothingForNone) {
    struct Case {
        const char* name;
        Comparison comparison;
        std::string line;
    };
    // The parts stand in one fixed order: case, blanks, skipped fields, skipped characters, the
    // most characters compared, key fields. A count of 1 takes the singular, as in "skip 1 field",
    // and the key field part names its separator, tabs unless one is set.
    const Case cases[] = {
        {"byte for byte", {}, ""},
        {"case", caseFolded(), "Comparing: ignore case"},
        {"case and one field", comparing([](Comparison& c) {
             c.ignoreCase = true;
             c.skipFields = 1;
         }),
         "Comparing: ignore case, skip 1 field"},
        {"blanks and characters", comparing([](Comparison& c) {
             c.ignoreSpace = true;
             c.skipChars = 3;
             c.checkChars = 1;
         }),
         "Comparing: ignore blanks, skip 3 characters, at most 1 character"},
        {"fields and characters", comparing([](Comparison& c) {
             c.skipFields = 2;
             c.skipChars = 1;
             c.checkChars = 10;
         }),
         "Comparing: skip 2 fields, skip 1 character, at most 10 characters"},
        {"key fields at tabs", comparing([](Comparison& c) { c.keyFields = fields("2-4,last"); }),
         "Comparing: key fields 2-4,last split at tabs"},
        {"key fields at a comma, folded", comparing([](Comparison& c) {
             c.ignoreCase = true;
             // The open range "3-" is written out as "3-last" in the line.
             c.keyFields = fields("1,3-");
             c.fieldSeparator = ",";
         }),
         "Comparing: ignore case, key fields 1,3-last split at ','"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(comparison_text::comparingLine(c.comparison), c.line);
    }
}

TEST(ComparisonTexts, KeyFieldsAreReadAsTypedOrRefusedWithTheReason) {
    struct Case {
        const char* name;
        comparison_text::KeyFieldEntries entries;
        std::string problem;  // empty: read
    };
    const Case cases[] = {
        {"none", {"", ""}, ""},
        {"one field", {"2", ""}, ""},
        {"ranges and last", {"1,3-,-2,2-last", ":"}, ""},
        {"a separator of two bytes that are one character", {"1", "\xC2\xA7"}, ""},
        {"a list that is not one", {"2-x", ""}, "invalid field list item '2-x'"},
        {"a range backwards", {"4-2", ""}, "field range '4-2' is in decreasing order"},
        {"field zero", {"0", ""}, "invalid field list item '0'"},
        {"two characters", {"1", "::"}, "the field separator must be one character"},
        {"a separator refused with no list",
         {"", ";;"},
         "the field separator must be one character"},
        {"half a character", {"1", "\xC2"}, "the field separator must be one character"},
        // Bytes the key fields would split as three characters, not one.
        {"an overlong sequence",
         {"1", "\xE0\x80\xAF"},
         "the field separator must be one character"},
        {"a surrogate", {"1", "\xED\xA0\x80"}, "the field separator must be one character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from choices already made shows that reading key fields adds to them rather
        // than starting afresh.
        const auto read = comparison_text::withKeyFields(folding(), c.entries);
        if (c.problem.empty()) {
            // The message after << is evaluated only when the assertion fails, when the result
            // does hold the string, so std::get cannot throw there.
            ASSERT_TRUE(std::holds_alternative<Comparison>(read)) << std::get<std::string>(read);
            const Comparison& got = std::get<Comparison>(read);
            EXPECT_TRUE(got.ignoreCase) << "the other choices stay";
            // What is shown again reads back as the same choice.
            EXPECT_EQ(
                comparison_text::withKeyFields(folding(), {comparison_text::keyFieldList(got),
                                                           comparison_text::separatorEntry(got)}),
                read);
            // An empty separator entry means a tab, with or without a list.
            EXPECT_EQ(got.fieldSeparator, c.entries.separator.empty() ? "\t" : c.entries.separator);
        } else {
            // This has to be an ASSERT: the std::get below would throw if the entries had been
            // read after all.
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_EQ(std::get<std::string>(read), c.problem);
        }
    }
}

// Drives a whole window state against fakes, one unit of work per slice. Members are built in the
// order declared, so scanHold must stay above state, whose pacing takes its hook; state is also
// destroyed first, while what it refers to still exists.
class ComparisonChoicesTest : public ::testing::Test {
protected:
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    testing::InMemoryFiles files;
    // Read through the lambda given to state at each call, so a test can change it between two
    // scans. Without a value, a scan is not held back by memory.
    std::optional<std::uint64_t> memoryLeft;
    testing::ScanHold scanHold;
    MainWindowState state{display, platform, files,
                          WorkPacing{.progressInterval = std::chrono::milliseconds(0),
                                     .unitsPerSlice = 1,
                                     .beforeScanPhase = scanHold.hook()},
                          [this] { return memoryLeft; }};
    // A running total like platform.slicesRequested, never set back, so the difference between the
    // two is the work still due.
    int slicesRun = 0;

    // A slice may ask for another while it runs, so the request count is read anew each time
    // round; the loop ends once the state asks for no more. For a scan this means waiting until
    // its thread is done.
    void runSlices() {
        while (slicesRun < platform.slicesRequested) {
            ++slicesRun;
            state.runSlice();
        }
    }
    void open(const std::string& bytes) {
        files.add("fruit.txt", bytes);
        state.openPath("fruit.txt");
        runSlices();
    }
    void scan() {
        state.scan();
        runSlices();
    }
    // Takes each text from the source and not from the key it was compared by, so folded lines
    // show their own case and blanks. Result lines count from 0 and entries from 1.
    Texts resultEntries() const {
        Texts entries;
        for (const std::uint64_t line : state.results().entryLines) {
            entries.push_back(formatResultEntry(line + 1, state.sourceText().line(line)));
        }
        return entries;
    }
};

constexpr std::string_view kFruit = "Apple\npear\n  apple\nPEAR \nplum\n";

TEST_F(ComparisonChoicesTest, FoldedLinesAreFoundAndEachEntryKeepsItsOwnLine) {
    open(std::string(kFruit));
    state.setComparison(folding());
    scan();
    // The count takes in the first line of each group: two groups of two lines make 4.
    EXPECT_EQ(display.status, "4 Duplicates Found");
    EXPECT_EQ(resultEntries(), (Texts{"[1]\tApple", "[3]\t  apple", "[2]\tpear", "[4]\tPEAR "}));
    EXPECT_FALSE(display.scanEnabled);

    // The copy without repeats keeps the first line of each group as it stands.
    platform.saveAnswer = "/e/out.txt";
    state.saveCopyWithoutRepeats();
    runSlices();
    EXPECT_EQ(platform.savedFiles["/e/out.txt"], "Apple\npear\nplum\n");
}

TEST_F(ComparisonChoicesTest, SkippedFieldsAndKeyFieldsFindWhatTheCommandLineToolFinds) {
    open("1 apple\n2 pear\n3 apple\n");
    Comparison skipping;
    skipping.skipFields = 1;
    state.setComparison(skipping);
    scan();
    EXPECT_EQ(display.status, "2 Duplicates Found");
    EXPECT_EQ(resultEntries(), (Texts{"[1]\t1 apple", "[3]\t3 apple"}));

    open("a,x\nb,y\nc,x\n");
    // A fresh comparison, so the skipped field from above does not carry over. The keys are then
    // x, y and x.
    Comparison keyed;
    keyed.keyFields = std::get<std::vector<FieldRange>>(parseFieldList("2"));
    keyed.fieldSeparator = ",";
    state.setComparison(keyed);
    scan();
    EXPECT_EQ(resultEntries(), (Texts{"[1]\ta,x", "[3]\tc,x"}));
}

TEST_F(ComparisonChoicesTest, ANewChoiceLetsTheSameTextBeScannedAgain) {
    open("Apple\npear\napple\nPEAR \n");
    scan();
    EXPECT_EQ(display.status, "No Duplicates Found");
    // A finished scan turns the button off; were it still on, the checks below could not show what
    // turns it on again.
    ASSERT_FALSE(display.scanEnabled);

    state.setComparison({});
    EXPECT_FALSE(display.scanEnabled) << "the same choice is no new one";
    state.setComparison(caseFolded());
    EXPECT_TRUE(display.scanEnabled);
    scan();
    EXPECT_EQ(display.status, "2 Duplicates Found");
    EXPECT_EQ(resultEntries(), (Texts{"[1]\tApple", "[3]\tapple"}));

    // Back to byte for byte, as a person who clears the choice finds it.
    state.setComparison({});
    // This comparison has been scanned before, but only the latest scan counts, and that one
    // ignored case.
    EXPECT_TRUE(display.scanEnabled);
    scan();
    EXPECT_EQ(display.status, "No Duplicates Found");
}

TEST_F(ComparisonChoicesTest, ChoicesOutlastOpensButEnableNoScanWithoutAText) {
    state.setComparison(folding());
    EXPECT_FALSE(display.scanEnabled) << "nothing to scan yet";
    open(std::string(kFruit));
    scan();
    EXPECT_EQ(display.status, "4 Duplicates Found");

    files.add("locked", "a\na\n").openError = "Permission denied";
    state.openPath("locked");
    runSlices();
    state.setComparison(caseFolded());
    EXPECT_FALSE(display.scanEnabled) << "a failed load holds no text";

    open("a\nA\n");
    // The choice made while no text was held is kept and decides the next scan, where "a" and "A"
    // are equal.
    EXPECT_EQ(state.comparison(), caseFolded());
    scan();
    EXPECT_EQ(display.status, "2 Duplicates Found");
}

TEST_F(ComparisonChoicesTest, AChoiceMadeWhileAScanRunsWaitsForNone) {
    open(std::string(kFruit));
    // Held at a phase, the scan is certain to be running when the choice arrives.
    scanHold.holdBefore(DuplicateScan::Phase::Partitioning);
    state.scan();
    ASSERT_TRUE(scanHold.waitUntilHeld());
    state.setComparison(folding());
    // The choice is dropped, not put off until the scan ends.
    EXPECT_EQ(state.comparison(), Comparison{});
    // Must come before runSlices, which goes on until the scan is over and would never return
    // while it is held.
    scanHold.release();
    runSlices();
    // Folding would have found 4, so the scan kept the comparison it began with.
    EXPECT_EQ(display.status, "No Duplicates Found");
    EXPECT_FALSE(display.scanEnabled);
}

TEST_F(ComparisonChoicesTest, KeysThatDoNotFitSayWhatTheyNeedAndKeepTheFile) {
    // Not ASCII, so that the folded keys are copies: an ASCII text's fold as they are read.
    std::string bytes;
    // 1000 different texts, 200 times each, so every one of the 200000 lines has a repeat.
    for (int i = 0; i < 200000; ++i) {
        bytes += "L\xC3\xADne " + std::to_string(i % 1000) + "\n";
    }
    open(bytes);
    // 1 MiB, about half of the nearly 2 million bytes of text that the folded keys would have to
    // copy.
    memoryLeft = std::uint64_t{1} << 20;
    state.setComparison(caseFolded());
    scan();
    EXPECT_FALSE(state.isBusy());
    EXPECT_TRUE(display.status.starts_with(
        "Not enough memory to prepare the lines for comparison: it needs about "))
        << display.status;
    // The failed scan can be tried again without a new choice or another open, as happens below
    // once memory is no longer short.
    EXPECT_TRUE(display.scanEnabled);
    EXPECT_EQ(state.sourceText().lineCount(), 200000u);
    memoryLeft.reset();
    scan();
    EXPECT_EQ(display.status, "200000 Duplicates Found");
}

}  // namespace
}  // namespace lintwin
