// The search behind the find field: it reads rows a slice at a time, and a new search or new
// rows end the one before it without a word from it.
#include "ui/list_search.h"
#include "ui/growing_list_model.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lintwin::testing {
namespace {

// "row N" for row N-1, but the rows in `named` read "needle N".
class Rows final : public GrowingListModel {
public:
    using GrowingListModel::GrowingListModel;
    std::vector<int> named;

protected:
    QVariant rowText(int row) const override {
        const bool needle = std::find(named.begin(), named.end(), row) != named.end();
        return (needle ? QStringLiteral("Needle ") : QStringLiteral("row ")) +
               QString::number(row + 1);
    }
};

class ListSearchTest : public ::testing::Test {
protected:
    ListSearchTest()
        : m_found(&m_search, &ListSearch::found), m_none(&m_search, &ListSearch::notFound) {}

    bool ended() {
        return QTest::qWaitFor([this] { return !m_search.isRunning(); }, 60000);
    }

    Rows m_rows;
    ListSearch m_search{m_rows};
    QSignalSpy m_found;
    QSignalSpy m_none;
};

TEST_F(ListSearchTest, FindsFromTheRowGivenRoundPastEitherEnd) {
    m_rows.growTo(100);
    m_rows.named = {10, 40, 90};
    const struct {
        const char* name;
        int from;
        ListSearch::Direction direction;
        int row;
        bool wrapped;
    } cases[] = {
        {"the row itself", 40, ListSearch::Direction::Forward, 40, false},
        {"ahead", 41, ListSearch::Direction::Forward, 90, false},
        {"past the end", 91, ListSearch::Direction::Forward, 10, true},
        {"from after the last row", 100, ListSearch::Direction::Forward, 10, false},
        {"back", 39, ListSearch::Direction::Backward, 10, false},
        {"back past the start", 9, ListSearch::Direction::Backward, 90, true},
        {"from before the first row", -1, ListSearch::Direction::Backward, 90, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        m_found.clear();
        m_search.start(QStringLiteral("NEEDLE"), entry.from, entry.direction);
        ASSERT_TRUE(ended());
        ASSERT_EQ(m_found.size(), 1);
        EXPECT_EQ(m_found.at(0).at(0).toInt(), entry.row);
        EXPECT_EQ(m_found.at(0).at(1).toBool(), entry.wrapped);
    }
    EXPECT_EQ(m_none.size(), 0);
    m_search.start(QStringLiteral("hay"), 0, ListSearch::Direction::Forward);
    ASSERT_TRUE(ended());
    EXPECT_EQ(m_none.size(), 1);
}

// Millions of rows are more than one slice reads, so the first search is still running when
// the second begins, as when a key follows another.
TEST_F(ListSearchTest, ANewSearchEndsTheOneBefore) {
    m_rows.growTo(5'000'000);
    m_rows.named = {4'999'990, 7};
    m_search.start(QStringLiteral("not there"), 0, ListSearch::Direction::Forward);
    ASSERT_TRUE(m_search.isRunning());
    m_search.start(QStringLiteral("needle 8"), 0, ListSearch::Direction::Forward);
    ASSERT_TRUE(ended());
    QTest::qWait(50);  // a slice of the first one would come now
    ASSERT_EQ(m_found.size(), 1);
    EXPECT_EQ(m_found.at(0).at(0).toInt(), 7);
    EXPECT_EQ(m_none.size(), 0);
}

TEST_F(ListSearchTest, NewRowsEndTheSearch) {
    m_rows.growTo(5'000'000);
    m_rows.named = {4'999'990};
    m_search.start(QStringLiteral("needle"), 0, ListSearch::Direction::Forward);
    ASSERT_TRUE(m_search.isRunning());
    m_rows.clear();
    EXPECT_FALSE(m_search.isRunning());
    QTest::qWait(50);
    EXPECT_EQ(m_found.size(), 0);
    EXPECT_EQ(m_none.size(), 0);
}

TEST_F(ListSearchTest, FindsInTheLastRowOfAListReadInManySlices) {
    m_rows.growTo(2'000'000);
    m_rows.named = {1'999'999};
    m_search.start(QStringLiteral("needle 2000000"), 0, ListSearch::Direction::Forward);
    ASSERT_TRUE(ended());
    ASSERT_EQ(m_found.size(), 1);
    EXPECT_EQ(m_found.at(0).at(0).toInt(), 1'999'999);
}

}  // namespace
}  // namespace lintwin::testing
