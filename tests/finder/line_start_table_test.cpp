#include "finder/line_start_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace lintwin {
namespace {

// Past the size from which a table has memory of its own, and grown several times after it.
constexpr std::size_t kEntries = std::size_t{3} << 20;

std::uint64_t entryAt(std::size_t index) {
    return std::uint64_t{index} * 0x9E3779B97F4A7C15u;
}

// The first place whose entry is not entryAt(place), or table.size() when all are.
std::size_t firstWrongEntry(const LineStartTable& table) {
    for (std::size_t place = 0; place < table.size(); ++place) {
        if (table[place] != entryAt(place)) {
            return place;
        }
    }
    return table.size();
}

enum class Growth { EntryByEntry, InBlocksAsTheSplitterDoes, ReservedInSteps };

LineStartTable filled(Growth growth) {
    LineStartTable table;
    switch (growth) {
        case Growth::EntryByEntry:
            for (std::size_t place = 0; place < kEntries; ++place) {
                table.push_back(entryAt(place));
            }
            break;
        case Growth::InBlocksAsTheSplitterDoes:
            // Room made ahead, written through the pointer, then cut back to what was written.
            for (std::size_t place = 0; place < kEntries;) {
                table.resize(place + 1000);
                const std::size_t written = std::min<std::size_t>(700, kEntries - place);
                for (std::size_t i = 0; i < written; ++i) {
                    table.data()[place + i] = entryAt(place + i);
                }
                place += written;
                table.resize(place);
            }
            break;
        case Growth::ReservedInSteps:
            for (std::size_t place = 0; place < kEntries; ++place) {
                if (place % 100000 == 0) {
                    table.reserve(place + 150000);
                }
                table.push_back(entryAt(place));
            }
            break;
    }
    return table;
}

TEST(LineStartTable, KeepsEveryEntryWhateverWayItGrows) {
    for (const Growth growth :
         {Growth::EntryByEntry, Growth::InBlocksAsTheSplitterDoes, Growth::ReservedInSteps}) {
        const LineStartTable table = filled(growth);
        ASSERT_EQ(table.size(), kEntries) << static_cast<int>(growth);
        EXPECT_GE(table.capacity(), table.size());
        EXPECT_EQ(firstWrongEntry(table), kEntries) << static_cast<int>(growth);
        EXPECT_EQ(table.back(), entryAt(kEntries - 1));
    }
}

TEST(LineStartTable, MovedOrSwappedTablesKeepTheirEntries) {
    LineStartTable large = filled(Growth::EntryByEntry);
    LineStartTable small;
    small.push_back(entryAt(0));

    large.swap(small);
    EXPECT_EQ(small.size(), kEntries);
    EXPECT_EQ(large.size(), 1u);
    EXPECT_EQ(firstWrongEntry(small), kEntries);

    // Taken over by a table that held one of its own, which is let go.
    large = std::move(small);
    EXPECT_TRUE(small.empty());
    EXPECT_EQ(small.capacity(), 0u);
    LineStartTable taken(std::move(large));
    EXPECT_TRUE(large.empty());
    EXPECT_EQ(firstWrongEntry(taken), kEntries);

    // An emptied table grows again from where it is.
    taken.clear();
    taken.push_back(entryAt(0));
    taken.push_back(entryAt(1));
    EXPECT_EQ(firstWrongEntry(taken), 2u);
}

}  // namespace
}  // namespace lintwin
