// The resize rules, alone and on the window at several sizes.
#include "window_fixture.h"

#include "ui/main_window_layout.h"
#include "ui/twip_scale.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QTest>

namespace lintwin::testing {
namespace {

// The expected figures chain. For a height of 6690, actionHeight is 6690 - 1020 = 5670 and
// meterHeight 5670 - 3720 - 100 = 1850; sourceHeight is 6690 / 2 - 60 = 3285, duplicatesTop 3285 +
// 270 = 3555 and duplicatesHeight 6690 - 3555 - 900 = 2235. Each list is 450 narrower and 500 less
// high than its frame, so changing one constant shifts several expectations in both rows.
TEST(MainWindowLayoutRules, FollowTheWindowSize) {
    const struct {
        const char* name;
        float width;
        float height;
        MainWindowLayout expected;
    } cases[] = {
        {"design size with a border",
         6795,
         6690,
         {.actionHeight = 5670,
          .meterHeight = 1850,
          .sourceWidth = 4815,
          .sourceHeight = 3285,
          .duplicatesTop = 3555,
          .duplicatesWidth = 4815,
          .duplicatesHeight = 2235,
          .sourceListWidth = 4365,
          .sourceListHeight = 2785,
          .resultListWidth = 4365,
          .resultListHeight = 1735}},
        {"smallest window",
         6000,
         6000,
         {.actionHeight = 4980,
          .meterHeight = 1160,
          .sourceWidth = 4020,
          .sourceHeight = 2940,
          .duplicatesTop = 3210,
          .duplicatesWidth = 4020,
          .duplicatesHeight = 1890,
          .sourceListWidth = 3570,
          .sourceListHeight = 2440,
          .resultListWidth = 3570,
          .resultListHeight = 1390}},
    };
    for (const auto& size : cases) {
        SCOPED_TRACE(size.name);
        EXPECT_EQ(followWindowSize(MainWindowLayout{}, size.width, size.height), size.expected);
    }
}

TEST(MainWindowLayoutRules, ASizeThatWouldBeNegativeKeepsItsValueAndTheRestGoOn) {
    const MainWindowLayout before;
    const MainWindowLayout after = followWindowSize(before, 1800, 1500);
    EXPECT_EQ(after.sourceWidth, before.sourceWidth);  // 1800 - 1680 - 300 < 0
    EXPECT_EQ(after.actionHeight, 480);
    EXPECT_EQ(after.meterHeight, before.meterHeight);  // 480 - 3720 - 100 < 0
    EXPECT_EQ(after.sourceHeight, 690);
    EXPECT_EQ(after.duplicatesTop, 960);
    EXPECT_EQ(after.duplicatesHeight, before.duplicatesHeight);  // 1500 - 960 - 900 < 0
    EXPECT_EQ(after.sourceListHeight, 190);
    // Derived from the width that was kept, not from the rejected -180: a later rule reads the
    // layout as it stands, so one refused value does not stop those that build on it.
    EXPECT_EQ(after.sourceListWidth, before.sourceWidth - 450);
}

class MainWindowLayoutTest : public WindowTest {
protected:
    // The parts of the window sit where the rules put them for its present outer size.
    void expectLaidOutForItsSize() {
        // The rules take the outer size, border included, in twips, so the frame geometry is
        // converted with the scale of the window's own screen. At 15 twips a pixel, 400 pixels are
        // the 6000 twips of the smallest case above.
        const TwipScale scale = TwipScale::forScreen(window().screen());
        const QSize outer = window().frameGeometry().size();
        // A fresh layout knows nothing of earlier sizes, so the comparison can be relied on only
        // at sizes where no rule turns negative and keeps an old value.
        const MainWindowLayout expected = followWindowSize(
            MainWindowLayout{}, scale.twipsX(outer.width()), scale.twipsY(outer.height()));
        using L = MainWindowLayout;
        // geometry() is relative to the parent widget, which lets both lists share kListLeft and
        // kListTop.
        const struct {
            const char* name;
            QRect geometry;
        } parts[] = {
            {object_name::kActionFrame,
             scale.pixels(L::kActionLeft, L::kActionTop, L::kActionWidth, expected.actionHeight)},
            {object_name::kMeter,
             scale.pixels(L::kMeterLeft, L::kMeterTop, L::kMeterWidth, expected.meterHeight)},
            {object_name::kSourceFrame, scale.pixels(L::kFramesLeft, L::kSourceTop,
                                                     expected.sourceWidth, expected.sourceHeight)},
            {object_name::kDuplicatesFrame,
             scale.pixels(L::kFramesLeft, expected.duplicatesTop, expected.duplicatesWidth,
                          expected.duplicatesHeight)},
            {object_name::kSourceList,
             scale.pixels(L::kListLeft, L::kListTop, expected.sourceListWidth,
                          expected.sourceListHeight)},
            {object_name::kResultsList,
             scale.pixels(L::kListLeft, L::kListTop, expected.resultListWidth,
                          expected.resultListHeight)},
        };
        for (const auto& part : parts) {
            EXPECT_EQ(child<QWidget>(part.name)->geometry(), part.geometry) << part.name;
        }
        // The rules in pixels: 300 twips to the right edge, 150 between the frames, the
        // Duplicates frame ending where the Action frame does.
        const QRect source = child<QWidget>(object_name::kSourceFrame)->geometry();
        const QRect duplicates = child<QWidget>(object_name::kDuplicatesFrame)->geometry();
        // One pixel of slack allows for rounding twips to whole pixels.
        EXPECT_NEAR(outer.width() - (source.x() + source.width()), scale.pixelsX(300), 1);
        EXPECT_NEAR(duplicates.y() - (source.y() + source.height()), scale.pixelsY(150), 1);
        // QRect::bottom() is y + height - 1, so the 1 is added back to compare the two lower
        // edges.
        EXPECT_EQ(duplicates.y() + duplicates.height(),
                  child<QWidget>(object_name::kActionFrame)->geometry().bottom() + 1);
    }
};

TEST_F(MainWindowLayoutTest, PartsFollowTheWindowAtSeveralSizes) {
    expectLaidOutForItsSize();
    for (const QSize size : {QSize(400, 400), QSize(500, 450), QSize(800, 600), QSize(1200, 900)}) {
        SCOPED_TRACE(size.width());
        window().resize(size);
        // The window system may apply a resize later, so the geometry is read only once the new
        // size has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window().size() == size; }));
        expectLaidOutForItsSize();
    }
}

TEST_F(MainWindowLayoutTest, CannotBecomeSmallerThan400By400) {
    for (const QSize size : {QSize(399, 500), QSize(500, 120), QSize(10, 10)}) {
        window().resize(size);
        QTest::qWait(10);
        SCOPED_TRACE(size.width());
        const QSize outer = window().frameGeometry().size();
        const QSize frame = outer - window().size();
        // The limit of 400 by 400 is on the outer size, so the frame is subtracted to get the
        // limit for the inner one. expandedTo takes the larger value in each direction: without a
        // frame, 399 x 500 becomes 400 x 500 and 500 x 120 becomes 500 x 400.
        EXPECT_EQ(window().size(), size.expandedTo(QSize(400, 400) - frame));
        EXPECT_GE(outer.width(), 400);
        EXPECT_GE(outer.height(), 400);
        expectLaidOutForItsSize();
    }
}

TEST_F(MainWindowLayoutTest, MinimisingRestoringAndMaximisingKeepTheRules) {
    window().resize(600, 500);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().size() == QSize(600, 500); }));
    window().showMinimized();
    QTest::qWait(20);
    window().showNormal();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().size() == QSize(600, 500); }));
    expectLaidOutForItsSize();

    window().showMaximized();
    // The maximised size depends on the screen, so the wait is only for the width to pass the
    // restored 600.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().size().width() > 600; }));
    expectLaidOutForItsSize();
    window().showNormal();
}

}  // namespace
}  // namespace lintwin::testing
