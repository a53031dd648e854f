/*
 * Checks the saving of a copy without repeated lines, from the name proposed for it to the bytes
 * written. A fixture opens a file from memory, scans it and saves through a fake platform, which
 * supplies the chosen path and the answer about replacing, and records what was written. Saving
 * needs a complete scan of a completely loaded file, so the tests open and scan first, and one
 * walks through the states where saving must be refused. Work advances only as slices are run,
 * which lets a test stop a load, scan or save midway. Larger outputs are also compared with a
 * plain reference implementation.
 */
#include "commands/copy_name.h"
#include "commands/main_window_state.h"

#include "support/fake_window.h"
#include "support/in_memory_files.h"
#include "support/plain_reference.h"
#include "support/scan_hold.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lintwin {
namespace {

// The mark goes before the last dot of the file name. A dot in a folder's name or at the start of
// the file name begins no extension, so "/home/u.d/list" and ".profile" take the mark at their
// end, while a closing dot counts as an empty extension.
TEST(CopyName, PutsTheMarkBeforeTheExtensionInTheSameFolder) {
    struct Case {
        const char* path;
        const char* proposed;
    };
    const Case cases[] = {
        {"/home/u/notes.txt", "/home/u/notes (no repeats).txt"},
        {"/home/u/README", "/home/u/README (no repeats)"},
        {"/home/u/archive.tar.gz", "/home/u/archive.tar (no repeats).gz"},
        {"/home/u/.profile", "/home/u/.profile (no repeats)"},
        {"/home/u.d/list", "/home/u.d/list (no repeats)"},
        {"plain.log", "plain (no repeats).log"},
        {"/a/name.", "/a/name (no repeats)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(copyWithoutRepeatsPath(c.path), c.proposed) << c.path;
    }
}

class SavingTest : public ::testing::Test {
protected:
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    testing::InMemoryFiles files;
    // Declared before state, whose pacing takes its hook while state is being built.
    testing::ScanHold scanHold;
    MainWindowState state{display, platform, files,
                          WorkPacing{.unitsPerSlice = 1, .beforeScanPhase = scanHold.hook()}};
    int slicesRun = 0;

    // The limit counts the slices of this call alone, so a small one leaves the work midway and a
    // later call picks up where it ended. The default is high enough to mean until no slice is
    // requested.
    void runSlices(int limit = 1 << 30) {
        for (int i = 0; i < limit && slicesRun < platform.slicesRequested; ++i) {
            ++slicesRun;
            state.runSlice();
        }
    }
    void save() {
        state.saveCopyWithoutRepeats();
        runSlices();
    }
    void openAndScan(const std::string& path) {
        state.openPath(path);
        runSlices();
        state.scan();
        runSlices();
    }
};

TEST_F(SavingTest, WritesTheCopyWhereChosenAndSaysHowManyLinesWent) {
    files.add("/d/notes.txt", "a\r\nb\na\r\n\n\nb");
    openAndScan("/d/notes.txt");
    ASSERT_TRUE(state.copyWithoutRepeatsAvailable());
    platform.saveAnswer = "/e/out.txt";
    save();
    EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/notes (no repeats).txt"});
    EXPECT_TRUE(platform.replaceQuestions.empty());
    // The third line and the last one go; the last equals the second although it has no line end.
    // The two empty lines both stay and are not counted as repeats, and each kept line keeps its
    // own ending.
    EXPECT_EQ(platform.savedFiles["/e/out.txt"], "a\r\nb\n\n\n");
    EXPECT_EQ(display.status, "2 Repeated Lines Removed, Copy Saved as /e/out.txt");

    files.add("/d/once.txt", "a\nb\n");
    openAndScan("/d/once.txt");
    save();
    // With nothing to remove, a full copy is written all the same.
    EXPECT_EQ(platform.savedFiles["/e/out.txt"], "a\nb\n");
    EXPECT_EQ(display.status, "No Repeated Lines Removed, Copy Saved as /e/out.txt");
}

TEST_F(SavingTest, AsksBeforeReplacingAFileAndTheOpenOneIsNamedSo) {
    files.add("/d/f", "x\nx\n");
    files.add("/d/other", "old");
    openAndScan("/d/f");
    for (const bool replace : {false, true}) {
        for (const char* target : {"/d/other", "/d/f"}) {
            SCOPED_TRACE(std::string(target) + (replace ? " replaced" : " kept"));
            platform.saveAnswer = target;
            platform.replaceAnswer = replace;
            // The fake gathers questions and files over all saves, so each round starts from empty
            // ones.
            platform.replaceQuestions.clear();
            platform.savedFiles.clear();
            // Emptied so that a refused replacement can be told by the status staying empty.
            display.status.clear();
            save();
            EXPECT_EQ(
                platform.replaceQuestions,
                std::vector<std::string>{std::string(target) +
                                         (target == std::string("/d/f") ? " (open file)" : "")});
            EXPECT_EQ(platform.savedFiles.count(target), replace ? 1u : 0u);
            EXPECT_EQ(display.status.empty(), !replace);
        }
    }
}

TEST_F(SavingTest, AFailureAtAnyStepSaysWhyWithTheFileName) {
    files.add("/d/f", "x\nx\n");
    openAndScan("/d/f");
    platform.saveAnswer = "/ro/f (no repeats)";
    // A pointer to member lets each row name the fault of the fake that it sets, and the loop
    // clear the same one.
    struct Case {
        std::optional<std::string> testing::FakePlatform::*fault;
        const char* reason;
    };
    const Case cases[] = {
        {&testing::FakePlatform::openError, "Permission denied"},
        {&testing::FakePlatform::writeError, "No space left on device"},
        {&testing::FakePlatform::commitError, "Read-only file system"},
    };
    for (const Case& c : cases) {
        platform.*c.fault = c.reason;
        save();
        EXPECT_EQ(display.status, std::string("Cannot save /ro/f (no repeats): ") + c.reason);
        // Even when the commit fails, after the writing, no file appears.
        EXPECT_TRUE(platform.savedFiles.empty());
        EXPECT_EQ(state.activity(), Activity::Idle);
        // Left set, this fault could hide the one the next row is about.
        platform.*c.fault = std::nullopt;
    }
}

TEST_F(SavingTest, ALargeCopyIsWrittenInSlicesThatStopCanEnd) {
    std::string bytes;
    for (int i = 0; i < 400000; ++i) {
        bytes += "line " + std::to_string(i % 300000) + "\n";
    }
    files.add("/d/f", bytes);
    openAndScan("/d/f");
    platform.saveAnswer = "/e/copy";

    state.saveCopyWithoutRepeats();
    // Two slices begin the save without finishing it; the count of more than 3 for a full save,
    // checked below, confirms that.
    runSlices(2);
    EXPECT_EQ(state.activity(), Activity::Saving);
    EXPECT_EQ(display.status, "Saving...");
    EXPECT_EQ(display.caption, "Stop");
    EXPECT_FALSE(display.openEnabled);
    EXPECT_FALSE(state.copyWithoutRepeatsAvailable());
    EXPECT_TRUE(platform.savedFiles.empty());
    // While work is running this stops it and does not end the program.
    state.quitOrStop();
    runSlices();
    EXPECT_FALSE(platform.ended);
    EXPECT_EQ(display.status, "Copy Not Saved (Stopped)");
    EXPECT_TRUE(platform.savedFiles.empty()) << "nothing replaced";
    // Stopping the save leaves the text and the scan results as they were, so it can start again
    // at once.
    EXPECT_TRUE(state.copyWithoutRepeatsAvailable());

    const int slicesBefore = slicesRun;
    save();
    EXPECT_GT(slicesRun - slicesBefore, 3);
    EXPECT_EQ(display.status, "100000 Repeated Lines Removed, Copy Saved as /e/copy");
    EXPECT_TRUE(platform.savedFiles["/e/copy"] == bytes.substr(0, bytes.find("line 0\n", 1)));
    EXPECT_TRUE(display.meterFull());
}

TEST_F(SavingTest, AUtf16FileIsSavedAsItsOwnBytesLessTheRepeats) {
    // Lone surrogates and a half unit at the end, read in pieces that split units, in a file
    // of several parts; and the same lines, each once, come back byte for byte.
    std::string repeats = "\xFE\xFF";
    std::string once = "\xFE\xFF";
    for (int i = 0; i < 150000; ++i) {
        const int k = i % 100000;
        const std::string line = std::to_string(k);
        // Either a high surrogate with no low one after it or a low one with none before it, then
        // a plain letter; neither forms a valid pair.
        const std::string units = std::string(k % 3 == 0 ? "\xD8\x3D" : "\xDC\x01") + '\0' +
                                  static_cast<char>('a' + k % 26);
        std::string text;
        // Big endian, as the mark at the start says, so the zero byte comes before each ASCII
        // digit.
        for (const char digit : line) {
            text += '\0';
            text += digit;
        }
        // The lengths are given because these literals begin with a zero byte, which would
        // otherwise end them at once. The endings alternate between CR LF and LF, while the other
        // text uses a lone CR.
        repeats +=
            units + text + (i % 2 == 0 ? std::string("\0\r\0\n", 4) : std::string("\0\n", 2));
        if (i < 100000) {
            once += units + text + std::string("\0\r", 2);
        }
    }
    repeats += '\x41';
    once += '\x41';
    struct Case {
        const char* name;
        // A reference, so that the loop can tell the rows apart by address; a copy here would make
        // the last check never run.
        const std::string& bytes;
        std::string status;
    };
    const Case cases[] = {
        {"repeats", repeats, "50000 Repeated Lines Removed, Copy Saved as /e/copy"},
        {"no repeats", once, "No Repeated Lines Removed, Copy Saved as /e/copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An odd size, so that a read can end between the two bytes of a unit.
        files.add("/d/f", c.bytes).bytesPerRead = 4097;
        openAndScan("/d/f");
        ASSERT_TRUE(state.sourceText().decodedFromUtf16());
        platform.saveAnswer = "/e/copy";
        save();
        EXPECT_EQ(display.status, c.status);
        const std::string& saved = platform.savedFiles["/e/copy"];
        EXPECT_TRUE(saved == testing::copyWithoutRepeatsPlainly(c.bytes)) << "the reference";
        if (&c.bytes == &once) {
            EXPECT_TRUE(saved == once) << "byte for byte";
        }
    }
}

TEST_F(SavingTest, WaitsForAScanThatRanToItsEndOverTheWholeFile) {
    std::string bytes;
    for (int i = 0; i < 30000; ++i) {
        bytes += "line " + std::to_string(i % 10000) + "\n";
    }
    files.add("/d/f", bytes).bytesPerRead = 1000;
    platform.saveAnswer = "/e/out";
    // Checks both the answer and the act: a save that is refused must return before it asks for a
    // path. The list of proposed paths is never cleared in this test, so it also proves that no
    // earlier step asked.
    const auto expectUnavailable = [&](const char* when) {
        EXPECT_FALSE(state.copyWithoutRepeatsAvailable()) << when;
        state.saveCopyWithoutRepeats();  // runs no slices: a load or a scan may be running
        EXPECT_TRUE(platform.proposedSavePaths.empty()) << when;
    };
    expectUnavailable("before any file");

    state.openPath("/d/f");
    runSlices(2);
    expectUnavailable("while loading");
    runSlices();
    expectUnavailable("before a scan");
    // Holding before the last phase keeps the scan from finishing before it is stopped.
    scanHold.holdBefore(DuplicateScan::Phase::Listing);
    state.scan();
    ASSERT_TRUE(scanHold.waitUntilHeld());
    runSlices(2);
    expectUnavailable("while scanning");
    // Stopping also ends the hold, so no release is needed before the slices run on.
    state.stop();
    runSlices();
    expectUnavailable("after a stopped scan");
    EXPECT_FALSE(state.resultsComplete());

    state.openPath("/d/f");
    // At 1000 bytes a read, three slices load only the start of the file.
    runSlices(3);
    state.stop();
    runSlices();
    state.scan();
    runSlices();
    // The scan did reach the end of what was loaded, so complete results alone are not enough to
    // allow a copy.
    EXPECT_TRUE(state.resultsComplete());
    expectUnavailable("after a stopped load: the copy would lose the rest of the file");

    openAndScan("/d/f");
    EXPECT_TRUE(state.copyWithoutRepeatsAvailable());
    state.openPath("/d/missing");
    EXPECT_TRUE(state.copyWithoutRepeatsAvailable()) << "nothing was opened";
    save();
    // Exactly one proposal, named after the file still open and not after the missing one.
    EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/f (no repeats)"});
}

// The other rules go through the same save: the same proposed name and question before a
// file is replaced, and the status line counts the lines each took out; keys decide too.
TEST_F(SavingTest, EachRuleSavesItsOwnCopyTheSameWay) {
    // Seven lines: a, b, A, two empty ones, c and b. Only b repeats byte for byte; ignoring case,
    // a and A do too. Keeping the last therefore removes 1 line or 2, and keeping none removes 2
    // or 4. The empty lines stay under each rule.
    const std::string bytes = "a\r\nb\nA\n\n\nc\nb";
    Comparison caseless;
    caseless.ignoreCase = true;
    struct Case {
        const char* name;
        RemovalRule rule;
        Comparison comparison;
        std::string saved;
        std::string status;
    };
    const Case cases[] = {
        {"keeping last",
         {RemovalRule::Kept::Last, false},
         {},
         "a\r\nA\n\n\nc\nb",
         "1 Repeated Line Removed, Copy Saved as /d/f"},
        {"occurring once",
         {RemovalRule::Kept::None, false},
         {},
         "a\r\nA\n\n\nc\n",
         "2 Repeated Lines Removed, Copy Saved as /d/f"},
        {"occurring once, caseless",
         {RemovalRule::Kept::None, false},
         caseless,
         "\n\nc\n",
         "4 Repeated Lines Removed, Copy Saved as /d/f"},
        {"keeping last, caseless",
         {RemovalRule::Kept::Last, false},
         caseless,
         "A\n\n\nc\nb",
         "2 Repeated Lines Removed, Copy Saved as /d/f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.add("/d/f", bytes);
        // Set before the scan, since the groups it finds decide which lines the rule removes.
        state.setComparison(c.comparison);
        openAndScan("/d/f");
        ASSERT_TRUE(state.copyWithoutRepeatsAvailable());
        platform.proposedSavePaths.clear();
        platform.replaceQuestions.clear();
        platform.saveAnswer = "/d/f";  // over the open file, once it says so
        platform.replaceAnswer = true;
        state.saveCopyWithoutRepeats(c.rule);
        runSlices();
        EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/f (no repeats)"});
        EXPECT_EQ(platform.replaceQuestions.size(), 1u);
        // The expected text in the table is itself checked against the reference first, so a wrong
        // row is not mistaken for a wrong save.
        ASSERT_EQ(testing::copyWithoutRepeatsPlainly(bytes, false, c.rule, c.comparison), c.saved)
            << "the reference";
        EXPECT_EQ(platform.savedFiles["/d/f"], c.saved);
        EXPECT_EQ(display.status, c.status);
    }
}

}  // namespace
}  // namespace lintwin
