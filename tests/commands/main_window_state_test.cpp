/*
 * Exercises opening, loading, scanning, stopping and quitting through the state object that stands
 * behind the main window. Commands start work and request slices; the fixture runs those slices in
 * place of an event loop, and the fakes record each display call and status for comparison. Files
 * live in memory and can be told to fail, shrink or arrive in small pieces. A scan can be held at
 * a chosen phase, so that a stop lands at a known point. Most tests finish by checking that the
 * window is back in its idle state with the right message.
 */
#include "commands/main_window_state.h"

#include "finder/result_entry.h"
#include "support/fake_window.h"
#include "support/in_memory_files.h"
#include "support/scan_hold.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Texts = std::vector<std::string>;

// One state object with its fakes, built anew for each test. The fakes and scanHold come before
// state, which is constructed from them.
class MainWindowStateTest : public ::testing::Test {
protected:
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    testing::InMemoryFiles files;
    std::optional<std::uint64_t> memoryLeft;  // nothing: the checks cannot tell
    bool memoryUnknowable = false;            // even asking finds no memory
    testing::ScanHold scanHold;
    // The progress interval of zero removes the wait between progress messages, so even a scan of
    // three lines reports figures that a test can compare.
    MainWindowState state{display, platform, files,
                          WorkPacing{.progressInterval = std::chrono::milliseconds(0),
                                     .unitsPerSlice = 1,
                                     .beforeScanPhase = scanHold.hook()},
                          [this] {
                              // Stands for a system so short of memory that the question itself
                              // fails. This differs from an empty answer, which means that the
                              // amount is unknown.
                              if (memoryUnknowable) {
                                  throw std::bad_alloc();
                              }
                              return memoryLeft;
                          }};
    int slicesRun = 0;

    // The event loop: runs the slices the commands ask for, at most `limit` of them.
    void runSlices(int limit = 1 << 30) {
        // Stops when the slices run have caught up with those requested, and a slice may request
        // more while the loop runs. A limit leaves the rest pending, to be run by a later call.
        for (int i = 0; i < limit && slicesRun < platform.slicesRequested; ++i) {
            ++slicesRun;
            state.runSlice();
        }
    }
    // Queues the path as the answer of the file dialog, then loads to the end. Tests that need to
    // look at a load in progress call open() themselves.
    void openFile(const std::string& path) {
        platform.dialogAnswers.push_back(path);
        state.open();
        runSlices();
    }
    // Formats the rows as the user reads them. The stored line numbers start at 0 and the shown
    // ones at 1, hence line + 1 in the label and plain line for the lookup.
    Texts resultEntries() const {
        Texts entries;
        for (std::size_t row = 0; row < state.results().entryCount(); ++row) {
            const std::uint64_t line = state.results().entryLines[row];
            entries.push_back(formatResultEntry(line + 1, state.sourceText().line(line)));
        }
        return entries;
    }
    // What must hold whenever work ends, by success, stop or failure alike: controls back, pointer
    // normal, meter full and the button reading "Quit". Whether Scan is enabled differs by
    // outcome, so the caller says.
    void expectIdle(const std::string& status, bool scanEnabled) {
        EXPECT_EQ(state.activity(), Activity::Idle);
        EXPECT_EQ(display.status, status);
        EXPECT_TRUE(display.openEnabled);
        EXPECT_EQ(display.scanEnabled, scanEnabled);
        EXPECT_EQ(display.caption, "Quit");
        EXPECT_FALSE(display.busyPointer);
        EXPECT_TRUE(display.meterFull());
    }
    static std::string numberedLines(int count, int distinct) {
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            bytes += "line " + std::to_string(i % distinct) + "\n";
        }
        return bytes;
    }
};

