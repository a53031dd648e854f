// Copy All Entries as the window's commands run it: the text measured, checked against the
// memory left, then written in slices into room of its size, and put on the clipboard whole.
#include "commands/all_entries_copy.h"
#include "commands/main_window_state.h"

#include "finder/result_entry.h"
#include "support/fake_window.h"
#include "support/in_memory_files.h"
#include "support/latin1_lines.h"
#include "support/scan_hold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace lintwin {
namespace {

using testing::Latin1Lines;

// Drives the window's state through fakes for the display, platform and files, and checks what a
// copy of all entries leaves on the clipboard and on the display. Work is cut into slices that the
// platform is asked for and the fixture runs, so a test can halt a load, scan or copy at a chosen
// point. A test opens and scans a text, copies, and then compares the clipboard, the rooms taken
// for it and the closing status. The copy measures first and takes its room only afterwards, which
// lets the tests tell the two passes apart.
class CopyAllEntriesTest : public ::testing::Test {
protected:
    // These stand before the state because it is built from them: members are made in this order
    // and destroyed in reverse, so they outlast it.
    testing::FakeDisplay display;
    testing::FakePlatform platform;
    testing::InMemoryFiles files;
    std::optional<std::uint64_t> memoryLeft;  // nothing: the checks cannot tell
    testing::ScanHold scanHold;
    // One unit a slice makes slices countable, and a zero interval lets no progress be skipped for
    // coming too soon. The memory left is asked through the lambda at each check, so a test can
    // change it at any time.
    MainWindowState state{display, platform, files,
                          WorkPacing{.progressInterval = std::chrono::milliseconds(0),
                                     .unitsPerSlice = 1,
                                     .beforeScanPhase = scanHold.hook()},
                          [this] { return memoryLeft; }};
    Latin1Lines lines;
    // Counts over the whole test, like the platform's count of requests; the difference is the
    // work still outstanding.
    int slicesRun = 0;

    // Running a slice may request another, so the platform's count is read anew each round. The
    // loop ends when nothing is outstanding or, with a limit, part way through the work.
    void runSlices(int limit = 1 << 30) {
        for (int i = 0; i < limit && slicesRun < platform.slicesRequested; ++i) {
            ++slicesRun;
            state.runSlice();
        }
    }
    // The assertion leaves only this method, so a test goes on after a scan that did not complete,
    // already marked as failed.
    void openAndScan(const std::string& bytes) {
        files.add("f", bytes);
        state.openPath("f");
        runSlices();
        state.scan();
        runSlices();
        ASSERT_TRUE(state.resultsComplete());
    }
    // Runs a whole copy; returns the slices it took.
    int copy() {
        const int before = slicesRun;
        state.copyAllEntries(lines);
        runSlices();
        return slicesRun - before;
    }
    // What the entries read as, each entry's text on a line of its own.
    std::string entriesText() const {
        // Builds the expected text straight from the results, without slices or measuring, so it
        // can check the copy. Lines are counted from 0 inside and from 1 in what is shown.
        std::string text;
        for (const std::uint64_t line : state.results().entryLines) {
            text +=
                formatResultEntry(line + 1, Latin1Lines::convert(state.sourceText().line(line)));
            text += '\n';
        }
        return text;
    }
    // The state after a copy, whether made, stopped or refused: the results stay whole and another
    // copy may start.
    void expectIdleWith(const std::string& status) {
        EXPECT_EQ(state.activity(), Activity::Idle);
        EXPECT_EQ(display.status, status);
        EXPECT_TRUE(display.openEnabled);
        EXPECT_FALSE(display.scanEnabled);
        EXPECT_EQ(display.caption, "Quit");
        EXPECT_FALSE(display.busyPointer);
        EXPECT_TRUE(display.meterFull());
        EXPECT_TRUE(state.resultsComplete()) << "the entries can be copied again";
    }
    // Scans `bytes`, copies every entry at once and checks what the clipboard got.
    void expectCopied(const std::string& bytes, const std::string& clipboard) {
        openAndScan(bytes);
        platform.clipboardRooms.clear();
        copy();
        EXPECT_EQ(platform.clipboard, clipboard);
        // Exactly one room, of exactly the final size: the measuring pass has to foresee each byte
        // the writing pass produces.
        EXPECT_EQ(platform.clipboardRooms, std::vector<std::uint64_t>{clipboard.size()});
        expectIdleWith(std::to_string(state.results().entryCount()) + " Entries Copied");
    }

