#include "finder/duplicate_scan.h"

#include "finder/memory_need.h"

#include "finder/result_entry.h"
#include "finder/scan_keys.h"
#include "support/plain_reference.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using Entries = std::vector<std::string>;

testing::ExpectedScan reference(const LoadedText& text) {
    std::vector<std::string_view> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        lines.push_back(text.line(i));
    }
    return testing::scanPlainly(lines);
}

// The entries as text; and as groups of equal lines, a group beginning where the text changes.
Entries entriesOf(const LoadedText& text, const ScanResults& results) {
    Entries entries;
    std::vector<std::size_t> groupStarts;
    for (const std::uint64_t line : results.entryLines) {
        if (entries.empty() ||
            text.line(line) != text.line(results.entryLines[entries.size() - 1])) {
            groupStarts.push_back(entries.size());
        }
        entries.push_back(formatResultEntry(line + 1, text.line(line)));
    }
    EXPECT_TRUE(std::equal(groupStarts.begin(), groupStarts.end(), results.groupStarts.begin(),
                           results.groupStarts.end()))
        << "group starts differ";
    return entries;
}

struct Outcome {
    Entries entries;
    std::uint64_t steps;
    std::size_t groups;
};

Outcome scanAll(const LoadedText& text, std::size_t workers,
                LineHasher hasher = LineHasher::keyedAtRandom(),
                LineHashes hashes = LineHashes::Kept) {
    DuplicateScan scan(text, workers, hasher, systemMemoryAvailable, hashes);
    runToEnd(scan);
    EXPECT_EQ(scan.phase(), DuplicateScan::Phase::Done);
    EXPECT_FALSE(scan.stopped());
    EXPECT_EQ(scan.workDone(), scan.workTotal()) << "the meter ends full";
    return {entriesOf(text, scan.results()), scan.stepsDone(), scan.results().groupCount()};
}

// Runs a scan to its end or its stop, the budget it is given set up by `prepare`.
template <typename Prepare>
void runWith(DuplicateScan& scan, Prepare prepare) {
    SliceBudget budget = SliceBudget::unlimited();
    prepare(budget);
    while (scan.step(budget)) {
    }
}

// Records, at each of a scan's looks for a stop while it groups, from any of its threads, the
// grouping work done since the look before.
class WorkBetweenStopChecks {
public:
    explicit WorkBetweenStopChecks(const DuplicateScan& scan) : m_scan(scan) {}

    void watch(SliceBudget& budget) {
        budget.stopWhen([this] {
            look();
            return false;
        });
    }
    std::uint64_t most() const { return m_most; }
    std::uint64_t looks() const { return m_looks; }

private:
    void look() {
        const std::lock_guard lock(m_mutex);
        if (m_scan.phase() != DuplicateScan::Phase::Grouping) {
            return;
        }
        const std::uint64_t done = m_scan.groupingWorkDone();
        m_most = std::max(m_most, done - m_last);
        m_last = done;
        ++m_looks;
    }

    const DuplicateScan& m_scan;
    std::mutex m_mutex;
    std::uint64_t m_last = 0;
    std::uint64_t m_most = 0;
    std::uint64_t m_looks = 0;
};

// Between two looks for a stop each worker does at most one share of grouping, which may run
// over by one sorted run of lines or one line's bytes.
constexpr std::uint64_t mostBetweenStopChecks(std::size_t workers) {
    return workers * (DuplicateScan::kGroupingWorkBetweenStopChecks + 1000);
}

struct ScanCase {
    const char* name;
    std::string bytes;
    Entries entries;
    std::uint64_t steps;
    friend void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }
};