TEST_F(MainWindowStateTest, OpenEndsQuietlyForACancelAnEmptyPathOrNoOrdinaryFile) {
    files.add("known", "a\n");
    openFile("known");
    const auto callsBefore = display.calls.size();
    // Three answers for three calls: a cancelled dialog, an empty path and a name that is not
    // among the files. None may touch the display, drop the text held or request a slice.
    platform.dialogAnswers = {std::nullopt, std::string(), std::string("missing")};
    state.open();
    state.open();
    state.open();
    EXPECT_EQ(display.calls.size(), callsBefore);
    EXPECT_EQ(state.sourceText().lineCount(), 1u);
    // The name asked for last is kept even though nothing was opened, while the text is still the
    // one line of "known".
    EXPECT_EQ(state.fileName(), "missing");
    EXPECT_EQ(platform.slicesRequested, slicesRun);
}

TEST_F(MainWindowStateTest, LoadingEntersBusyInOrderAndEndsWithFileLoaded) {
    files.add("f", "a\r\nb\r\na\r\n");
    platform.dialogAnswers.push_back("f");
    state.open();
    // All these calls come from open() itself, before the first slice. The old lists are reset
    // first, so no rows of the previous file remain on show while the new one loads.
    EXPECT_EQ(display.calls,
              (Texts{"results reset", "source reset", "open off", "scan off", "pointer busy",
                     "status Loading...", "caption Stop", "meter range", "meter value"}));
    EXPECT_EQ(state.activity(), Activity::Loading);
    // Cleared so that what follows comes from the slices alone.
    display.calls.clear();
    runSlices();
    // Just the last six calls are compared, because the calls before them depend on how the load
    // is divided into slices.
    const Texts ending(display.calls.end() - 6, display.calls.end());
    EXPECT_EQ(ending, (Texts{"open on", "scan on", "status File Loaded", "meter value",
                             "pointer default", "caption Quit"}));
    expectIdle("File Loaded", true);
    EXPECT_EQ(display.sourceLines, 3u);
    EXPECT_EQ(state.fileName(), "f");
}

TEST_F(MainWindowStateTest, ScanShowsProgressThenTheCount) {
    struct Case {
        std::string bytes;
        Texts entries;
        std::string lastProgress;
        std::string ending;
    };
    const Case cases[] = {
        {"a\nb\na\nb\n",
         {"[1]\ta", "[3]\ta", "[2]\tb", "[4]\tb"},
         "Processing 2/4",
         "4 Duplicates Found"},
        {"x\nx\nx\n", {"[1]\tx", "[2]\tx", "[3]\tx"}, "Processing 1/3", "3 Duplicates Found"},
        {"a\nb\na\n", {"[1]\ta", "[3]\ta"}, "Processing 2/3", "2 Duplicates Found"},
        {"\n\nz\n", {}, "Processing 3/3", "No Duplicates Found"},
        {"1\n2\n3\n4\n", {}, "Processing 4/4", "No Duplicates Found"},
        {"", {}, "Processing 0/0", "No Duplicates Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending + " from " + c.bytes);
        files.add("f", c.bytes);
        openFile("f");
        // Drops the messages of the load, so that the first status in the history is the one
        // scan() sets before a slice has run.
        display.calls.clear();
        state.scan();
        EXPECT_EQ(state.activity(), Activity::Scanning);
        const std::string first = display.statusHistory().front();
        runSlices();
        const Texts statuses = display.statusHistory();
        EXPECT_EQ(first, "Processing 0/" + std::to_string(state.sourceText().lineCount()));
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[statuses.size() - 2], c.lastProgress);
        // Scan stays off after a finished scan, since the results for this text are already there.
        expectIdle(c.ending, false);
        EXPECT_EQ(resultEntries(), c.entries);
        EXPECT_EQ(display.resultRows, c.entries.size());
    }
}

TEST_F(MainWindowStateTest, QuitEndsTheProgramOnlyWhenIdle) {
    // Reads of 64 bytes spread the load over many slices, so it is still running when the button
    // is pressed.
    files.add("f", numberedLines(2000, 2000)).bytesPerRead = 64;
    state.stop();  // asks nothing of an idle window
    EXPECT_FALSE(state.stopRequested());
    EXPECT_FALSE(platform.ended);
    platform.dialogAnswers.push_back("f");
    state.open();
    state.quitOrStop();
    EXPECT_FALSE(platform.ended);
    // The stop is only noted here. The caption stays "Stop" until the slices have run and the load
    // has ended, and a second press then quits.
    EXPECT_TRUE(state.stopRequested());
    EXPECT_EQ(display.caption, "Stop");
    runSlices();
    EXPECT_EQ(display.caption, "Quit");
    state.quitOrStop();
    EXPECT_TRUE(platform.ended);
}

