// A whole search: held and scanned in memory when the text fits its budget, worked through in
// scratch files when it does not, with the same groups either way.
#include "finder/search/repeat_search.h"

#include "support/in_memory_files.h"
#include "support/memory_scratch.h"
#include "support/mixed_lines.h"
#include "support/troubled_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace lintwin {
namespace {

using testing::addTroubledFiles;
using testing::InMemoryFiles;
using testing::MemoryScratch;
using testing::mixedLines;
using testing::nulRecords;
using testing::repeatedLine;
using testing::utf16WithLoneSurrogates;

// The same text is searched under both budgets: at 1 GiB it is held and gives the expected groups,
// at 1 MiB it has to be spilled. A new case must be too much for the small budget, either by its
// bytes or by what its scan takes.
constexpr std::uint64_t kSpillingBudget = 1 << 20;
constexpr std::uint64_t kRoomyBudget = std::uint64_t{1} << 30;

// A format of the test's own, so that what arrives shows the printing is the caller's.
class TaggedFormat final : public GroupFormat {
public:
    // Prints the line number and the position as they arrive, both counted from 0, so that a shift
    // by one on the way shows up in the text.
    void appendEntry(std::string& out, std::uint64_t line, std::string_view text,
                     GroupPosition position) const override {
        out += "entry " + std::to_string(position.index) + " of " + std::to_string(position.size) +
               ", " + std::to_string(line) + " [";
        out += text;
        out += "]\n";
    }
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override {
        out += "group of " + std::to_string(size) + " at " + std::to_string(firstLine) + " [";
        out += text;
        out += "]\n";
    }
};

struct Group {
    std::uint64_t firstLine = 0;
    std::uint64_t entries = 0;
    std::string printed;

    // Compares the printed text as well as the figures, so a group with the right lines but wrong
    // positions or bytes is still unequal.
    bool operator==(const Group&) const = default;
};

// Some lines are 100000 bytes long; a failure shows the first 200 characters of a group instead of
// all of them.
void PrintTo(const Group& group, std::ostream* out) {
    *out << "group at " << group.firstLine << " of " << group.entries << ": "
         << group.printed.substr(0, 200);
}

// Records a listing as start, then begin, add and end for a group, then finish. add and end write
// to the last group, so begin has to come before them; on an empty list back() would be undefined.
class RecordedGroups final : public GroupListing {
public:
    // Where the listing takes no more, as one whose output failed.
    enum class Refusal { None, AtStart, AtFirstGroup, AtFinish };

    std::vector<Group> groups;
    int starts = 0;
    bool decodedFromUtf16 = false;
    bool finished = false;
    Refusal refusal = Refusal::None;

    bool start(bool decoded) override {
        ++starts;
        decodedFromUtf16 = decoded;
        return refusal != Refusal::AtStart;
    }
    bool begin(std::uint64_t firstLine) override {
        groups.push_back({firstLine, 0, {}});
        return true;
    }
    bool add(std::string_view printed) override {
        groups.back().printed += printed;
        return true;
    }
    bool end(std::uint64_t entries) override {
        groups.back().entries = entries;
        // The refusal comes when the first group ends, after begin has already recorded it. That
        // is why the test for it expects one group and not none.
        return refusal != Refusal::AtFirstGroup;
    }
    bool finish() override {
        // Set even when the answer is a refusal, so `finished` says that finish was called and not
        // that it succeeded.
        finished = true;
        return refusal != Refusal::AtFinish;
    }
};

// The oracle: the results found in memory, printed group by group in the same format.
std::vector<Group> printedFromMemory(const HeldRepeats& held, bool countGroups) {
    const TaggedFormat format;
    const ScanResults& results = held.results;
    std::vector<Group> groups;
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        const std::size_t begin = results.groupStarts[group];
        // A group runs from its start to the next group's, and the last one to the end of the
        // entries. With starts 0 and 2 and 5 entries, the groups are entries 0 to 1 and 2 to 4, of
        // sizes 2 and 3.
        const std::size_t end = group + 1 < results.groupCount() ? results.groupStarts[group + 1]
                                                                 : results.entryCount();
        Group printed{results.entryLines[begin], end - begin, {}};
        if (countGroups) {
            format.appendGroup(printed.printed, end - begin, printed.firstLine,
                               held.text.line(printed.firstLine));
        }
        // When groups are counted, appendGroup has already printed the whole group in one line, so
        // this loop must not run at all.
        for (std::size_t entry = begin; entry < end && !countGroups; ++entry) {
            const std::uint64_t line = results.entryLines[entry];
            format.appendEntry(printed.printed, line, held.text.line(line),
                               {entry - begin, end - begin});
        }
        groups.push_back(std::move(printed));
    }
    return groups;
}

