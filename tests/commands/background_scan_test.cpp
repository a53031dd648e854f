#include "commands/background_scan.h"

#include "support/scan_hold.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// One group of most of the lines, listed as one piece of work.
const LoadedText& oneTextRepeated() {
    static const LoadedText text = [] {
        std::string bytes = "first\n";
        for (int line = 0; line < 1'500'000; ++line) {
            bytes += "same\n";
        }
        return testing::loadText(bytes + "first\n");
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
    BackgroundScan scan(repeatedText(), Comparison{}, 4, systemMemoryAvailable);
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

class BackgroundScanStopped : public ::testing::TestWithParam<const LoadedText& (*)()> {};

TEST_P(BackgroundScanStopped, KeepsOnlyTheFirstGroupsWhole) {
    const LoadedText& text = GetParam()();
    const ScanResults all = scanToTheEnd(text);
    // Stopped at once, and a millisecond later each time until a scan ends before its stop:
    // wherever the stop lands, what is kept is the start of the full results, ending at a
    // group's end.
    for (int waitMs = 0;; ++waitMs) {
        SCOPED_TRACE(waitMs);
        BackgroundScan scan(text, Comparison{}, 4, systemMemoryAvailable);
        if (scan.waitFor(std::chrono::milliseconds(waitMs))) {
            break;
        }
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

INSTANTIATE_TEST_SUITE_P(Texts, BackgroundScanStopped,
                         ::testing::Values(&repeatedText, &oneTextRepeated), [](const auto& info) {
                             return info.param == &repeatedText ? "SmallGroups"
                                                                : "OneGroupOfMostLines";
                         });

TEST(BackgroundScan, StoppedWhileItMakesItsKeysItBeginsNoPhase) {
    // Stopped at once, the keys are cut short: the scan must not run on what was made of them.
    Comparison ignoringCase;
    ignoringCase.ignoreCase = true;
    std::atomic<int> phasesBegun = 0;
    BackgroundScan scan(repeatedText(), ignoringCase, 4, systemMemoryAvailable,
                        [&phasesBegun](DuplicateScan::Phase, const std::atomic<bool>&,
                                       SliceBudget&) { ++phasesBegun; });
    scan.stop();
    while (!scan.waitFor(std::chrono::milliseconds(10))) {
    }
    const BackgroundScan::Outcome outcome = scan.takeOutcome();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.shortage);
    if (phasesBegun == 0) {
        EXPECT_EQ(outcome.results.entryCount(), 0u);
    }
    // Dropped once it has handed back: it waits for its thread, which frees the keys.
}

TEST(BackgroundScan, StopsWhereItIsAndEndsItsThreadWhenDropped) {
    // The scan reads the text; dropping it must stop it and wait for its thread first.
    using Phase = DuplicateScan::Phase;
    const Phase phases[] = {Phase::Hashing, Phase::Partitioning, Phase::Grouping, Phase::Listing};
    for (std::size_t held = 0; held < std::size(phases); ++held) {
        SCOPED_TRACE(held);
        testing::ScanHold hold;
        hold.holdBefore(phases[held]);
        std::vector<Phase> begun;  // written by the scan's thread until it has ended
        {
            BackgroundScan scan(
                repeatedText(), Comparison{}, 4, systemMemoryAvailable,
                [&begun, holding = hold.hook()](Phase next, const std::atomic<bool>& stopping,
                                                SliceBudget& budget) {
                    begun.push_back(next);
                    holding(next, stopping, budget);
                });
            ASSERT_TRUE(hold.waitUntilHeld());
            EXPECT_FALSE(scan.waitFor(std::chrono::milliseconds(0)));
        }
        EXPECT_EQ(begun, std::vector<Phase>(phases, phases + held + 1));
    }
}

}  // namespace
}  // namespace lintwin
