// The action buttons hold their picture and caption whole in any font, and keep the design
// wherever it is enough.
#include "window_fixture.h"

#include "ui/button_column.h"
#include "ui/twip_scale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressBar>

namespace lintwin::testing {
namespace {

// The designed buttons leave 7 pixels between them: 24 + 49 is 73 and the next one starts at 80.
// "Taller" keeps that gap, so the second top is 24 + 53 + 7 = 84. "Much wider" would start left of
// 0 if centred on the old middle (16 - 33 / 2), so it is held at the edge of 4 passed below.
TEST(ButtonColumn, KeepsTheDesignWhileItIsEnoughAndElseGrowsAndPushesDown) {
    const std::vector<QRect> designed{{16, 24, 57, 49}, {16, 80, 57, 49}, {16, 136, 57, 49}};
    struct Case {
        const char* name;
        QSize needed;
        std::vector<QRect> placed;
    };
    const Case cases[] = {
        {"fits", {50, 48}, designed},
        {"exactly", {57, 49}, designed},
        {"taller", {40, 53}, {{16, 24, 57, 53}, {16, 84, 57, 53}, {16, 144, 57, 53}}},
        // Wider about the centre, but never past the leftmost edge.
        {"wider", {69, 49}, {{10, 24, 69, 49}, {10, 80, 69, 49}, {10, 136, 69, 49}}},
        {"much wider", {90, 60}, {{4, 24, 90, 60}, {4, 91, 90, 60}, {4, 158, 90, 60}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeButtonColumn(designed, c.needed, 4), c.placed) << c.name;
    }
}

class PictureButtonTest : public WindowTest {
protected:
    // The font belongs to the whole application, so it is put back for the tests that run after
    // this one. m_font is read when the fixture is built, before a test body can change it.
    ~PictureButtonTest() override { QApplication::setFont(m_font); }
    QFont m_font = QApplication::font();
};

TEST_F(PictureButtonTest, ButtonsHoldPictureAndCaptionWholeFrom8To14Points) {
    const TwipScale scale = TwipScale::forScreen(window().screen());
    const char* const names[] = {object_name::kOpenButton, object_name::kScanButton,
                                 object_name::kAboutButton, object_name::kQuitButton};
    for (const int points : {8, 9, 10, 12, 14}) {
        SCOPED_TRACE(points);
        QFont font = m_font;
        font.setPointSize(points);
        QApplication::setFont(font);
        // A new window for each size, made after the font is set, so its buttons are laid out for
        // that font from the start.
        createWindow();
        window().showCentred();
        QRect above;
        bool designKept = true;
        for (std::size_t i = 0; i < std::size(names); ++i) {
            QAbstractButton* shown = button(names[i]);
            const QFontMetrics metrics(shown->font());
            ASSERT_EQ(shown->font().pointSize(), points);
            const QRect place = shown->geometry();
            EXPECT_GE(place.height(), 32 + metrics.height() + 2)
                << names[i] << " holds its caption";
            EXPECT_GE(place.width(), metrics.horizontalAdvance(shown->text()) + 8) << names[i];
            if (!above.isNull()) {
                // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 is the
                // first row below it. Being greater than that means at least one empty row between
                // two buttons.
                EXPECT_GT(place.top(), above.bottom() + 1) << names[i] << " leaves a gap";
            }
            EXPECT_TRUE(shown->parentWidget()->rect().contains(place)) << names[i];
            designKept = designKept &&
                         place == scale.pixels(240, 360 + 840 * static_cast<float>(i), 855, 735);
            above = place;
        }
        const QRect meter = child<QProgressBar>(object_name::kMeter)->geometry();
        EXPECT_GT(meter.top(), above.bottom()) << "the meter below the buttons";
        const QFontMetrics metrics(button(object_name::kOpenButton)->font());
        // Font metrics and screen scale differ between machines, so whether a size fits the design
        // is worked out here. Both outcomes are checked: a design that is enough must be kept, and
        // one that is not must have been left.
        if (32 + metrics.height() + 2 <= scale.pixelsY(735) &&
            metrics.horizontalAdvance(QStringLiteral("About")) + 12 <= scale.pixelsX(855)) {
            EXPECT_TRUE(designKept) << "the design is enough";
        } else {
            EXPECT_FALSE(designKept);
        }
    }
}

}  // namespace
}  // namespace lintwin::testing
