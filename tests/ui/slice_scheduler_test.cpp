/*
 * Checks that a requested slice runs later from the event loop, that requests made before it runs
 * are folded into one, and that a handler may request the next slice while running; each test sets
 * the handler before the first request.
 */
#include "platform/slice_scheduler.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace lintwin {
namespace {

TEST(SliceScheduler, RunsOnceAfterTheEventsAlreadyWaitingAndFoldsRequests) {
    SliceScheduler scheduler;
    std::vector<std::string> order;
    scheduler.setSliceHandler([&order] { order.push_back("slice"); });
    QTimer::singleShot(0, [&order] { order.push_back("waiting event"); });
    scheduler.requestSlice();
    scheduler.requestSlice();
    EXPECT_TRUE(scheduler.slicePending());
    EXPECT_TRUE(order.empty()) << "a slice never runs inside the request";
    ASSERT_TRUE(QTest::qWaitFor([&scheduler] { return !scheduler.slicePending(); }));
    // Leaves time for a second slice, which would show as an extra item.
    QTest::qWait(5);
    EXPECT_EQ(order, (std::vector<std::string>{"waiting event", "slice"}));
}

TEST(SliceScheduler, ASliceMayAskForTheNext) {
    SliceScheduler scheduler;
    int slices = 0;
    scheduler.setSliceHandler([&] {
        if (++slices < 5) {
            scheduler.requestSlice();
        }
    });
    scheduler.requestSlice();
    EXPECT_TRUE(QTest::qWaitFor([&slices] { return slices == 5; }));
}

}  // namespace
}  // namespace lintwin