TEST_F(MainWindowStateTest, StopWhileLoadingKeepsTheLinesReadAndAllowsAScan) {
    const std::string bytes = numberedLines(5000, 100);
    // The file is well over 3000 bytes, so after three slices with reads of 1000 bytes a part of
    // it is still unread.
    files.add("f", bytes).bytesPerRead = 1000;
    platform.dialogAnswers.push_back("f");
    state.open();
    runSlices(3);
    state.quitOrStop();
    runSlices();
    expectIdle("File Loaded (Incomplete)", true);
    const std::size_t loaded = state.sourceText().lineCount();
    EXPECT_GT(loaded, 0u);
    EXPECT_LT(loaded, 5000u);
    EXPECT_EQ(display.sourceLines, loaded);
    // The last line kept must be whole, not cut where a read ended. Line i holds the number i %
    // 100, which gives its expected text.
    EXPECT_EQ(state.sourceText().line(loaded - 1), "line " + std::to_string((loaded - 1) % 100));

    state.scan();
    // A new command must clear the earlier stop request, or the scan would end at once.
    EXPECT_FALSE(state.stopRequested());
    runSlices();
    EXPECT_EQ(display.status, std::to_string(state.results().entryCount()) + " Duplicates Found");
}

TEST_F(MainWindowStateTest, StopWhileScanningKeepsWholeGroupsAndDisablesScan) {
    files.add("f", numberedLines(300000, 100000));  // 100000 groups of three
    const auto expectWholeGroups = [this](bool interrupted, std::uint64_t groups = 100000) {
        const std::size_t entries = state.results().entryCount();
        const std::string count =
            entries > 0 ? std::to_string(entries) + " Duplicates Found" : "No Duplicates Found";
        expectIdle(interrupted ? count + " (Scan Interuppted)" : count, false);
        EXPECT_EQ(entries % 3, 0u);
        for (std::size_t row = 0; row < entries; ++row) {
            const std::uint64_t group = row / 3;
            const std::uint64_t expectedLine = group + (row % 3) * groups;
            ASSERT_EQ(sourceLineOfResult(state.results(), row), expectedLine) << "row " << row;
        }
        EXPECT_EQ(display.resultRows, entries);
    };
    // Held before a phase, the scan keeps nothing of what it has not listed in full.
    using Phase = DuplicateScan::Phase;
    for (const Phase phase :
         {Phase::Hashing, Phase::Partitioning, Phase::Grouping, Phase::Listing}) {
        SCOPED_TRACE(static_cast<int>(phase));
        openFile("f");
        scanHold.holdBefore(phase);
        state.scan();
        // Waits until the scan has really reached the hold; stopping earlier would test a
        // different phase from the one named.
        ASSERT_TRUE(scanHold.waitUntilHeld());
        // Slices go on running while the scan is held, and they must neither finish it nor block.
        runSlices(2);
        EXPECT_EQ(state.activity(), Activity::Scanning);
        // There is no release() in this loop: the stop request is enough to get the held scan to
        // its end.
        state.quitOrStop();
        EXPECT_FALSE(platform.ended);
        runSlices();
        expectWholeGroups(true);
        EXPECT_EQ(state.results().entryCount(), 0u);
    }
    // Let go into its listing and stopped at once, it keeps whole groups wherever the stop
    // lands, or all of them when the listing ends first.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        openFile("f");
        scanHold.holdBefore(Phase::Listing);
        state.scan();
        ASSERT_TRUE(scanHold.waitUntilHeld());
        // Released before the stop is asked for, so the two race and either outcome is allowed.
        // The status then tells which one happened, and the number of entries has to agree with
        // it.
        scanHold.release();
        state.quitOrStop();
        runSlices();
        const bool interrupted = display.status.ends_with("(Scan Interuppted)");
        expectWholeGroups(interrupted);
        if (!interrupted) {
            EXPECT_EQ(state.results().entryCount(), 300000u);
        }
    }
    // Stopped while held within its listing, a scan on one thread (a file this small) keeps
    // the groups whose first lines come before the point it was held at, and only those.
    files.add("small", numberedLines(120000, 40000));
    openFile("small");
    // The hold lies inside the listing and not before it, so some groups have been listed and
    // others have not. The result must therefore be above 0 and below all 120000 entries.
    scanHold.holdAtStopCheck(Phase::Listing, 20000);
    state.scan();
    ASSERT_TRUE(scanHold.waitUntilHeld());
    runSlices(2);
    EXPECT_EQ(state.activity(), Activity::Scanning);
    state.quitOrStop();
    runSlices();
    expectWholeGroups(true, 40000);
    EXPECT_GT(state.results().entryCount(), 0u);
    EXPECT_LT(state.results().entryCount(), 120000u);
}