class ScanExamples : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanExamples, ListsEveryOccurrenceOfEveryRepeatedLine) {
    const ScanCase& c = GetParam();
    const LoadedText text = testing::loadText(c.bytes);
    const Outcome outcome = scanAll(text, 1);
    EXPECT_EQ(outcome.entries, c.entries);
    EXPECT_EQ(outcome.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ScanExamples,
    ::testing::Values(
        ScanCase{"TwoPairs", "a\r\nb\r\na\r\nb\r\n", {"[1]\ta", "[3]\ta", "[2]\tb", "[4]\tb"}, 2},
        ScanCase{"ThreeEqual", "x\nx\nx\n", {"[1]\tx", "[2]\tx", "[3]\tx"}, 1},
        ScanCase{"OneRepeatAmongThree", "a\nb\na\n", {"[1]\ta", "[3]\ta"}, 2},
        ScanCase{"CaseMatters", "A\na\n", {}, 2},
        ScanCase{"TrailingBlankMatters", "a\na \n", {}, 2},
        ScanCase{"BlanksAreCompared", " \n \n", {"[1]\t ", "[2]\t "}, 1},
        ScanCase{"EmptyLinesNeverListed", "\n\nq\n\n", {}, 4},
        ScanCase{"NoRepeats", "1\n2\n3\n4\n5\n", {}, 5}, ScanCase{"NoLines", "", {}, 0},
        ScanCase{"OneLine", "only", {}, 1},
        ScanCase{"GroupsInOrderOfFirstLine",
                 "b\na\nc\na\nb\nc\nc\n",
                 {"[1]\tb", "[5]\tb", "[2]\ta", "[4]\ta", "[3]\tc", "[6]\tc", "[7]\tc"},
                 3},
        ScanCase{"NulBytesCompared",
                 std::string("a\0b\na\0c\na\0b\n", 12),
                 {std::string("[1]\ta\0b", 7), std::string("[3]\ta\0b", 7)},
                 2},
        ScanCase{"LineEndsDoNotMatter", "a\r\na\na\r", {"[1]\ta", "[2]\ta", "[3]\ta"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultEntry, IsBracketedNumberTabAndTheLine) {
    EXPECT_EQ(formatResultEntry(7, "two words"), "[7]\ttwo words");
    EXPECT_EQ(formatResultEntry(12345678901ULL, ""), "[12345678901]\t");
}

// Random files over a small alphabet, so that repeats, near-misses and empty lines mix.
std::string randomFile(std::mt19937_64& random, std::size_t lines, int distinct,
                       std::size_t padding = 40) {
    std::uniform_int_distribution<int> pick(0, distinct);
    const char* const endings[] = {"\n", "\r\n", "\r"};
    std::string bytes;
    for (std::size_t i = 0; i < lines; ++i) {
        const int word = pick(random);
        if (word > 0) {
            bytes += 'w';
            bytes += std::to_string(word);
            if (word % 7 == 0) {
                bytes += std::string(padding, 'z');  // longer than one hash word
            }
        }
        bytes += endings[random() % 3];
    }
    return bytes;
}

// Hashes that let a writer make lines collide: every text alike, or a few values whose table
// tags all agree, so that groups meet in the table without sharing a hash as well.
std::uint64_t constantHash(std::string_view, const HashKey&) {
    return 0x5DEECE66DULL;
}
std::uint64_t fewValuesOneTag(std::string_view line, const HashKey&) {
    return (std::uint64_t{line.size() % 3} << 62) | (line.size() % 11);
}
// Every line in the first partition, with hashes as spread as usual: the one partition's
// table has to grow with the texts it finds.
std::uint64_t onePartition(std::string_view line, const HashKey& key) {
    return hashLine(line, key) >> 12;
}
// Half the texts hash to zero, as an empty line's kept hash does.
std::uint64_t zeroForEvenLengths(std::string_view line, const HashKey& key) {
    return line.size() % 2 == 0 ? 0 : hashLine(line, key);
}

struct Hashing {
    const char* name;
    LineHasher::Function function;
};

TEST(DuplicateScan, AgreesWithTheReferenceOnOneThreadOrMany) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    struct Shape {
        std::size_t lines;
        int distinct;
        std::size_t padding = 40;
    };
    const Hashing hashings[] = {{"keyed", hashLine},
                                {"constant", constantHash},
                                {"few values", fewValuesOneTag},
                                {"one partition", onePartition},
                                {"zero for some", zeroForEvenLengths}};
    for (const Shape shape :
         {Shape{1, 1}, Shape{50, 3}, Shape{2000, 40}, Shape{3000, 5000}, Shape{200000, 60000},
          // Few lines but many bytes: blocks of fewer lines, on several threads.
          Shape{3000, 700, 40000}}) {
        const LoadedText text =
            testing::loadText(randomFile(random, shape.lines, shape.distinct, shape.padding));
        const testing::ExpectedScan expected = reference(text);
        for (const Hashing& hashing : hashings) {
            SCOPED_TRACE(std::string(hashing.name) + " hash, " + std::to_string(shape.lines) +
                         " lines");
            const LineHasher hasher(HashKey::random(), hashing.function);
            for (const std::size_t workers : {std::size_t{1}, std::size_t{4}}) {
                const Outcome whole = scanAll(text, workers, hasher);
                EXPECT_EQ(whole.entries, expected.entries);
                EXPECT_EQ(whole.steps, expected.steps);
            }
            // Where memory is short each line is hashed again instead of its hash kept.
            const Outcome remade = scanAll(text, 4, hasher, LineHashes::Remade);
            EXPECT_EQ(remade.entries, expected.entries) << "hashed twice";
            EXPECT_EQ(remade.steps, expected.steps);
        }
    }
}

TEST(DuplicateScan, CaselessKeysGroupAsTheReferenceDoesUnderEveryHash) {
    // In an ASCII text every key is folded as it is read: whole lines, or stretches of them.
    // In another, ASCII keys are compared where they stand and the others are folded copies,
    // and spellings of one key come in both kinds: "STRASSE" and "Stra\u00DFe", "KELVIN"
    // and one with the Kelvin sign, which folds to an ASCII k.
    const std::vector<std::string> ascii = {"strasse",
                                            "STRASSE",
                                            "kelvin",
                                            "KeLvIn",
                                            "  Kelvin ",
                                            "a",
                                            "A",
                                            "B",
                                            "a line long enough for whole words of it",
                                            "A LINE LONG ENOUGH FOR WHOLE WORDS OF IT",
                                            "@[`{"};
    std::vector<std::string> mixed = ascii;
    mixed.insert(mixed.end(), {"Stra\xC3\x9F"
                               "e",
                               "\xE2\x84\xAA"
                               "elvin"});
    Comparison caseless;
    caseless.ignoreCase = true;
    Comparison caselessTrimmed = caseless;
    caselessTrimmed.ignoreSpace = true;
    Comparison caselessFromTheSecond = caseless;
    caselessFromTheSecond.skipChars = 1;
    const Hashing hashings[] = {
        {"keyed", hashLine}, {"constant", constantHash}, {"few values", fewValuesOneTag}};
    for (const auto& [name, spellings] : {std::pair{"ASCII", ascii}, std::pair{"mixed", mixed}}) {
        SCOPED_TRACE(name);
        std::mt19937_64 random(7);
        std::string bytes;
        for (int i = 0; i < 3000; ++i) {
            bytes += spellings[random() % spellings.size()];
            bytes += '\n';
        }
        const LoadedText text = testing::loadText(bytes);
        std::vector<std::string_view> lines;
        for (std::size_t i = 0; i < text.lineCount(); ++i) {
            lines.push_back(text.line(i));
        }
        for (const Comparison& comparison : {caseless, caselessTrimmed, caselessFromTheSecond}) {
            const Entries expected = testing::entriesPlainly(lines, comparison);
            ScanKeys keys = keysForScan(text, comparison, systemMemoryAvailable, 2);
            for (const Hashing& hashing : hashings) {
                SCOPED_TRACE(hashing.name);
                for (const std::size_t workers : {std::size_t{1}, std::size_t{4}}) {
                    DuplicateScan scan(keys.lines(), workers,
                                       LineHasher(HashKey::random(), hashing.function));
                    runToEnd(scan);
                    Entries entries;
                    for (const std::uint64_t line : scan.results().entryLines) {
                        entries.push_back(formatResultEntry(line + 1, text.line(line)));
                    }
                    EXPECT_EQ(entries, expected);
                }
            }
        }
    }
}

TEST(DuplicateScan, LinesThatAllShareAHashAreGroupedInBoundedWorkBetweenStopChecks) {
    // Enough lines for two workers, all in one partition and one table group, in an order
    // that gives sorting work to do; most texts twice, a few once. Too many lines to be
    // placed through a list: they are moved in place.
    constexpr std::size_t kLines = memory_need::kPlacedListLines + 4096;
    std::string bytes;
    for (std::size_t i = 0; i < kLines; ++i) {
        bytes += "text " + std::to_string(i * 7919 % (kLines / 2 + 1000)) + "\n";
    }
    const LoadedText text = testing::loadText(bytes);
    const testing::ExpectedScan expected = reference(text);

    constexpr std::size_t kWorkers = 2;
    DuplicateScan scan(text, kWorkers, LineHasher(HashKey::random(), constantHash));
    WorkBetweenStopChecks between(scan);
    runWith(scan, [&](SliceBudget& budget) { between.watch(budget); });
    EXPECT_LE(between.most(), mostBetweenStopChecks(kWorkers));
    // Sorting by bytes takes a unit per line and level, far below one per pair of lines; and
    // far more than one share's worth, so the bound above is not met by doing little.
    EXPECT_LE(scan.groupingWorkDone(), kLines * 40);
    EXPECT_GE(between.looks(), kLines * 10 / mostBetweenStopChecks(kWorkers));
    EXPECT_EQ(entriesOf(text, scan.results()), expected.entries);
    EXPECT_EQ(scan.stepsDone(), expected.steps);
}

TEST(DuplicateScan, ATextMostLinesShareIsGroupedLikeAnyOtherInBoundedWorkBetweenStopChecks) {
    // Most lines one text, the others a mix of repeats and near-misses of it; or that text
    // alone between empty lines. The one partition far larger than the rest is compared
    // with that text in pieces first. In a partition too large to be placed through a list,
    // the text's lines are moved in place with the others.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937_64 random(seed);
    const std::string common = "the same words on most lines";
    std::string mixed;
    std::string onlyIt;
    std::string mixedInPlace;
    for (std::size_t i = 0; i < 2 * memory_need::kPlacedListLines; ++i) {
        const int pick = static_cast<int>(random() % 10);
        std::string line = pick < 7   ? common
                           : pick < 9 ? "w" + std::to_string(random() % 5000)
                                      : common + "!";
        line += '\n';
        mixedInPlace += line;
        if (i < 150000) {
            mixed += line;
            onlyIt += pick == 0 ? "\n" : common + "\n";
        }
    }
    const Hashing hashings[] = {{"keyed", hashLine}, {"constant", constantHash}};
    const struct {
        const char* name;
        const std::string& bytes;
    } files[] = {{"mixed", mixed}, {"one text", onlyIt}, {"mixed, moved in place", mixedInPlace}};
    for (const auto& file : files) {
        const LoadedText text = testing::loadText(file.bytes);
        const testing::ExpectedScan expected = reference(text);
        for (const Hashing& hashing : hashings) {
            SCOPED_TRACE(std::string(file.name) + ", " + hashing.name + " hash");
            const LineHasher hasher(HashKey::random(), hashing.function);
            const Outcome whole = scanAll(text, 4, hasher);
            EXPECT_EQ(whole.entries, expected.entries);
            EXPECT_EQ(whole.steps, expected.steps);

            constexpr std::size_t kWorkers = 2;
            DuplicateScan scan(text, kWorkers, hasher);
            WorkBetweenStopChecks between(scan);
            runWith(scan, [&](SliceBudget& budget) { between.watch(budget); });
            EXPECT_LE(between.most(), mostBetweenStopChecks(kWorkers));
            EXPECT_EQ(scan.workDone(), scan.workTotal());
            EXPECT_EQ(entriesOf(text, scan.results()), expected.entries);
            EXPECT_EQ(scan.stepsDone(), expected.steps);
        }
    }
}

TEST(DuplicateScan, RefusesToStartWithoutTheMemoryItNeeds) {
    const LoadedText text = testing::loadText("a\nb\na\n");
    const MemoryProbe almostNothingFree = [] { return std::optional<std::uint64_t>(10); };
    const ScanStart refused = DuplicateScan::start(text, 1, almostNothingFree);
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusal, ScanRefusal::TooLittleMemory);
    const MemoryProbe enough = [] { return std::optional<std::uint64_t>(1 << 16); };
    const ScanStart started = DuplicateScan::start(text, 1, enough);
    ASSERT_FALSE(started.refused());
    runToEnd(*started.scan);
    EXPECT_EQ(started.scan->results().entryCount(), 2u);
}

TEST(DuplicateScan, NamesThePhaseThatRunsOutOfMemory) {
    // The memory left falls to nothing at the n-th check.
    // What memory ran short for, or nothing once the scan is done.
    const auto scanFailing = [](const LoadedText& text, int okChecks) -> std::optional<MemoryUse> {
        auto checks = std::make_shared<int>(0);
        const MemoryProbe falling = [checks, okChecks] {
            return std::optional<std::uint64_t>(++*checks > okChecks ? 0 : std::uint64_t{1} << 40);
        };
        ScanStart started = DuplicateScan::start(text, 2, falling);
        if (started.refused()) {
            EXPECT_TRUE(started.shortage.has_value());
            return started.shortage ? std::optional(started.shortage->use) : std::nullopt;
        }
        runToEnd(*started.scan);
        const std::optional<MemoryShortage>& shortage = started.scan->shortage();
        EXPECT_TRUE(!shortage || started.scan->results().entryCount() == 0);
        return shortage ? std::optional(shortage->use) : std::nullopt;
    };
    const LoadedText small = testing::loadText("a\nb\na\n");
    EXPECT_EQ(scanFailing(small, 0), MemoryUse::ScanFile);  // on starting
    EXPECT_EQ(scanFailing(small, 1), MemoryUse::ScanFile);  // before partitioning
    EXPECT_EQ(scanFailing(small, 2), MemoryUse::ListDuplicates);
    EXPECT_EQ(scanFailing(small, 3), std::nullopt);
    // Equal lines share one partition. One of a single text is a group as it stands; one
    // that holds other texts too is checked on its own before it is grouped.
    std::string identical;
    for (int i = 0; i < (1 << 20) + 10; ++i) {
        identical += "same\n";
    }
    EXPECT_EQ(scanFailing(testing::loadText(identical), 2), MemoryUse::ListDuplicates);
    for (int i = 0; i < 100000; ++i) {
        identical += "other " + std::to_string(i) + "\n";
    }
    const LoadedText mostlyOneText = testing::loadText(identical);
    EXPECT_EQ(scanFailing(mostlyOneText, 2), MemoryUse::ScanFile);
    EXPECT_EQ(scanFailing(mostlyOneText, 3), MemoryUse::ListDuplicates);
}

TEST(DuplicateScan, CountsTheListingsRangeTablesBeforeMakingThem) {
    // One repeated line among a million others: the results take a few bytes, while each
    // worker lists its ranges through a table of eight bytes for every line of a range.
    std::string bytes = "twice\n";
    for (int i = 0; i < (1 << 20); ++i) {
        bytes += std::to_string(i) + "\n";
    }
    bytes += "twice\n";
    const LoadedText text = testing::loadText(bytes);
    for (const std::size_t workers : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // Plenty until the listing's check, then less than one range table.
        auto checks = std::make_shared<int>(0);
        const MemoryProbe shortAtListing = [checks] {
            return std::optional<std::uint64_t>(++*checks > 2 ? 16 << 10 : std::uint64_t{1} << 40);
        };
        ScanStart started = DuplicateScan::start(text, workers, shortAtListing);
        ASSERT_FALSE(started.refused());
        runToEnd(*started.scan);
        ASSERT_TRUE(started.scan->shortage().has_value());
        EXPECT_EQ(started.scan->shortage()->use, MemoryUse::ListDuplicates);
        EXPECT_EQ(started.scan->results().entryCount(), 0u);
    }
}

TEST(DuplicateScan, EmptyLinesNeedNoRoomInTheScansTables) {
    const LoadedText text = testing::loadText(std::string(500000, '\n') + "a\na\n");
    const MemoryProbe fourMegabytes = [] { return std::optional<std::uint64_t>(4 << 20); };
    ScanStart started = DuplicateScan::start(text, 2, fourMegabytes);
    ASSERT_FALSE(started.refused());
    runToEnd(*started.scan);
    EXPECT_FALSE(started.scan->shortage().has_value());
    EXPECT_EQ(started.scan->results().entryCount(), 2u);
}

TEST(DuplicateScan, StopKeepsOnlyWholeGroupsTheFirstOfTheFile) {
    // 50000 groups of three, on one thread or two.
    constexpr int kDistinct = 50000;
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kDistinct; ++i) {
            bytes += std::to_string(i) + "\n";
        }
    }
    const LoadedText text = testing::loadText(bytes);
    const testing::ExpectedScan expected = reference(text);
    for (const std::size_t workers : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        // How often a whole scan looks for a stop, to spread the stops over all of it.
        std::uint64_t looks = 0;
        {
            DuplicateScan scan(text, workers);
            auto counted = std::make_shared<std::atomic<std::uint64_t>>(0);
            runWith(scan, [&](SliceBudget& budget) {
                budget.stopWhen([counted] {
                    ++*counted;
                    return false;
                });
            });
            looks = *counted;
        }
        int cutShort = 0;
        constexpr std::uint64_t kStops = 40;
        for (std::uint64_t k = 0; k <= kStops; ++k) {
            const std::uint64_t stopAt = 1 + looks * k / kStops;
            SCOPED_TRACE("stopped at look " + std::to_string(stopAt));
            DuplicateScan scan(text, workers);
            auto counted = std::make_shared<std::atomic<std::uint64_t>>(0);
            runWith(scan, [&](SliceBudget& budget) {
                budget.stopWhen([counted, stopAt] { return ++*counted >= stopAt; });
            });
            EXPECT_EQ(scan.phase(), DuplicateScan::Phase::Done);
            const ScanResults& results = scan.results();
            const Entries got = entriesOf(text, results);
            ASSERT_LE(got.size(), expected.entries.size());
            ASSERT_EQ(got.size() % 3, 0u) << "a group was cut";
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.entries.begin()));
            EXPECT_EQ(results.groupCount() * 3, got.size());
            if (!scan.stopped()) {
                EXPECT_EQ(got, expected.entries);
            }
            if (!got.empty() && got.size() < expected.entries.size()) {
                ++cutShort;
            }
        }
        if (workers == 1) {
            // On one thread the looks come in one order: some stops land within the listing.
            EXPECT_GT(cutShort, 0) << "no stop kept part of the groups";
        }
    }
}

}  // namespace
}  // namespace lintwin
