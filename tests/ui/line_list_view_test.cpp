// The lists' view: rows of one height, scrolled by rows, so that lists of any length the
// model can count are shown and reached alike, with no memory kept per row.
#include "ui/line_list_view.h"
#include "ui/growing_list_model.h"
#include "ui/line_number_gutter.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace lintwin::testing {
namespace {

// Rows that read their own number, 1 first, after a prefix that can change.
class NumberedRows final : public GrowingListModel {
public:
    using GrowingListModel::GrowingListModel;

    // Counts each request for an index, so that a test can tell how many rows an operation
    // touched. The counter is mutable because this method is const.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
        ++indexesMade;
        return GrowingListModel::index(row, column, parent);
    }

    // Setting this tells the view nothing; refreshAll() has to follow before the new text can be
    // expected on screen.
    QString prefix;
    mutable std::size_t indexesMade = 0;

protected:
    // The 1LL widens the sum before adding, so no int row can overflow it: row 2147483646 reads
    // 2147483647.
    QVariant rowText(int row) const override { return prefix + QString::number(row + 1LL); }
};

// The name also ends up in the test's own name, where GoogleTest takes only letters, digits and
// underscores.
struct HugeList {
    const char* name;
    std::size_t rows;
};

// GoogleTest finds this through the parameter's namespace and prints the name in failures instead
// of the raw bytes.
void PrintTo(const HugeList& list, std::ostream* out) {
    *out << list.name;
}

