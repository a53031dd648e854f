// Save Entries As as the window's commands run it: the text Copy All Entries makes, written
// to a file whole or not at all; and a save over the open file, which is then read again.
#include "commands/copy_name.h"
#include "commands/main_window_state.h"

#include "support/fake_window.h"
#include "support/in_memory_files.h"
#include "support/latin1_lines.h"
#include "support/scan_hold.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lintwin {
namespace {

using testing::Latin1Lines;

// Drives the state object against fakes, with no real window or disk. Loads, scans, copies and
// saves advance when runSlices() is called, so a test can look at the state between two slices.
class EntriesSavingTest : public ::testing::Test {
protected:
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    testing::InMemoryFiles files;
    testing::ScanHold scanHold;
    // Empty at first, meaning the memory left is unknown. The lambda given to state reads it at
    // the time of each call, so a test can change the limit between two commands.
    std::optional<std::uint64_t> memoryLeft;
    // Declared after the fakes and scanHold because members are built in order of declaration and
    // this initializer uses them, scanHold.hook() included.
    MainWindowState state{display, platform, files,
                          WorkPacing{.unitsPerSlice = 1, .beforeScanPhase = scanHold.hook()},
                          [this] { return memoryLeft; }};
    Latin1Lines lines;
    int slicesRun = 0;