    static std::string numberedLines(int count, int distinct) {
        std::string bytes;
        for (int i = 0; i < count; ++i) {
            bytes += "line " + std::to_string(i % distinct) + "\n";
        }
        return bytes;
    }
};

TEST_F(CopyAllEntriesTest, PutsEveryEntryOnTheClipboardAndSaysHowMany) {
    // Three whole units and five bytes, so a line takes several pieces and the last one is not
    // full.
    const std::string longLine(3 * AllEntriesCopy::kUnitBytes + 5, 'w');
    struct Case {
        const char* name;
        std::string bytes;
        std::string clipboard;
    };
    // The byte E9 is an accented e in Latin-1 and becomes the two bytes C3 A9, so a converted
    // entry is longer than its line in the file.
    const Case cases[] = {
        {"groups in the order of their first lines", "b\na\nb\na\nb\n",
         "[1]\tb\n[3]\tb\n[5]\tb\n[2]\ta\n[4]\ta\n"},
        {"every kind of line break, none after the last", "x\r\ny\rx\ny\r\nx",
         "[1]\tx\n[3]\tx\n[5]\tx\n[2]\ty\n[4]\ty\n"},
        {"lines that are converted", "caf\xE9\nx\ncaf\xE9\n",
         "[1]\tcaf\xC3\xA9\n[3]\tcaf\xC3\xA9\n"},
        {"lines longer than a unit, copied in pieces",
         longLine + "\n\xE9" + longLine + "\n" + longLine + "\n\xE9" + longLine + "\n",
         "[1]\t" + longLine + "\n[3]\t" + longLine + "\n[2]\t\xC3\xA9" + longLine +
             "\n[4]\t\xC3\xA9" + longLine + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCopied(c.bytes, c.clipboard);
    }
}

TEST_F(CopyAllEntriesTest, LinesComparedWithFoldingAreEachCopiedAsTheyStand) {
    const std::string longLine(3 * AllEntriesCopy::kUnitBytes + 5, 'w');
    struct Case {
        const char* name;
        std::string bytes;
        std::string clipboard;
    };
    const Case cases[] = {
        {"case and blanks", "Apple\npear\n  apple\nPEAR \nplum\n",
         "[1]\tApple\n[3]\t  apple\n[2]\tpear\n[4]\tPEAR \n"},
        {"converted lines beside copied ones", "caf\xE9\nCAF\xE9\ncafe\nCAFE\n",
         "[1]\tcaf\xC3\xA9\n[2]\tCAF\xC3\xA9\n[3]\tcafe\n[4]\tCAFE\n"},
        {"lines longer than a unit", longLine + "\n" + longLine + "X\n" + longLine + "x\n",
         "[2]\t" + longLine + "X\n[3]\t" + longLine + "x\n"},
    };
    // Case and blanks decide only which lines belong together; the entries must keep their own
    // letters and spaces. The comparison is set once and holds for all cases.
    Comparison folding;
    folding.ignoreCase = folding.ignoreSpace = true;
    state.setComparison(folding);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectCopied(c.bytes, c.clipboard);
    }
}

TEST_F(CopyAllEntriesTest, AListOfManyGroupsIsCopiedInSlicesWithTheMeterFollowing) {
    // 30000 numbered lines, all repeated, and the two converted ones make 30002 entries.
    openAndScan(numberedLines(30000, 7000) + "caf\xE9\ncaf\xE9\n");
    const std::size_t entries = state.results().entryCount();
    display.calls.clear();
    const int slices = copy();
    // Both passes go over all entries, a unit at most in each slice, hence twice the entries here
    // and as the meter's maximum below.
    EXPECT_GE(slices, static_cast<int>(2 * entries / AllEntriesCopy::kUnitEntries));
    EXPECT_EQ(platform.clipboard, entriesText());
    EXPECT_EQ(display.meterMaximum, 2 * entries);
    const auto history = display.statusHistory();
    // The meter alone shows the progress; the status changes only at the start and at the end.
    EXPECT_EQ(history, (std::vector<std::string>{"Copying Entries...",
                                                 std::to_string(entries) + " Entries Copied"}));
    expectIdleWith(std::to_string(entries) + " Entries Copied");

    // A long line goes a piece a slice, however few entries there are.
    const std::string longLine(3 * AllEntriesCopy::kUnitBytes, 'w');
    openAndScan(longLine + "\n" + longLine + "\n");
    // Two lines of three units each make six pieces to write, and measuring takes at least one
    // slice more.
    EXPECT_GE(copy(), 7);
    EXPECT_EQ(platform.clipboard, entriesText());
}

// Asks for a copy in each state that has nothing complete to copy; each time the request must be
// ignored without disturbing work under way.
TEST_F(CopyAllEntriesTest, OnlyCompleteResultsWithEntriesAreCopied) {
    state.copyAllEntries(lines);
    EXPECT_FALSE(state.isBusy()) << "before any file";
    // Reads of 1000 bytes keep the file loading well beyond the two slices run here.
    files.add("f", numberedLines(40000, 10000)).bytesPerRead = 1000;
    state.openPath("f");
    runSlices(2);
    state.copyAllEntries(lines);
    EXPECT_EQ(state.activity(), Activity::Loading);
    runSlices();
    // Holding the scan before it groups makes sure that it is still running when the copy is asked
    // for, however fast the machine is.
    scanHold.holdBefore(DuplicateScan::Phase::Grouping);
    state.scan();
    ASSERT_TRUE(scanHold.waitUntilHeld());
    runSlices(2);
    state.copyAllEntries(lines);
    EXPECT_EQ(state.activity(), Activity::Scanning);
    state.stop();
    runSlices();
    state.copyAllEntries(lines);
    EXPECT_FALSE(state.isBusy()) << "after a stopped scan";

    // This scan completes but finds no repeats, so there are results and still no entries.
    openAndScan("a\nb\n");
    state.copyAllEntries(lines);
    EXPECT_FALSE(state.isBusy()) << "no entries";
    EXPECT_EQ(platform.clipboard, std::nullopt);
    EXPECT_TRUE(platform.clipboardRooms.empty());
}

TEST_F(CopyAllEntriesTest, StopInEitherPassLeavesTheClipboardAsItWas) {
    openAndScan(numberedLines(20000, 5000));
    const std::string whole = entriesText();
    platform.clipboard = "before";
    struct Case {
        const char* name;
        bool roomBegun;  // stopped once the room for the text was taken
    };
    for (const Case c : {Case{"while measuring", false}, Case{"while writing", true}}) {
        SCOPED_TRACE(c.name);
        platform.clipboardRooms.clear();
        state.copyAllEntries(lines);
        runSlices(2);
        // Taking the room marks the start of the second pass. Going one slice at a time stops
        // right after it, so the writing is still unfinished when Stop comes.
        while (c.roomBegun && platform.clipboardRooms.empty()) {
            runSlices(1);
        }
        runSlices(2);
        EXPECT_EQ(state.activity(), Activity::Copying);
        EXPECT_EQ(display.status, "Copying Entries...");
        EXPECT_EQ(display.caption, "Stop");
        EXPECT_FALSE(display.openEnabled);
        EXPECT_TRUE(display.busyPointer);
        // While the copy runs the results do not count as complete, which also keeps a second copy
        // from starting.
        EXPECT_FALSE(state.resultsComplete());
        EXPECT_FALSE(state.copyWithoutRepeatsAvailable());
        EXPECT_EQ(platform.clipboardRooms.size(), c.roomBegun ? 1u : 0u);
        // The same button quits when idle and stops when busy, so the platform must not have been
        // told to end.
        state.quitOrStop();
        runSlices();
        EXPECT_FALSE(platform.ended);
        EXPECT_EQ(platform.clipboard, "before");
        expectIdleWith("Entries Not Copied (Stopped)");
    }
    // After both stops a full copy still works, so nothing of the abandoned ones was left in the
    // way.
    copy();
    EXPECT_EQ(platform.clipboard, whole);
}

TEST_F(CopyAllEntriesTest, TextThatDoesNotFitLeavesTheClipboardAndSaysWhatItWouldNeed) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // 300000 entries of 12 to 23 bytes: 5.6 MB of text, held as UTF-16 twice that.
    const std::string many = numberedLines(300000, 100000);
    // Two converted lines of 3 MB: 12 MB of text, and 24 MB to convert one of them.
    const std::string wide = std::string(3 * kMegabyte, '\xE9') + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t memoryLeft;
        std::string status;
    };
    // Needs are rounded up to whole megabytes: 5.6 and 11.2 MB are told as 17, and 12 and 24 MB
    // with the few bytes of line numbers and breaks as 37.
    const Case cases[] = {
        {"the text and its characters", many, 5 * kMegabyte,
         "Not enough memory to copy the entries: it needs about 17 MB and 5 MB are free"},
        {"the text and a line's conversion", wide + wide, 20 * kMegabyte,
         "Not enough memory to copy the entries: it needs about 37 MB and 20 MB are free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for the opening and scan, so that only the copy meets the shortage set below.
        memoryLeft = std::nullopt;
        openAndScan(c.bytes);
        platform.clipboard = "before";
        platform.clipboardRooms.clear();
        memoryLeft = c.memoryLeft;
        copy();
        expectIdleWith(c.status);
        EXPECT_EQ(platform.clipboard, "before");
        EXPECT_TRUE(platform.clipboardRooms.empty()) << "no room taken";

        // With exactly the memory it needs, the copy is made.
        AllEntriesCopy measured(state.sourceText(), state.results(), lines);
        // Without a budget one call measures everything, and the need can be read at once.
        SliceBudget unlimited = SliceBudget::unlimited();
        measured.measure(unlimited);
        // The boundary itself: a need equal to the memory left must be accepted.
        memoryLeft = measured.memoryNeed();
        copy();
        EXPECT_EQ(platform.clipboard, entriesText());
    }

    platform.clipboard = "before";
    // The check now passes but the clipboard's room itself is refused. There are no figures to
    // give then, so the message is the short one.
    platform.clipboardRoomRefused = true;
    copy();
    expectIdleWith("Not enough memory to copy the entries");
    EXPECT_EQ(platform.clipboard, "before");
}

}  // namespace
}  // namespace lintwin