// Searches a file of `files`, or its standard input for "-".
RepeatSearchOutcome search(const InMemoryFiles& files, const std::string& path,
                           const RepeatSearchOptions& options, ScratchSpace& scratch,
                           RecordedGroups& listing,
                           const MemoryProbe& memoryAvailable = systemMemoryAvailable) {
    OpenOutcome opened = path == "-" ? files.openStandardInput() : files.openStream(path);
    // A check that goes on rather than an ASSERT, which returns without a value and so does not
    // compile in a function that returns an outcome.
    EXPECT_FALSE(opened.failed()) << opened.error;
    const TaggedFormat format;
    return searchRepeats(std::move(opened.source), options, memoryAvailable, scratch, format,
                         listing);
}

// Takes the options by value, so one set of options can be used with both budgets; a budget
// already in them is replaced.
RepeatSearchOptions within(std::uint64_t budget, RepeatSearchOptions options = {}) {
    options.budget = budget;
    return options;
}

// Each case is searched once with room for everything, which gives the expected groups, and then
// twice under the small budget, as a named file and as standard input. The groups have to match in
// order too, since they are compared index by index.
TEST(RepeatSearch, SpilledGroupsAreThoseFoundInMemory) {
    struct Case {
        std::string name;
        std::string bytes;
        RepeatSearchOptions options;
    };
    RepeatSearchOptions counted;
    counted.countGroups = true;
    RepeatSearchOptions folded;
    folded.comparison.ignoreCase = true;
    folded.comparison.ignoreSpace = true;
    RepeatSearchOptions caseFolded;
    caseFolded.comparison.ignoreCase = true;
    RepeatSearchOptions records;
    records.recordEnd = RecordEnd::Nul;

    std::string hotText = mixedLines(20000);
    // 300000 lines of 5 bytes are 1500000 bytes of one text, more than the whole small budget of
    // 1048576, so no split by content can make this group fit.
    hotText += repeatedLine("same", 300000);
    hotText += mixedLines(20000);
    std::string longLines;
    for (int round = 0; round < 3; ++round) {
        for (int text = 0; text < 40; ++text) {
            // The letters come round again after 26, so texts 0 and 26 differ in nothing but the
            // number at their end. That number keeps the 40 texts apart, and each comes 3 times,
            // once a round.
            longLines += std::string(100000, static_cast<char>('a' + text % 26)) +
                         std::to_string(text) + "\n";
            longLines += "short " + std::to_string(text % 5) + "\n";
        }
    }
    // A CR at the very end of the first read, its LF at the start of the next.
    std::string split = repeatedLine(std::string(999, 'w'), 1048);
    // The w lines take 1048 * 1000 = 1048000 bytes, which leaves 575 v's before the CR in the last
    // byte of the first 1 MiB. The LF is the first byte after it. The same 575 v's come again at
    // the end, so the two lines form a group only if the split CR LF is read as one ending.
    split += std::string((1 << 20) - 1 - split.size(), 'v') + "\r\n" + mixedLines(100000) +
             std::string(575, 'v') + "\r\n";
    std::string utf16 = "\xFF\xFE";
    // Putting a zero after each byte makes little-endian UTF-16 only while the lines are ASCII;
    // other bytes would need a real conversion.
    for (const char byte : mixedLines(60000, "\r\n")) {
        utf16 += byte;
        utf16 += '\0';
    }
    const std::string surrogates = utf16WithLoneSurrogates(60000);
    const std::string nulRecordText = nulRecords(60000);
    std::string allUnique = repeatedLine("", 1) + mixedLines(1);
    for (int i = 0; i < 150000; ++i) {
        allUnique += "unique " + std::to_string(i) + "\n";
    }
    std::string shortLines;
    // The numbers 0 to 39999 twice over take 457780 bytes, less than half the small budget. The
    // text by itself can be loaded, and it is the scan of its 80000 lines that does not fit beside
    // it.
    for (int i = 0; i < 80000; ++i) {
        shortLines += std::to_string(i % 40000) + "\n";
    }
    const Case cases[] = {
        {"mixed", mixedLines(120000), {}},
        {"mixed, counted", mixedLines(120000), counted},
        {"mixed, folded", mixedLines(120000, "\r\n"), folded},
        {"one text more often than a partition holds", hotText, {}},
        {"one text more often than a partition holds, counted", hotText, counted},
        {"all unique", allUnique, {}},
        {"lines longer than a partition", longLines, {}},
        {"lines longer than a partition, folded", longLines, caseFolded},
        {"CR LF split between reads", split, {}},
        {"short lines, loaded before they are found too many", shortLines, {}},
        {"UTF-16", utf16, {}},
        {"UTF-16 with lone surrogates and a half unit", surrogates, {}},
        {"UTF-16 with lone surrogates and a half unit, counted", surrogates, counted},
        {"NUL records", nulRecordText, records},
        {"UTF-8 byte order mark, no final terminator",
         "\xEF\xBB\xBF" + mixedLines(80000) + "end",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryFiles files;
        files.add("file", c.bytes);
        // Standard input gives at most 65536 bytes a read, so that a text of over 1 MiB arrives in
        // many pieces.
        files.standardInput(c.bytes).bytesPerRead = 65536;
        MemoryScratch scratch;
        RecordedGroups unused;
        const RepeatSearchOutcome inMemory =
            search(files, "file", within(kRoomyBudget, c.options), scratch, unused);
        // Points into `inMemory`, which therefore has to outlive both spilled searches below.
        const HeldRepeats* held = std::get_if<HeldRepeats>(&inMemory);
        ASSERT_NE(held, nullptr) << "the text fits: it is held";
        ASSERT_EQ(scratch.created(), 0) << "nothing is spilled";
        // A held text comes back as results for the caller to print, so the listing passed in is
        // never started.
        EXPECT_EQ(unused.starts, 0);
        const std::vector<Group> expected = printedFromMemory(*held, c.options.countGroups);

        for (const std::string path : {"file", "-"}) {
            SCOPED_TRACE(path == "-" ? "stream" : "file");
            RecordedGroups listing;
            const RepeatSearchOutcome outcome =
                search(files, path, within(kSpillingBudget, c.options), scratch, listing);
            const SpilledRepeats* spilled = std::get_if<SpilledRepeats>(&outcome);
            ASSERT_NE(spilled, nullptr) << "the text does not fit: it is spilled";
            EXPECT_GT(scratch.created(), 0);
            EXPECT_EQ(spilled->entries, held->results.entryCount());
            // Also expected of the text without repeats: a listing with nothing to print is still
            // started once and finished.
            EXPECT_EQ(listing.starts, 1);
            EXPECT_EQ(listing.decodedFromUtf16, held->text.decodedFromUtf16());
            EXPECT_TRUE(listing.finished);
            ASSERT_EQ(listing.groups.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(listing.groups[i], expected[i]) << "group " << i;
            }
            // Checked while `outcome` is still alive, so the scratch files must be gone when the
            // search returns and not when its result is destroyed.
            EXPECT_EQ(scratch.alive(), 0) << "every scratch file is gone";
        }
    }
}

TEST(RepeatSearch, AScanShortOfMemoryBesideItsTextIsSpilled) {
    // Memory that holds the text but not its scan beside it, in a budget that would hold both:
    // short lines, whose scan takes more than their bytes.
    std::string text;
    for (int i = 0; i < 80000; ++i) {
        text += std::to_string(i % 40000) + "\n";
    }
    // Twice its bytes: the text is held in less, its lines' scan takes more.
    const MemoryProbe scarce = [&]() -> std::optional<std::uint64_t> { return text.size() * 2; };
    // A folded comparison needs keys beside the text as well, so the shortage is tried on both
    // paths. Digits have no case, and the groups are the same 40000 pairs either way.
    RepeatSearchOptions folded;
    folded.comparison.ignoreCase = true;
    for (const RepeatSearchOptions& options : {RepeatSearchOptions{}, folded}) {
        SCOPED_TRACE(options.comparison.exact() ? "exact" : "folded");
        InMemoryFiles files;
        files.add("file", text);
        MemoryScratch scratch;
        RecordedGroups unused;
        const RepeatSearchOutcome inMemory =
            search(files, "file", within(kRoomyBudget, options), scratch, unused);
        ASSERT_TRUE(std::holds_alternative<HeldRepeats>(inMemory));
        const std::vector<Group> expected =
            printedFromMemory(std::get<HeldRepeats>(inMemory), false);

        RecordedGroups listing;
        // Budget and options are those of the search before; the memory probe alone differs, so it
        // must be the probe that turns this search to scratch files.
        const RepeatSearchOutcome outcome =
            search(files, "file", within(kRoomyBudget, options), scratch, listing, scarce);
        ASSERT_TRUE(std::holds_alternative<SpilledRepeats>(outcome));
        EXPECT_GT(scratch.created(), 0);
        EXPECT_EQ(listing.groups, expected);
        EXPECT_EQ(scratch.alive(), 0);
    }
}

TEST(RepeatSearch, FailuresAreValuesWithTheirFiguresAndLeaveNoScratchFile) {
    InMemoryFiles files;
    const std::string text = addTroubledFiles(files);
    RepeatSearchOptions copy;
    copy.forCopy = true;
    struct Case {
        std::string name;
        std::string path;
        std::uint64_t scratchRoom;
        RepeatSearchOptions options;
        SearchFailure failure;
    };
    // The scratch room decides where the disk fills up: 100000 bytes run out while the lines are
    // dealt out, one and a half times the text only later, while grouping. UINT64_MAX keeps the
    // disk out of the other cases. A line whose end is found gives its length and the least
    // budget, here 3 MiB and 8 MiB; a line without an end has neither, so both are nullopt.
    const Case cases[] = {
        {"full disk while dealing out",
         "file",
         100000,
         {},
         ScratchFailed{"No space left on device"}},
        {"full disk while grouping",
         "file",
         text.size() * 3 / 2,
         {},
         ScratchFailed{"No space left on device"}},
        {"input failing part way", "broken", UINT64_MAX, {}, ReadFailed{"Input/output error"}},
        {"a file cut short while it is read", "shrunk", UINT64_MAX, {}, ChangedWhileRead{}},
        {"a line longer than the budget",
         "long",
         UINT64_MAX,
         {},
         LinesDoNotFit{kSpillingBudget, 3 << 20, 8 << 20}},
        {"a line with no end",
         "endless",
         UINT64_MAX,
         {},
         LinesDoNotFit{kSpillingBudget, std::nullopt, std::nullopt}},
        {"a stream with no line break",
         "-",
         UINT64_MAX,
         {},
         LinesDoNotFit{kSpillingBudget, std::nullopt, std::nullopt}},
        {"UTF-32",
         "utf32",
         UINT64_MAX,
         {},
         LoadFailed{.failure = TextLoader::Failure::Utf32, .systemReason = {}, .shortage = {}}},
        {"a copy larger than the budget", "file", UINT64_MAX, copy,
         TooLargeToCopy{kSpillingBudget}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryScratch scratch(c.scratchRoom);
        RecordedGroups listing;
        const RepeatSearchOutcome outcome =
            search(files, c.path, within(kSpillingBudget, c.options), scratch, listing);
        const SearchFailure* failure = std::get_if<SearchFailure>(&outcome);
        ASSERT_NE(failure, nullptr);
        // Has to hold before the branches below, where std::get on the expected value would throw
        // if it were another kind of failure. Kinds without figures, such as ChangedWhileRead, are
        // fully checked by this line.
        ASSERT_EQ(failure->index(), c.failure.index());
        if (const auto* scratchFailed = std::get_if<ScratchFailed>(failure)) {
            EXPECT_EQ(scratchFailed->reason, std::get<ScratchFailed>(c.failure).reason);
        } else if (const auto* readFailed = std::get_if<ReadFailed>(failure)) {
            EXPECT_EQ(readFailed->reason, std::get<ReadFailed>(c.failure).reason);
        } else if (const auto* lines = std::get_if<LinesDoNotFit>(failure)) {
            const LinesDoNotFit& expected = std::get<LinesDoNotFit>(c.failure);
            EXPECT_EQ(lines->budget, expected.budget);
            EXPECT_EQ(lines->lineBytes, expected.lineBytes);
            EXPECT_EQ(lines->leastBudget, expected.leastBudget);
        } else if (const auto* loadFailed = std::get_if<LoadFailed>(failure)) {
            EXPECT_EQ(loadFailed->failure, std::get<LoadFailed>(c.failure).failure);
        } else if (const auto* tooLarge = std::get_if<TooLargeToCopy>(failure)) {
            EXPECT_EQ(tooLarge->budget, std::get<TooLargeToCopy>(c.failure).budget);
        }
        // Holds for the disk that fills while grouping too: a failure must show before the first
        // group is handed over, or the caller would have printed part of a listing.
        EXPECT_TRUE(listing.groups.empty()) << "no group before the failure";
        EXPECT_EQ(scratch.alive(), 0);
    }
}

TEST(RepeatSearch, AListingThatTakesNoMoreEndsTheSpilledSearchAsAFailure) {
    InMemoryFiles files;
    files.add("file", mixedLines(120000));
    struct Case {
        const char* name;
        RecordedGroups::Refusal refusal;
        std::optional<std::size_t> groups;  // handed over before the refusal, when it is early
    };
    // Refused at its start, the listing has seen no group; refused as the first group ends, it has
    // seen that one. At finish all groups have arrived, and their number is left unchecked.
    const Case cases[] = {
        {"at its start", RecordedGroups::Refusal::AtStart, 0},
        {"at its first group", RecordedGroups::Refusal::AtFirstGroup, 1},
        {"at its end", RecordedGroups::Refusal::AtFinish, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryScratch scratch;
        RecordedGroups listing;
        listing.refusal = c.refusal;
        const RepeatSearchOutcome outcome =
            search(files, "file", within(kSpillingBudget), scratch, listing);
        const SearchFailure* failure = std::get_if<SearchFailure>(&outcome);
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(std::holds_alternative<ListingStopped>(*failure)) << failure->index();
        if (c.groups) {
            EXPECT_EQ(listing.groups.size(), *c.groups);
        }
        // Even the refusal at the start comes after scratch files were made, so each of the three
        // has something to clean up.
        EXPECT_GT(scratch.created(), 0);
        EXPECT_EQ(scratch.alive(), 0);
    }
}

TEST(RepeatSearch, ScratchFilesStayWithinWhatTheTextTakes) {
    InMemoryFiles files;
    const std::string text = mixedLines(200000);
    files.add("file", text);
    MemoryScratch scratch;
    RecordedGroups listing;
    const RepeatSearchOutcome outcome =
        search(files, "file", within(kSpillingBudget), scratch, listing);
    // A text held in memory would use no scratch space and pass the limit below without testing
    // it.
    ASSERT_TRUE(std::holds_alternative<SpilledRepeats>(outcome));
    // The lines with their numbers and lengths, and then the printed groups beside them.
    EXPECT_LT(scratch.mostUsed(), 4 * text.size());
}

}  // namespace
}  // namespace lintwin