    // Runs slices that were requested and have not run yet. A slice may request another, so the
    // loop goes on until the work asks for no more or the limit is reached. slicesRun carries over
    // between calls, which lets a later call resume where a limited one left off.
    void runSlices(int limit = 1 << 30) {
        for (int i = 0; i < limit && slicesRun < platform.slicesRequested; ++i) {
            ++slicesRun;
            state.runSlice();
        }
    }
    void openAndScan(const std::string& path) {
        state.openPath(path);
        runSlices();
        state.scan();
        runSlices();
    }
    std::string copied() {
        state.copyAllEntries(lines);
        runSlices();
        return platform.clipboard.value_or("(nothing)");
    }
    void saveEntries() {
        state.saveEntries(lines);
        runSlices();
    }
};

// The mark goes before ".txt", but the leading dot of ".profile" starts a name and not an
// extension, so there the mark goes at the end.
TEST(EntriesName, PutsTheMarkBeforeTheExtension) {
    EXPECT_EQ(entriesPath("/home/u/notes.txt"), "/home/u/notes (entries).txt");
    EXPECT_EQ(entriesPath("/home/u/.profile"), "/home/u/.profile (entries)");
}

TEST_F(EntriesSavingTest, WritesWhatCopyAllEntriesCopiesInSlicesThatStopCanEnd) {
    std::string bytes = "caf\xE9\r\nx\ncaf\xE9\r\n";
    for (int i = 0; i < 3000; ++i) {
        bytes += "line " + std::to_string(i % 1000) + "\n";
    }
    files.add("/d/notes.txt", bytes);
    openAndScan("/d/notes.txt");
    const std::string expected = copied();
    ASSERT_TRUE(expected.starts_with("[1]\tcaf\xC3\xA9\n[3]\tcaf\xC3\xA9\n[4]\tline 0\n"));

    platform.saveAnswer = "/e/entries";
    state.saveEntries(lines);
    EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/notes (entries).txt"});
    // Three slices are too few to finish, so the stop arrives in the middle of the save.
    // quitOrStop() must then stop the work without ending the program, and no part of the file may
    // be left behind.
    runSlices(3);
    EXPECT_EQ(state.activity(), Activity::Saving);
    EXPECT_EQ(display.status, "Saving...");
    state.quitOrStop();
    runSlices();
    EXPECT_FALSE(platform.ended);
    EXPECT_EQ(display.status, "Entries Not Saved (Stopped)");
    EXPECT_TRUE(platform.savedFiles.empty());

    // The same save is run again after the stop, which shows that a stopped save leaves the
    // entries usable and the next one complete.
    const int slicesBefore = slicesRun;
    saveEntries();
    EXPECT_GT(slicesRun - slicesBefore, 10) << "measured, made and written a part at a time";
    EXPECT_EQ(platform.savedFiles["/e/entries"], expected);
    EXPECT_EQ(display.status, "3002 Entries Saved as /e/entries");
    EXPECT_TRUE(display.meterFull());
    EXPECT_EQ(display.sourceLines, 3003U) << "another file: the lists stay";
}

TEST_F(EntriesSavingTest, AFailureAtAnyStepSaysWhyAndMemoryIsCountedFirst) {
    files.add("/d/f", "x\nx\n");
    openAndScan("/d/f");
    platform.saveAnswer = "/ro/e";
    struct Case {
        // A pointer to member selects which fault of the fake platform is set, so one loop covers
        // failing to open, to write and to commit.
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
        saveEntries();
        EXPECT_EQ(display.status, std::string("Cannot save /ro/e: ") + c.reason);
        EXPECT_TRUE(platform.savedFiles.empty());
        EXPECT_EQ(state.activity(), Activity::Idle);
        // Cleared before the next case; a fault left set at an earlier step would hide the one
        // being tested.
        platform.*c.fault = std::nullopt;
    }

    // The need is rounded up and the free memory down, so 12 and 5 bytes read as 1 MB and 0 MB.
    memoryLeft = 5;  // "[1]\tx\n[2]\tx\n" is 12 bytes
    saveEntries();
    EXPECT_EQ(display.status,
              "Not enough memory to write the duplicates: it needs about 1 MB and 0 MB are free");
    EXPECT_TRUE(platform.savedFiles.empty());
    // Exactly as many bytes as the text needs are enough: the limit is inclusive.
    memoryLeft = 12;
    saveEntries();
    EXPECT_EQ(platform.savedFiles["/ro/e"], "[1]\tx\n[2]\tx\n");
}

TEST_F(EntriesSavingTest, ASaveOverTheOpenFileReadsItAgainAndKeepsItsStatus) {
    files.add("/d/f", "b\na\nb\n");
    openAndScan("/d/f");
    platform.saveAnswer = "/d/f";
    // Saving over an existing file asks first, and this answers yes. The question marks the path
    // as the open file.
    platform.replaceAnswer = true;
    state.saveCopyWithoutRepeats();
    runSlices();
    EXPECT_EQ(platform.replaceQuestions, std::vector<std::string>{"/d/f (open file)"});
    // The first "b" stays and the later one goes, so one line is removed and the order is kept.
    EXPECT_EQ(platform.savedFiles["/d/f"], "b\na\n");
    const std::vector<std::string> history = display.statusHistory();
    ASSERT_GE(history.size(), 3U);
    // The entry before the last shows that a load ran after the save. The last one must be the
    // save's own message and not "File Loaded", or the user would never see the outcome.
    EXPECT_EQ(history[history.size() - 2], "Loading...") << "read again";
    EXPECT_EQ(display.status, "1 Repeated Line Removed, Copy Saved as /d/f");
    EXPECT_TRUE(display.scanEnabled);
    EXPECT_EQ(display.resultRows, 0U);

    // Entries saved over it read it again too; a failed save does not.
    state.scan();
    // Saved bytes go to platform.savedFiles, while the files object still holds "b\na\nb\n".
    // Reading again therefore brings the repeat back, and this scan has two entries to save.
    runSlices();
    saveEntries();
    EXPECT_EQ(display.statusHistory().end()[-2], "Loading...");
    EXPECT_EQ(display.status, "2 Entries Saved as /d/f");
    platform.writeError = "No space left on device";
    state.scan();
    runSlices();
    saveEntries();
    // "Saving..." directly before the failure message means no load came between them.
    EXPECT_EQ(display.statusHistory().end()[-2], "Saving...");
    EXPECT_EQ(display.status, "Cannot save /d/f: No space left on device");
}

TEST_F(EntriesSavingTest, ReloadOpensTheSameFileAgainAndWaitsWhileBusy) {
    state.reload();
    EXPECT_EQ(platform.slicesRequested, 0) << "nothing open yet";
    files.add("/d/f", "a\na\n");
    openAndScan("/d/f");
    // Replaces the content under the same path, so the reload must show three lines where there
    // were two. The new text has no scan yet, hence no result rows.
    files.add("/d/f", "a\nb\nc\n");
    state.reload();
    EXPECT_EQ(state.activity(), Activity::Loading);
    state.reload();  // ignored while loading
    runSlices();
    EXPECT_EQ(display.sourceLines, 3U);
    EXPECT_EQ(display.status, "File Loaded");
    EXPECT_EQ(display.resultRows, 0U);
}

}  // namespace
}  // namespace lintwin
