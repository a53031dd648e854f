// The two lists' models, checked by Qt's model tester while the commands fill and empty them.
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QImage>
#include <QTest>

#include <vector>

namespace lintwin::testing {
namespace {

using ListModelsTest = WindowTest;

TEST_F(ListModelsTest, StayConsistentThroughLoadScanAndReload) {
    createWindow(slowPacing());
    QAbstractItemModel* source = list(object_name::kSourceList)->model();
    QAbstractItemModel* results = list(object_name::kResultsList)->model();
    QAbstractItemModelTester sourceTester(source,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester resultTester(results,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    int insertions = 0;
    QObject::connect(source, &QAbstractItemModel::rowsInserted, [&insertions] { ++insertions; });

    openAndScan(writeLargeFile(400'000));
    EXPECT_EQ(source->rowCount(), 400'000);
    EXPECT_GT(insertions, 1) << "the lines should show while they load";
    EXPECT_EQ(results->rowCount(), 40'001);
    openAndScan(writeFile("small.txt", "a\na\n"));
    EXPECT_EQ(source->rowCount(), 2);
    EXPECT_EQ(results->rowCount(), 2);
}

TEST_F(ListModelsTest, AnswerOnlyTheDisplayTextOfRowsThatExist) {
    openAndScan(writeFile("tab.txt", "a\tb\na\tb\n"));
    const QAbstractItemModel* results = list(object_name::kResultsList)->model();
    EXPECT_EQ(results->index(0, 0).data(Qt::DisplayRole), QVariant(QStringLiteral("[1]\ta\tb")));
    EXPECT_FALSE(results->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(results->index(2, 0).isValid());
    EXPECT_FALSE(results->data(results->index(2, 0)).isValid());
    EXPECT_EQ(results->rowCount(results->index(0, 0)), 0);
}

TEST_F(ListModelsTest, EverySecondGroupOfResultsIsShadedAndTheTextsStayAsTheyWere) {
    // Groups a (1, 3, 9), b (2, 5), c (6, 7, 8); e and the empty lines repeat nothing listed.
    openAndScan(writeFile("groups.txt", "a\nb\na\ne\nb\nc\nc\nc\na\n\n\n"));
    const QAbstractItemModel* results = list(object_name::kResultsList)->model();
    const QStringList texts = {"[1]\ta", "[3]\ta", "[9]\ta", "[2]\tb",
                               "[5]\tb", "[6]\tc", "[7]\tc", "[8]\tc"};
    const std::vector<bool> shaded = {false, false, false, true, true, false, false, false};
    ASSERT_EQ(rows(object_name::kResultsList), texts);
    for (int row = 0; row < results->rowCount(); ++row) {
        const QVariant background = results->index(row, 0).data(Qt::BackgroundRole);
        EXPECT_EQ(background.isValid(), shaded[static_cast<std::size_t>(row)]) << row;
        if (background.isValid()) {
            const QColor colour = background.value<QBrush>().color();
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
        const bool odd = (row / 4) % 2 == 1;
        ASSERT_EQ(results->index(row, 0).data(Qt::BackgroundRole).isValid(), odd) << row;
    }

    // The view paints the shade: the far end of a row holds no text, only background.
    window().resize(800, 900);  // room for the first three groups
    QListView* view = list(object_name::kResultsList);
    view->clearSelection();
    ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(results->index(8, 0))));
    const QImage picture = view->viewport()->grab().toImage();
    const auto background = [&](int row) {
        const QRect place = view->visualRect(results->index(row, 0));
        return picture.pixelColor(place.right() - 2, place.center().y());
    };
    EXPECT_EQ(background(0), background(3));
    EXPECT_NE(background(3), background(4));
    EXPECT_EQ(background(4), background(7));
    EXPECT_NE(background(7), background(8));
}

}  // namespace
}  // namespace lintwin::testing
