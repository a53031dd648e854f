/*
 * Runs units through a worker pool in which a producer callback fills one buffer per slot and a
 * consumer callback reads it back, then checks that units arrive in rising order and that a stop
 * limits how many are made.
 */
#include "finder/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace lintwin {
namespace {

TEST(WorkerPool, OrderedWavesHandOverEveryUnitInOrderAndStopWhenAsked) {
    struct Case {
        std::size_t workers;
        std::size_t units;
        std::size_t stopAfter;  // units taken before the consumer says stop; units = never
    };
    const Case cases[] = {{1, 5, 5}, {4, 0, 0}, {4, 3, 3}, {4, 17, 17}, {3, 20, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.workers << " workers, " << c.units << " units");
        WorkerPool pool(c.workers);
        std::vector<std::size_t> slots(pool.workerCount());
        std::atomic<std::size_t> made = 0;
        std::vector<std::size_t> taken;
        pool.runInOrderedWaves(
            c.units,
            [&](std::size_t unit, std::size_t worker, std::size_t slot) {
                // A failed ASSERT leaves only this callback, so a slot out of range is never
                // written, though the run itself goes on.
                ASSERT_LT(worker, pool.workerCount());
                ASSERT_LT(slot, slots.size());
                slots[slot] = unit * 10;
                // Atomic because producers may run on several workers at once; each slot needs no
                // lock as long as no two units of a wave share it.
                ++made;
            },
            [&](std::size_t unit, std::size_t slot) {
                EXPECT_EQ(slots[slot], unit * 10) << "a later wave overwrote the buffer";
                taken.push_back(unit);
                return taken.size() < c.stopAfter;
            });
        std::vector<std::size_t> expected;
        for (std::size_t unit = 0; unit < std::min(c.units, c.stopAfter); ++unit) {
            expected.push_back(unit);
        }
        EXPECT_EQ(taken, expected);
        // Stopping ends the run with the wave it was in: no later wave is made.
        const std::size_t wave = pool.workerCount();
        // Rounds up to whole waves: with three workers, stopping after 7 of 20 gives (7 + 2) / 3 =
        // 3 waves, so at most 9 units may be made.
        const std::size_t wavesNeeded = (std::min(c.units, c.stopAfter) + wave - 1) / wave;
        EXPECT_LE(made.load(), std::min(c.units, wavesNeeded * wave));
    }
}

}  // namespace
}  // namespace lintwin
