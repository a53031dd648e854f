// The two lists' models, checked by Qt's model tester while the commands fill and empty them.
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace lintwin::testing {
namespace {

using ListModelsTest = WindowTest;

TEST_F(ListModelsTest, StayConsistentThroughLoadScanAndReload) {
    createWindow(slowPacing());
    QAbstractItemModel* source = list("lstShow")->model();
    QAbstractItemModel* results = list("List2")->model();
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
    const QAbstractItemModel* results = list("List2")->model();
    EXPECT_EQ(results->index(0, 0).data(Qt::DisplayRole), QVariant(QStringLiteral("[1]\ta\tb")));
    EXPECT_FALSE(results->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(results->index(2, 0).isValid());
    EXPECT_FALSE(results->data(results->index(2, 0)).isValid());
    EXPECT_EQ(results->rowCount(results->index(0, 0)), 0);
}

}  // namespace
}  // namespace lintwin::testing
