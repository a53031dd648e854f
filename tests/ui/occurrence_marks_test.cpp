// Where the repeats are: choosing an entry marks every line of its group in the source list
// and beside the source list's scroll bar.
#include "window_fixture.h"

#include "finder/scan_results.h"
#include "ui/marked_scroll_bar.h"
#include "ui/occurrence_marks.h"
#include "ui/stroke_pixel_rows.h"

#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstdint>
#include <ranges>
#include <vector>

namespace lintwin::testing {
namespace {

class OccurrenceMarksTest : public WindowTest {
protected:
    // Rows of the source list shown with a background of their own.
    std::vector<int> markedRows() const {
        const QAbstractItemModel* model = list(object_name::kSourceList)->model();
        std::vector<int> marked;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant background = model->index(row, 0).data(Qt::BackgroundRole);
            if (background.isValid()) {
                EXPECT_EQ(background.value<QBrush>(), OccurrenceMarks::rowTint());
                marked.push_back(row);
            }
        }
        return marked;
    }
};

// The first pixel row of each stroke painted on the bar, looked for down its groove's left.
std::vector<int> strokeRows(MarkedScrollBar& bar) {
    const QImage painted = bar.grab().toImage();
    const QColor stroke = OccurrenceMarks::scrollMarkColour();
    const int x = bar.markArea().left() + 1;
    std::vector<int> rows;
    bool inStroke = false;
    for (int y = 0; y < painted.height(); ++y) {
        const bool onStroke = painted.pixelColor(x, y) == stroke;
        if (onStroke && !inStroke) {
            rows.push_back(y);
        }
        inStroke = onStroke;
    }
    return rows;
}

// Group "a" at lines 1, 3, 6 (rows 0, 2, 5), group "b" at lines 2 and 5.
const std::string kTwoGroups = "a\nb\na\nc\nb\na\nd\n";

TEST_F(OccurrenceMarksTest, AnEntryMarksExactlyTheLinesOfItsGroupAndAnotherMovesThem) {
    openAndScan(writeFile("groups.txt", kTwoGroups));
    ASSERT_EQ(rows(object_name::kResultsList),
              QStringList({"[1]\ta", "[3]\ta", "[6]\ta", "[2]\tb", "[5]\tb"}));
    EXPECT_TRUE(markedRows().empty());

    clickRow(object_name::kResultsList, 1);
    EXPECT_EQ(markedRows(), (std::vector<int>{0, 2, 5}));
    // The clicked line is selected as well; the selection is drawn over the tint.
    EXPECT_EQ(list(object_name::kSourceList)->currentIndex().row(), 2);

    clickRow(object_name::kResultsList, 4);
    EXPECT_EQ(markedRows(), (std::vector<int>{1, 4}));
    clickRow(object_name::kResultsList, 0);
    EXPECT_EQ(markedRows(), (std::vector<int>{0, 2, 5}));
}

TEST_F(OccurrenceMarksTest, ANewOpenOrScanClearsTheMarks) {
    const std::string path = writeFile("groups.txt", kTwoGroups);
    openAndScan(path);
    clickRow(object_name::kResultsList, 0);
    ASSERT_EQ(markedRows().size(), 3U);

    openThroughDialog(path);
    EXPECT_TRUE(markedRows().empty());
    click(object_name::kScanButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(markedRows().empty());
    clickRow(object_name::kResultsList, 3);
    EXPECT_EQ(markedRows(), (std::vector<int>{1, 4}));
}

TEST_F(OccurrenceMarksTest, TheScrollBarShowsWhereTheMarkedLinesLie) {
    // A thousand different lines but for three equal ones, a tenth, half and nine tenths in.
    const std::vector<int> repeated{100, 500, 900};
    std::string bytes;
    for (int line = 0; line < 1000; ++line) {
        bytes += (line == 100 || line == 500 || line == 900)
                     ? std::string("same\n")
                     : "line " + std::to_string(line) + "\n";
    }
    const std::string path = writeFile("spread.txt", bytes);
    openAndScan(path);
    auto* bar = qobject_cast<MarkedScrollBar*>(list(object_name::kSourceList)->verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(runEventsUntil([bar] { return bar->isVisible(); }));
    clickRow(object_name::kResultsList, 1);

    const QRect area = bar->markArea();
    ASSERT_GT(area.height(), 50);
    const std::vector<int> strokes = strokeRows(*bar);
    ASSERT_EQ(strokes.size(), repeated.size());
    for (std::size_t i = 0; i < repeated.size(); ++i) {
        const double expected = area.top() + (repeated[i] + 0.5) / 1000.0 * area.height();
        EXPECT_NEAR(strokes[i], expected, 2.0) << "stroke " << i;
    }

    openThroughDialog(path);
    // The list lays the new lines out in a later pass of the event loop.
    ASSERT_TRUE(runEventsUntil([bar] { return bar->isVisible(); }));
    EXPECT_TRUE(strokeRows(*bar).empty());
}

TEST_F(OccurrenceMarksTest, MarksOfAGroupSpreadOverTheFileLeaveTheSliderInSight) {
    // Every third line the same: its marks fill the groove from top to bottom.
    std::string bytes;
    for (int line = 0; line < 3000; ++line) {
        bytes += line % 3 == 0 ? std::string("same\n") : "line " + std::to_string(line) + "\n";
    }
    openAndScan(writeFile("spread.txt", bytes));
    QListView* source = list(object_name::kSourceList);
    auto* bar = qobject_cast<MarkedScrollBar*>(source->verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(runEventsUntil([bar] { return bar->isVisible(); }));
    for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        const QImage unmarked = bar->grab().toImage();
        clickRow(object_name::kResultsList, 0);
        source->verticalScrollBar()->setValue(value);
        const QImage marked = bar->grab().toImage();
        ASSERT_EQ(strokeRows(*bar).size(), 1U) << "one stroke down the whole groove";

        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                          QStyle::SC_ScrollBarSlider, bar);
        ASSERT_GT(slider.height(), 4);
        const QRect strip = bar->markArea();
        EXPECT_LE(strip.width() * 3, slider.width()) << "a narrow strip";
        // Two thirds of the slider's width at least, whatever the strip.
        const QRect beside = slider.adjusted(0, 0, -slider.width() / 3, 0);
        int unchanged = 0;
        int pixels = 0;
        for (int y = beside.top(); y <= beside.bottom(); ++y) {
            for (int x = beside.left(); x <= beside.right(); ++x) {
                ++pixels;
                unchanged += marked.pixelColor(x, y) == unmarked.pixelColor(x, y);
            }
        }
        EXPECT_EQ(unchanged, pixels) << "the slider beside the strip is drawn as without marks";
        clickRow(object_name::kResultsList, 1);  // another group: none of these lines
        source->verticalScrollBar()->setValue(value);
    }
}

TEST(MarksOfAHugeGroup, AreReadWhereTheResultsHoldThemAndDrawnPerPixelRow) {
    // Three million lines in one group (every even line), then a group of two.
    constexpr std::size_t kGroupSize = 3'000'000;
    ScanResults results;
    results.entryLines.resize(kGroupSize + 2);
    for (std::size_t i = 0; i < kGroupSize; ++i) {
        results.entryLines[i] = 2 * i;
    }
    results.entryLines[kGroupSize] = 1;
    results.entryLines[kGroupSize + 1] = 3;
    results.groupStarts.assign({0, kGroupSize});

    OccurrenceMarks marks;
    QSignalSpy changed(&marks, &OccurrenceMarks::changed);
    marks.markGroupOf(results, 12345);
    // No copy of the group: its lines are the results' own.
    EXPECT_EQ(marks.lines().data(), results.entryLines.data());
    EXPECT_EQ(marks.lines().size(), kGroupSize);
    EXPECT_TRUE(marks.isMarked(0));
    EXPECT_TRUE(marks.isMarked(2 * (kGroupSize - 1)));
    EXPECT_FALSE(marks.isMarked(1));
    EXPECT_FALSE(marks.isMarked(2 * kGroupSize));
    marks.markGroupOf(results, kGroupSize + 1);
    EXPECT_EQ(marks.lines().data(), results.entryLines.data() + kGroupSize);
    marks.clear();
    EXPECT_TRUE(marks.lines().empty());
    const std::vector<std::pair<std::size_t, std::size_t>> expectedNotices{
        {0, 2 * (kGroupSize - 1)}, {0, 2 * (kGroupSize - 1)}, {1, 3}};
    ASSERT_EQ(changed.size(), static_cast<qsizetype>(expectedNotices.size()));
    for (qsizetype i = 0; i < changed.size(); ++i) {
        EXPECT_EQ(changed[i][0].value<std::size_t>(), expectedNotices[i].first) << i;
        EXPECT_EQ(changed[i][1].value<std::size_t>(), expectedNotices[i].second) << i;
    }

    // A file of 100,000,010 equal lines: the scroll bar's strokes read a few lines per pixel
    // row of the groove, not every line.
    constexpr std::uint64_t kLines = 100'000'010;
    constexpr int kTop = 17;
    constexpr int kHeight = 600;
    std::uint64_t reads = 0;
    const auto everyLine = std::views::iota(std::uint64_t{0}, kLines) |
                           std::views::transform([&reads](std::uint64_t line) {
                               ++reads;
                               return line;
                           });
    const std::vector<int> rows = strokePixelRows(everyLine, kLines, kTop, kHeight);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kHeight));
    EXPECT_EQ(rows.front(), kTop);
    EXPECT_EQ(rows.back(), kTop + kHeight - 1);
    EXPECT_LT(reads, std::uint64_t{kHeight} * 64);
}