TEST_F(MainWindowStateTest, LoadingAnotherFileReplacesEverything) {
    files.add("first", "a\na\nb\n");
    files.add("second", "c\nd\nc\n");
    openFile("first");
    state.scan();
    runSlices();
    ASSERT_EQ(state.results().entryCount(), 2u);
    // Opening the second file must clear the results at once, without waiting for a new scan;
    // otherwise rows would point into a text that is gone.
    openFile("second");
    EXPECT_EQ(state.results().entryCount(), 0u);
    EXPECT_EQ(display.resultRows, 0u);
    EXPECT_EQ(state.sourceText().line(0), "c");
    state.scan();
    runSlices();
    EXPECT_EQ(resultEntries(), (Texts{"[1]\tc", "[3]\tc"}));
}

TEST_F(MainWindowStateTest, AFileThatCannotBeReadSaysWhyAndReturnsToIdle) {
    files.add("locked", "a\na\n").openError = "Permission denied";
    // The read fails after 3000 of 5000 bytes, so some reads of 1000 succeed first. What they
    // brought is not kept: unlike a stopped load, a failed one leaves no lines.
    testing::InMemoryFile& broken = files.add("broken", std::string(5000, 'x'));
    broken.failAfter = 3000;
    broken.bytesPerRead = 1000;

    openFile("locked");
    expectIdle("Cannot read locked: Permission denied", false);
    openFile("broken");
    expectIdle("Cannot read broken: Input/output error", false);
    EXPECT_EQ(state.sourceText().lineCount(), 0u);
    // The length 16 is given because the text contains zero bytes, which would end it early. With
    // one byte per read the mark FF FE 00 00 arrives in four pieces, and its first two bytes alone
    // are the mark of UTF-16, so the decision has to wait for the rest.
    files.add("utf32", std::string("\xFF\xFE\0\0a\0\0\0\n\0\0\0a\0\0\0", 16)).bytesPerRead = 1;
    openFile("utf32");
    expectIdle(
        "Cannot read utf32: The file is UTF-32, which is not read; save it as UTF-8 or UTF-16",
        false);
    EXPECT_EQ(state.sourceText().lineCount(), 0u);
    EXPECT_EQ(display.sourceLines, 0u);
    // With no text, scan() must do nothing, even when it is called directly and not through the
    // disabled button.
    state.scan();
    EXPECT_FALSE(state.isBusy());
}

