#include "background_scan.h"

#include "text_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace lintwin {
namespace {

// Enough lines for the scan to use its workers; every text occurs three times, far apart.
const LoadedText& repeatedText() {
    static const LoadedText text = [] {
        std::string bytes;
        for (int line = 0; line < 300'000; ++line) {
            bytes += "text " + std::to_string(line % 100'000) + '\n';
        }
        return testing::loadText(bytes);
    }();
    return text;
}

ScanResults scanToTheEnd(const LoadedText& text) {
    DuplicateScan scan(text, 4);
    runToEnd(scan);
    return scan.takeResults();
}

std::vector<std::uint64_t> entriesOf(const ScanResults& results) {
    return {results.entryLines.begin(), results.entryLines.end()};
}

TEST(BackgroundScan, HandsBackWhatAScanRunToItsEndFinds) {
    const ScanResults expected = scanToTheEnd(repeatedText());
    BackgroundScan scan(repeatedText(), 4, systemMemoryAvailable);
    while (!scan.waitFor(std::chrono::milliseconds(10))) {
    }
    const BackgroundScan::Outcome outcome = scan.takeOutcome();
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(outcome.shortage);
    EXPECT_EQ(outcome.steps, 100'000u);
    EXPECT_EQ(scan.stepsDone(), 100'000u);
    EXPECT_EQ(entriesOf(outcome.results), entriesOf(expected));
    EXPECT_EQ(outcome.results.groupStarts, expected.groupStarts);
}

TEST(BackgroundScan, StoppedAtAnyMomentKeepsOnlyTheFirstGroupsWhole) {
    const ScanResults all = scanToTheEnd(repeatedText());
    // Stopped at once, and a little later each time: wherever the stop lands, what is kept
    // is the start of the full results, ending at a group's end.
    for (const int waitMs : {0, 1, 5, 20, 60}) {
        SCOPED_TRACE(waitMs);
        BackgroundScan scan(repeatedText(), 4, systemMemoryAvailable);
        scan.waitFor(std::chrono::milliseconds(waitMs));
        scan.stop();
        while (!scan.waitFor(std::chrono::milliseconds(10))) {
        }
        const BackgroundScan::Outcome outcome = scan.takeOutcome();
        const ScanResults& kept = outcome.results;
        ASSERT_LE(kept.groupCount(), all.groupCount());
        if (!outcome.stopped) {
            EXPECT_EQ(kept.groupCount(), all.groupCount());
        }
        const std::size_t groups = kept.groupCount();
        const std::size_t entries =
            groups < all.groupCount() ? all.groupStarts[groups] : all.entryCount();
        ASSERT_EQ(kept.entryCount(), entries);
        EXPECT_TRUE(
            std::equal(kept.entryLines.begin(), kept.entryLines.end(), all.entryLines.begin()));
        EXPECT_TRUE(
            std::equal(kept.groupStarts.begin(), kept.groupStarts.end(), all.groupStarts.begin()));
    }
}

TEST(BackgroundScan, EndsWhenDroppedWhileRunning) {
    // The scan reads the text; dropping it must stop and wait for its thread first.
    for (int run = 0; run < 3; ++run) {
        BackgroundScan scan(repeatedText(), 4, systemMemoryAvailable);
    }
}

}  // namespace
}  // namespace lintwin