class LineListViewTest : public ::testing::TestWithParam<HugeList> {
protected:
    // The window must be exposed before a test starts, because the tests measure row rectangles
    // and grab pictures of a laid-out viewport. At 200 pixels high it shows only a tiny part of
    // either list.
    void SetUp() override {
        m_model.growTo(GetParam().rows);
        m_view.setModel(&m_model);
        m_view.resize(300, 200);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    QModelIndex lastRow() const { return m_model.index(m_model.rowCount() - 1); }
    // The whole row has to fit: one cut off at the viewport's edge does not count as in view.
    bool inView(const QModelIndex& index) const {
        return m_view.viewport()->rect().contains(m_view.visualRect(index));
    }
    // True when something besides the background is drawn where `index` is shown.
    bool drawn(const QModelIndex& index) {
        const QImage picture = m_view.viewport()->grab().toImage();
        const QRect place = m_view.visualRect(index);
        // The background is sampled from the row itself, near its right end, so a row with a
        // highlight is compared with its own colour. This relies on the text being too short to
        // reach that far.
        const QColor background = picture.pixelColor(place.right() - 1, place.top());
        for (int x = place.left(); x < place.right(); ++x) {
            for (int y = place.top(); y < place.bottom(); ++y) {
                if (picture.pixelColor(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }

    // Declared before the view so that it is destroyed after it; the view never outlives the model
    // it shows.
    NumberedRows m_model;
    LineListView m_view;
};

TEST_P(LineListViewTest, EveryRowIsReachedByTheScrollBarTheKeysAndAClick) {
    // Makes sure the model took all the rows, since the checks below build on its last row.
    ASSERT_EQ(static_cast<std::size_t>(m_model.rowCount()), GetParam().rows);
    const QModelIndex last = lastRow();

    QScrollBar* bar = m_view.verticalScrollBar();
    // The bar's range has to end with the last row fully shown. Were it counted in pixels,
    // 2147483647 rows of even two pixels would not fit in an int.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(inView(last));
    EXPECT_EQ(m_view.indexAt(m_view.visualRect(last).center()), last);
    EXPECT_TRUE(drawn(last));
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, m_view.visualRect(last).center());
    EXPECT_EQ(m_view.selectionModel()->selectedRows(), QModelIndexList{last});

    QTest::keyClick(&m_view, Qt::Key_Home);
    EXPECT_EQ(m_view.currentIndex().row(), 0);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&m_view, Qt::Key_PageDown);
    const int page = m_view.currentIndex().row();
    // A page must move by more than the single row that Down would.
    EXPECT_GT(page, 1);
    EXPECT_TRUE(inView(m_view.currentIndex()));
    QTest::keyClick(&m_view, Qt::Key_End);
    EXPECT_EQ(m_view.currentIndex(), last);
    EXPECT_TRUE(inView(last));
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(m_view.currentIndex(), last) << "no row after the last";

    const QModelIndex middle = m_model.index(m_model.rowCount() / 2);
    m_view.scrollTo(middle, QAbstractItemView::PositionAtCenter);
    EXPECT_TRUE(inView(middle));
    // Scrolling goes by whole rows, so the middle row can miss the exact centre; up to one row
    // height is allowed.
    EXPECT_LE(std::abs(m_view.visualRect(middle).center().y() - m_view.viewport()->height() / 2),
              m_view.rowHeight());
    // The last row now lies at least 50 million rows below. If its position overflowed an int, it
    // could wrap round to a rectangle inside the viewport.
    EXPECT_FALSE(m_view.visualRect(last).intersects(m_view.viewport()->rect()));
}

TEST_P(LineListViewTest, ANewRowAfterTheEndCanBeScrolledTo) {
    // Adding a row to a list shown at its end lets the scroll bar go one row further.
    QScrollBar* bar = m_view.verticalScrollBar();
    bar->setValue(bar->maximum());
    const int before = bar->maximum();
    // A full list cannot grow: asking for one row more must leave the scroll range alone, and
    // there is no new row to scroll to.
    if (GetParam().rows == static_cast<std::size_t>(GrowingListModel::kMaxRows)) {
        m_model.growTo(GetParam().rows + 1);
        EXPECT_EQ(bar->maximum(), before) << "the list holds no more rows";
        return;
    }
    m_model.growTo(GetParam().rows + 1);
    // One more row is exactly one more step of the bar, whatever the row height.
    EXPECT_EQ(bar->maximum(), before + 1);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(inView(lastRow()));
}

TEST_P(LineListViewTest, AChangeOfEveryRowRedrawsTheRowsShownAndLooksAtNoOthers) {
    const QImage before = m_view.viewport()->grab().toImage();
    m_model.prefix = QStringLiteral("changed ");
    // Reset just before the refresh, so that indexes made while setting up and showing the view
    // are not counted.
    m_model.indexesMade = 0;
    m_model.refreshAll();
    // Checked before events are processed, so it covers the refresh call itself and not later
    // painting. The bound is loose, but a walk over all rows would pass it a hundred thousand
    // times over.
    EXPECT_LT(m_model.indexesMade, 1000U);
    QCoreApplication::processEvents();
    EXPECT_NE(m_view.viewport()->grab().toImage(), before);
}

TEST_P(LineListViewTest, LineNumbersSitBesideTheRowsInAStripAsWideAsTheLastNumber) {
    // Taken before the strip appears, as the later checks compare the viewport's shift and loss of
    // width with these.
    const int rowsLeft = m_view.viewport()->geometry().left();
    const int rowsWidth = m_view.viewport()->width();
    m_view.showLineNumbers();
    auto* gutter = m_view.findChild<LineNumberGutter*>();
    ASSERT_NE(gutter, nullptr);
    const int width = gutter->widthFor(m_model.rowCount());
    // The list's last number has nine or ten digits, so the strip must be wider than one for a
    // single digit.
    EXPECT_GT(width, gutter->widthFor(9));
    EXPECT_EQ(gutter->width(), width);
    EXPECT_EQ(m_view.viewport()->geometry().left(), rowsLeft + width);
    EXPECT_EQ(m_view.viewport()->width(), rowsWidth - width);
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge
    // where the rows must begin, with no gap or overlap.
    EXPECT_EQ(gutter->geometry().right() + 1, m_view.viewport()->geometry().left());

    // The last rows' numbers are drawn, and the rows are still reached where they are shown.
    QScrollBar* bar = m_view.verticalScrollBar();
    bar->setValue(bar->maximum());
    const QModelIndex last = lastRow();
    // Measured in the viewport but used as heights in the strip's picture, which works only while
    // both start at the same height.
    const QRect band = m_view.visualRect(last);
    const QImage strip = gutter->grab().toImage();
    // The strip's leftmost column is taken as blank; any pixel in the band that differs from it
    // counts as part of a number.
    const QColor background = strip.pixelColor(0, band.top());
    bool numbered = false;
    for (int x = 0; x < strip.width() && !numbered; ++x) {
        for (int y = band.top(); y <= band.bottom() && !numbered; ++y) {
            numbered = strip.pixelColor(x, y) != background;
        }
    }
    EXPECT_TRUE(numbered);
    EXPECT_EQ(m_view.indexAt(band.center()), last);
    EXPECT_EQ(m_model.index(last.row()).data().toString(), QString::number(m_model.rowCount()))
        << "the rows' text is as it was";
}

// Each test above runs once per list: one with room to grow, and one as long as an int can count.
INSTANTIATE_TEST_SUITE_P(
    Rows, LineListViewTest,
    ::testing::Values(HugeList{"AHundredMillionAndTen", 100'000'010},
                      HugeList{"AsManyAsAModelCounts",
                               static_cast<std::size_t>(std::numeric_limits<int>::max())}),
    [](const ::testing::TestParamInfo<HugeList>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lintwin::testing