// fileName() follows the last name asked for, while heldFileName() belongs to the text in memory.
// They differ during a load, after a name that could not be opened and after a failed load.
TEST_F(MainWindowStateTest, TheHeldFileIsNamedOnlyWhileItsTextIsHeld) {
    files.add("notes", "a\na\n");
    files.add("locked", "b\n").openError = "Permission denied";
    EXPECT_EQ(state.heldFileName(), "") << "before any Open";
    platform.dialogAnswers.push_back("notes");
    state.open();
    EXPECT_EQ(state.heldFileName(), "") << "while it loads";
    runSlices();
    EXPECT_EQ(state.heldFileName(), "notes");
    state.openNamedFile("missing");
    EXPECT_EQ(state.heldFileName(), "notes") << "a name not opened leaves the text held";
    openFile("locked");
    EXPECT_EQ(state.heldFileName(), "") << "a failed load leaves no text";
    EXPECT_EQ(state.fileName(), "locked");
}

TEST_F(MainWindowStateTest, AFileThatShrankWhileReadSaysSoInsteadOfFileLoaded) {
    // The file claims 40 bytes but delivers 4, as if it had been cut short after its size was
    // taken. The part that was read is discarded.
    files.add("shrunk", "a\na\n").reportedSize = 40;
    openFile("shrunk");
    expectIdle("shrunk changed while it was read", false);
    EXPECT_EQ(state.sourceText().lineCount(), 0u);
}

TEST_F(MainWindowStateTest, AFileTooLargeForTheWindowNamesItsNeedAndTheCommandLineTool) {
    // 4 MB of a million short lines: with their table and the scan's, 32 MB at the most.
    std::string bytes;
    while (bytes.size() < (4u << 20)) {
        bytes += "abc\n";
    }
    files.add("big", bytes);
    // Too little for the 32 MB named in the message. The message counts 23 MB as free and not the
    // 20 MB set here, so its figure is not simply this answer.
    memoryLeft = std::uint64_t{20} << 20;
    openFile("big");
    expectIdle(
        "big is too large for this window: it needs about 32 MB of memory and 23 MB are "
        "free; lintwin-zaru-cli lists the duplicates of files this large",
        false);
    EXPECT_EQ(display.sourceLines, 0u);
}

TEST_F(MainWindowStateTest, AScanThatDoesNotFitSaysSoAndKeepsTheFile) {
    files.add("f", numberedLines(300000, 1000));
    openFile("f");
    ASSERT_EQ(display.status, "File Loaded");
    // Lowered after the load, so that the load succeeds and the scan is what fails. The text stays
    // and Scan stays enabled, so the user can try again.
    memoryLeft = std::uint64_t{1} << 20;
    state.scan();
    runSlices();
    EXPECT_FALSE(state.isBusy());
    // Only the beginning is compared; the exact figures may change with the scan's need for
    // memory.
    EXPECT_TRUE(display.status.starts_with("Not enough memory to scan the file: it needs about "))
        << display.status;
    EXPECT_TRUE(display.scanEnabled);
    EXPECT_EQ(state.sourceText().lineCount(), 300000u);
}

TEST_F(MainWindowStateTest, AScanThatCannotEvenLearnTheMemoryLeftSaysSoAndKeepsTheFile) {
    files.add("f", "a\nb\na\n");
    openFile("f");
    memoryUnknowable = true;
    state.scan();
    runSlices();
    // The message has no figures, because none could be learned. The exception must not escape
    // from the slices, and the same scan succeeds once memory can be asked for again.
    expectIdle("Not enough memory to scan the file", true);
    EXPECT_EQ(state.sourceText().lineCount(), 3u);
    memoryUnknowable = false;
    state.scan();
    runSlices();
    expectIdle("2 Duplicates Found", false);
}

TEST_F(MainWindowStateTest, NavigationAndCopyLookUpTheSourceLine) {
    files.add("f", "p\nq\np\n");
    openFile("f");
    state.scan();
    runSlices();
    EXPECT_EQ(sourceLineOfResult(state.results(), 1), 2u);
    EXPECT_EQ(sourceLineOfResult(state.results(), 2), std::nullopt);
    EXPECT_EQ(sourceLineText(state.sourceText(), 1), "q");
    EXPECT_EQ(sourceLineText(state.sourceText(), std::nullopt), std::nullopt);
    EXPECT_EQ(sourceLineText(state.sourceText(), 3), std::nullopt);
}

}  // namespace
}  // namespace lintwin
