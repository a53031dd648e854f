// The order of the groups the results list shows, against a plain reference: the groups
// copied out and sorted by size, ties by first line.
#include "ui/group_order.h"
#include "finder/scan_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lintwin {
namespace {

ScanResults resultsOfSizes(const std::vector<std::size_t>& sizes) {
    ScanResults results;
    std::uint64_t line = 0;
    for (const std::size_t size : sizes) {
        results.groupStarts.push_back(results.entryLines.size());
        for (std::size_t i = 0; i < size; ++i) {
            results.entryLines.push_back(line++);
        }
    }
    return results;
}

// The entries group by group, the largest groups first.
std::vector<std::uint64_t> reference(const ScanResults& results) {
    std::vector<std::vector<std::uint64_t>> groups;
    for (std::size_t group = 0; group < results.groupCount(); ++group) {
        groups.emplace_back(results.entryLines.begin() + results.groupStarts[group],
                            results.entryLines.begin() + results.groupEnd(group));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<std::uint64_t> entries;
    for (const auto& group : groups) {
        entries.insert(entries.end(), group.begin(), group.end());
    }
    return entries;
}

TEST(GroupOrder, LargestFirstListsEveryEntryOnceAndFindsItsRowBack) {
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"one group", {2}},
        {"already largest first", {5, 3, 2}},
        {"smallest first", {2, 3, 4, 5}},
        {"ties keep first-line order", {2, 4, 2, 4, 2}},
        {"one large among many small", {2, 2, 2, 2, 9, 2, 2}},
        {"sizes that differ beyond the lowest digits", {3000, 2, 5000, 2049, 2048, 2, 4096, 2049}},
        {"all of one size", {3, 3, 3, 3}},
        {"no groups", {}},
    };
    for (const Case& given : cases) {
        SCOPED_TRACE(given.name);
        const ScanResults results = resultsOfSizes(given.sizes);
        GroupOrder order(results);
        order.largestFirst();
        const std::vector<std::uint64_t> expected = reference(results);
        // Stops here on a mismatch, since the loop below indexes expected by row.
        ASSERT_EQ(results.entryCount(), expected.size());
        for (std::size_t row = 0; row < results.entryCount(); ++row) {
            const std::size_t entry = order.entryOfRow(row);
            EXPECT_EQ(results.entryLines[entry], expected[row]) << "row " << row;
            // The way back from entry to row rules out one entry standing in two rows; with as
            // many rows as entries, none is left out either.
            EXPECT_EQ(order.rowOfEntry(entry), row);
            // A place counts groups as shown, a group as scanned. With sizes {2, 4, 3}, place 0 is
            // group 1 and place 1 is group 2, starting at row 4.
            const std::size_t place = order.placeOfRow(row);
            EXPECT_EQ(order.groupAt(place), results.groupOf(entry));
            EXPECT_EQ(order.placeOf(order.groupAt(place)), place);
            EXPECT_LE(order.firstRowOf(place), row);
            EXPECT_LT(row, order.firstRowOf(place) + order.sizeAt(place));
        }
        // Starts at 1 to compare neighbours, so no groups or a single one leave nothing to check.
        for (std::size_t place = 1; place < results.groupCount(); ++place) {
            EXPECT_GE(order.sizeAt(place - 1), order.sizeAt(place));
        }
    }
}

TEST(GroupOrder, TheScanOrderIsTheResultsOwnAndComesBackWhenCleared) {
    const ScanResults results = resultsOfSizes({2, 4, 3});
    GroupOrder order(results);
    const auto scanOrder = [&] {
        for (std::size_t row = 0; row < results.entryCount(); ++row) {
            if (order.entryOfRow(row) != row || order.rowOfEntry(row) != row ||
                order.placeOfRow(row) != results.groupOf(row)) {
                return false;
            }
        }
        // Both values tell the orders apart: largest first, place 2 would start at row 7 instead
        // of 6, and place 1 would hold 3 entries instead of 4.
        return order.firstRowOf(2) == results.groupStarts[2] && order.sizeAt(1) == 4;
    };
    EXPECT_TRUE(scanOrder());
    order.largestFirst();
    EXPECT_TRUE(order.isLargestFirst());
    // The group of four comes first, and its entries start behind the two of group 0.
    EXPECT_EQ(order.entryOfRow(0), 2U);
    order.clear();
    EXPECT_FALSE(order.isLargestFirst());
    EXPECT_TRUE(scanOrder());
    EXPECT_EQ(GroupOrder::memoryNeed(1000), 12000U) << "three 32-bit numbers a group";
}

TEST(GroupOrder, ResultsReplacedUnderAnOrderAreReadInTheirOwnOrder) {
    ScanResults results = resultsOfSizes({2, 4, 3});
    GroupOrder order(results);
    order.largestFirst();
    // Assigns into the very object the order was built on. Under the old order row 3 was entry 5,
    // which is past the end of the four entries there are now.
    results = resultsOfSizes({2, 2});
    EXPECT_FALSE(order.isLargestFirst());
    EXPECT_EQ(order.entryOfRow(3), 3U);
}

}  // namespace
}  // namespace lintwin
