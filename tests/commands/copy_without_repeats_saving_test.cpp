#include "copy_name.h"
#include "main_window_state.h"

#include "fake_window.h"
#include "in_memory_files.h"

#include <gtest/gtest.h>

#include <string>

namespace lintwin {
namespace {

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
    MainWindowState state{display, platform, files, WorkPacing{.unitsPerSlice = 1}};
    int slicesRun = 0;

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
};

TEST_F(SavingTest, WritesTheCopyWhereChosenAndSaysHowManyLinesWent) {
    files.add("/d/notes.txt", "a\r\nb\na\r\n\n\nb");
    openAndScan("/d/notes.txt");
    ASSERT_TRUE(state.copyWithoutRepeatsAvailable());
    platform.saveAnswer = "/e/out.txt";
    state.saveCopyWithoutRepeats();
    EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/notes (no repeats).txt"});
    EXPECT_TRUE(platform.replaceQuestions.empty());
    EXPECT_EQ(platform.savedFiles["/e/out.txt"], "a\r\nb\n\n\n");
    EXPECT_EQ(display.status, "2 Repeated Lines Removed, Copy Saved as /e/out.txt");

    files.add("/d/once.txt", "a\nb\n");
    openAndScan("/d/once.txt");
    state.saveCopyWithoutRepeats();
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
            platform.replaceQuestions.clear();
            platform.savedFiles.clear();
            display.status.clear();
            state.saveCopyWithoutRepeats();
            EXPECT_EQ(
                platform.replaceQuestions,
                std::vector<std::string>{std::string(target) +
                                         (target == std::string("/d/f") ? " (open file)" : "")});
            EXPECT_EQ(platform.savedFiles.count(target), replace ? 1u : 0u);
            EXPECT_EQ(display.status.empty(), !replace);
        }
    }
}

TEST_F(SavingTest, AFailedWriteSaysWhyWithTheFileName) {
    files.add("/d/f", "x\nx\n");
    openAndScan("/d/f");
    platform.saveAnswer = "/ro/f (no repeats)";
    platform.writeError = "Permission denied";
    state.saveCopyWithoutRepeats();
    EXPECT_EQ(display.status, "Cannot save /ro/f (no repeats): Permission denied");
    EXPECT_TRUE(platform.savedFiles.empty());
}

TEST_F(SavingTest, WaitsForAScanThatRanToItsEndOverTheWholeFile) {
    std::string bytes;
    for (int i = 0; i < 30000; ++i) {
        bytes += "line " + std::to_string(i % 10000) + "\n";
    }
    files.add("/d/f", bytes).bytesPerRead = 1000;
    platform.saveAnswer = "/e/out";
    const auto expectUnavailable = [&](const char* when) {
        EXPECT_FALSE(state.copyWithoutRepeatsAvailable()) << when;
        state.saveCopyWithoutRepeats();
        EXPECT_TRUE(platform.proposedSavePaths.empty()) << when;
    };
    expectUnavailable("before any file");

    state.openPath("/d/f");
    runSlices(2);
    expectUnavailable("while loading");
    runSlices();
    expectUnavailable("before a scan");
    state.scan();
    runSlices(2);
    expectUnavailable("while scanning");
    state.stop();
    runSlices();
    expectUnavailable("after a stopped scan");
    EXPECT_FALSE(state.resultsComplete());

    state.openPath("/d/f");
    runSlices(3);
    state.stop();
    runSlices();
    state.scan();
    runSlices();
    EXPECT_TRUE(state.resultsComplete());
    expectUnavailable("after a stopped load: the copy would lose the rest of the file");

    openAndScan("/d/f");
    EXPECT_TRUE(state.copyWithoutRepeatsAvailable());
    state.openPath("/d/missing");
    EXPECT_TRUE(state.copyWithoutRepeatsAvailable()) << "nothing was opened";
    state.saveCopyWithoutRepeats();
    EXPECT_EQ(platform.proposedSavePaths, std::vector<std::string>{"/d/f (no repeats)"});
}

}  // namespace
}  // namespace lintwin
