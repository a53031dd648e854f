// The two lists' models, checked by Qt's model tester while the commands fill and empty them.
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <vector>

namespace lintwin::testing {
namespace {

using ListModelsTest = WindowTest;

// Drives the window through opening and scanning files, then reads the source and results lists
// through their item models: row counts, the roles they answer and the background given to groups.
// The tests go from plain data to painted output, the later two also grabbing a viewport and
// comparing its pixels with what the model says. The contrast function and the scoped style sheet
// serve the last test, which repeats its checks in a fresh window for several colour schemes.
TEST_F(ListModelsTest, StayConsistentThroughLoadScanAndReload) {
    createWindow(slowPacing());
    QAbstractItemModel* source = list(object_name::kSourceList)->model();
    QAbstractItemModel* results = list(object_name::kResultsList)->model();
    // Fatal mode ends the program at the first broken model rule, such as a row count that changes
    // without its insert or remove signals. The testers listen to the models' signals, so they are
    // set up before the first file is opened.
    QAbstractItemModelTester sourceTester(source,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester resultTester(results,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Counts signals, not rows: one rowsInserted may cover a whole range, so a count above one
    // means the lines came in several batches.
    int insertions = 0;
    QObject::connect(source, &QAbstractItemModel::rowsInserted, [&insertions] { ++insertions; });

    openAndScan(writeLargeFile(400'000));
    EXPECT_EQ(source->rowCount(), 400'000);
    EXPECT_GT(insertions, 1) << "the lines should show while they load";
    EXPECT_EQ(results->rowCount(), 40'001);
    // The second file has to empty both models of the first one's rows while the testers watch.
    // Its two equal lines make one group, hence two rows in either list.
    openAndScan(writeFile("small.txt", "a\na\n"));
    EXPECT_EQ(source->rowCount(), 2);
    EXPECT_EQ(results->rowCount(), 2);
}

TEST_F(ListModelsTest, AnswerOnlyTheDisplayTextOfRowsThatExist) {
    // Two equal lines give results rows 0 and 1, so row 2 is the first that does not exist. The
    // tab inside the text must survive beside the one that follows the number.
    openAndScan(writeFile("tab.txt", "a\tb\na\tb\n"));
    const QAbstractItemModel* results = list(object_name::kResultsList)->model();
    EXPECT_EQ(results->index(0, 0).data(Qt::DisplayRole), QVariant(QStringLiteral("[1]\ta\tb")));
    EXPECT_FALSE(results->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(results->index(2, 0).isValid());
    // Asks the model itself, since data() called on an invalid index returns an empty variant
    // without reaching the model.
    EXPECT_FALSE(results->data(results->index(2, 0)).isValid());
    // The model is flat: a valid parent has no children, or views and the tester would take the
    // row for a tree node.
    EXPECT_EQ(results->rowCount(results->index(0, 0)), 0);
}

TEST_F(ListModelsTest, EverySecondGroupOfResultsIsShadedAndTheTextsStayAsTheyWere) {
    // Groups a (1, 3, 9), b (2, 5), c (6, 7, 8); e and the empty lines repeat nothing listed.
    openAndScan(writeFile("groups.txt", "a\nb\na\ne\nb\nc\nc\nc\na\n\n\n"));
    const QAbstractItemModel* results = list(object_name::kResultsList)->model();
    // Groups stand in the order of their first lines (1, 2, 6), and the lines rise within a group.
    const QStringList texts = {"[1]\ta", "[3]\ta", "[9]\ta", "[2]\tb",
                               "[5]\tb", "[6]\tc", "[7]\tc", "[8]\tc"};
    // Groups count from 0, so of a, b and c only b, number 1, is shaded.
    const std::vector<bool> shaded = {false, false, false, true, true, false, false, false};
    ASSERT_EQ(rows(object_name::kResultsList), texts);
    for (int row = 0; row < results->rowCount(); ++row) {
        const QVariant background = results->index(row, 0).data(Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), shaded[static_cast<std::size_t>(row)]) << row;
        if (background.isValid()) {
            const QColor colour = background.value<QBrush>().color();
            // A shade equal to Base would not be seen, and one equal to Highlight would look like
            // a selection.
            EXPECT_NE(colour, list(object_name::kResultsList)->palette().color(QPalette::Base))
                << row;
            EXPECT_NE(colour, list(object_name::kResultsList)->palette().color(QPalette::Highlight))
                << row;
        }
    }
    EXPECT_FALSE(
        list(object_name::kSourceList)->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
}

TEST_F(ListModelsTest, ShadingFollowsTheGroupsOfManyResultsAndShowsOnScreen) {
    // Line k % 500 + 1 of a 2000-line file repeats four times: 500 groups of four.
    std::string bytes;
    for (int line = 0; line < 2000; ++line) {
        bytes += "line " + std::to_string(line % 500) + "\n";
    }
    openAndScan(writeFile("many.txt", bytes));
    const QAbstractItemModel* results = list(object_name::kResultsList)->model();
    ASSERT_EQ(results->rowCount(), 2000);
    for (int row = 0; row < results->rowCount(); ++row) {
        // Integer division gives the group: rows 4 to 7 yield 1 and are shaded, row 8 yields 2 and
        // is plain again.
        const bool odd = (row / 4) % 2 == 1;
        ASSERT_EQ(results->index(row, 0).data(Qt::BackgroundRole).isValid(), odd) << row;
    }

    // The view paints the shade: the far end of a row holds no text, only background.
    window().resize(800, 900);  // room for the first three groups
    QListView* view = list(object_name::kResultsList);
    // A selected row is painted in the highlight colour, which would hide the shade being sampled.
    view->clearSelection();
    // Row 8 is the lowest one sampled; outside the viewport its pixel would not be in the picture.
    ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(results->index(8, 0))));
    const QImage picture = view->viewport()->grab().toImage();
    // Samples two pixels in from the row's right end at half its height. View coordinates serve as
    // image coordinates, which agree at a device pixel ratio of 1.
    const auto background = [&](int row) {
        const QRect place = view->visualRect(results->index(row, 0));
        return picture.pixelColor(place.right() - 2, place.center().y());
    };
    EXPECT_EQ(background(0), background(3));
    EXPECT_NE(background(3), background(4));
    EXPECT_EQ(background(4), background(7));
    EXPECT_NE(background(7), background(8));
}

// Contrast of two colours as WCAG measures it, from 1 to 21.
double contrast(const QColor& first, const QColor& second) {
    // The three weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    // Taking the larger over the smaller makes the order of the arguments irrelevant, and 0.05
    // keeps black from dividing by zero: black and white give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The application's style sheet for as long as this lives.
class AppStyleSheet {
public:
    // The old sheet is read in the initialiser, before the body replaces it.
    explicit AppStyleSheet(const QString& sheet) : m_before(qApp->styleSheet()) {
        qApp->setStyleSheet(sheet);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests get the old sheet back.
    ~AppStyleSheet() { qApp->setStyleSheet(m_before); }
    // A copy would put the old sheet back a second time, perhaps while another is meant to apply.
    AppStyleSheet(const AppStyleSheet&) = delete;
    AppStyleSheet& operator=(const AppStyleSheet&) = delete;

private:
    QString m_before;
};

TEST_F(ListModelsTest, ShadingAndTintAreMadeFromTheListsOwnColoursAndStayReadable) {
    struct Sheet {
        const char* name;
        const char* sheet;
    };
    // White on #707070 has a contrast of about 4.95, so a shade there has little room before it
    // drops under 4.5.
    const Sheet sheets[] = {
        {"none", ""},
        {"dark", "QListView { background: #202020; color: #e0e0e0; }"},
        {"light text on mid grey", "QListView { background: #707070; color: #ffffff; }"},
        {"black on white", "QListView { background: #ffffff; color: #000000; }"},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Applied before the window is made, so its lists start out with these colours; the end of
        // the loop turn takes it off again.
        const AppStyleSheet applied{QString::fromLatin1(sheet.sheet)};
        createWindow();
        window().resize(800, 900);
        window().show();
        // Groups a (rows 0-2) and b (rows 3-4); b is shaded.
        openAndScan(writeFile("groups.txt", "a\nb\na\nc\nb\na\n"));
        clickRow(object_name::kResultsList, 0);  // marks the lines of a in the source
        for (const char* name : {object_name::kResultsList, object_name::kSourceList}) {
            SCOPED_TRACE(name);
            QListView* view = list(name);
            // Neither a selection nor a current row may colour the sampled pixels. The tint in the
            // source has to outlast this, as the checks below still expect it.
            view->clearSelection();
            view->setCurrentIndex({});
            const QColor base = view->palette().color(QPalette::Base);
            const QColor text = view->palette().color(QPalette::Text);
            if (std::string_view(sheet.name) == "dark") {
                EXPECT_EQ(base, QColor(0x20, 0x20, 0x20)) << "the sheet reaches the palette";
            }
            // In the results row 3 is the first of b, and row 0 belongs to a. In the source row 0
            // is an "a", tinted by the click, and row 1 is a "b" left plain.
            const int coloured = name == std::string_view(object_name::kResultsList) ? 3 : 0;
            const int plain = name == std::string_view(object_name::kResultsList) ? 0 : 1;
            const QVariant background = view->model()->index(coloured, 0).data(Qt::BackgroundRole);
            ASSERT_TRUE(background.isValid());
            const QColor shade = background.value<QBrush>().color();
            // The shade must reach 4.5 only where the plain row does. If base and text had a
            // contrast of 3, the shade would have to keep at least 3.
            EXPECT_GE(contrast(shade, text), std::min(4.5, contrast(base, text)))
                << shade.name().toStdString() << " under " << text.name().toStdString();
            EXPECT_NE(shade, base) << "the rows still stand out";

            const QImage picture = view->viewport()->grab().toImage();
            const auto far = [&](int row) {
                const QRect place = view->visualRect(view->model()->index(row, 0));
                return picture.pixelColor(place.right() - 2, place.center().y());
            };
            // The painted pixel must be exactly the model's colour, so nothing is blended over it
            // on the way to the screen.
            EXPECT_EQ(far(coloured), shade);
            EXPECT_EQ(far(plain), base);
        }
    }
}

}  // namespace
}  // namespace lintwin::testing
