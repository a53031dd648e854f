/*
 * Sorts the same keyed items with the sliced merge sort and with std::stable_sort and expects
 * equal results, for sizes from 0 to 4097. The sort is started once and then advanced until it
 * says it is done, with a fresh allowance of work for each slice.
 */
#include "finder/sliced_merge_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace lintwin {
namespace {

TEST(SlicedMergeSort, SortsStablyHoweverTheSlicesFall) {
    // Items are a key over their first place, and only keys are compared, so stability shows.
    const auto keyOf = [](std::uint64_t item) { return item >> 32; };
    const auto less = [&](std::uint64_t left, std::uint64_t right) {
        return keyOf(left) < keyOf(right);
    };
    std::mt19937_64 random(11);
    for (const std::size_t size : {0, 1, 2, 63, 64, 65, 129, 1000, 4097}) {
        std::vector<std::uint64_t> items;
        for (std::size_t i = 0; i < size; ++i) {
            items.push_back((random() % 50) << 32 | i);
        }
        std::vector<std::uint64_t> expected = items;
        std::stable_sort(expected.begin(), expected.end(), less);
        for (const std::int64_t workPerSlice : {1, 7, 1 << 20}) {
            SlicedMergeSort sort;
            sort.start(items);
            std::int64_t mostOver = 0;
            for (bool sorted = false; !sorted;) {
                std::int64_t work = workPerSlice;
                sorted = sort.advance(work, less);
                // What a slice does is taken off work, so a negative rest is the overrun: 7
                // allowed and -20 left means 20 too many.
                mostOver = std::max(mostOver, -work);
            }
            EXPECT_EQ(sort.items(), expected) << size << " items, " << workPerSlice << " a slice";
            EXPECT_LT(mostOver, 64) << "a slice ran over by more than one short run";
        }
    }
}

}  // namespace
}  // namespace lintwin