TEST(MarkStrokes, SitWhereEachLineAloneWouldPutThem) {
    struct Case {
        std::vector<std::uint64_t> lines;
        std::uint64_t rowCount;
        int height;
    };
    const std::vector<Case> cases{
        {{100, 500, 900}, 1000, 380},             // each its own row
        {{0, 1, 2, 3, 997, 998, 999}, 1000, 50},  // neighbours share a row
        {{2, 5, 7}, 7, 300},                      // a line past the last row is left out
        {{0, 1, 2}, 3, 1},                        // a groove of one pixel
        {{4}, 10, 0},                             // no groove
        {{}, 10, 100},
    };
    for (const Case& c : cases) {
        std::vector<int> oneByOne;
        for (const std::uint64_t line : c.lines) {
            if (line >= c.rowCount || c.height <= 0) {
                continue;
            }
            const double place = (static_cast<double>(line) + 0.5) / c.rowCount;
            const int y = 3 + static_cast<int>(place * c.height);
            if (oneByOne.empty() || oneByOne.back() != y) {
                oneByOne.push_back(y);
            }
        }
        EXPECT_EQ(strokePixelRows(c.lines, c.rowCount, 3, c.height), oneByOne)
            << c.lines.size() << " lines of " << c.rowCount << " on " << c.height << " px";
    }
}

}  // namespace
}  // namespace lintwin::testing
