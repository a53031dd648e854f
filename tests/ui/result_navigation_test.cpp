// From a result to its source line, the popup on the results, and copying the source line.
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

namespace lintwin::testing {
namespace {

class ResultNavigationTest : public WindowTest {
protected:
    // 1100 lines "line N"; lines 12 and 1045 read "foo bar", lines 3 and 7 "gr\u00FC\u00DFe".
    void SetUp() override {
        std::string bytes;
        for (int number = 1; number <= 1100; ++number) {
            if (number == 12 || number == 1045) {
                bytes += "foo bar";
            } else if (number == 3 || number == 7) {
                // Split in two because a hex escape takes in every hex digit that follows: "\x9Fe"
                // would be read as one escape, too large for a char.
                bytes +=
                    "gr\xC3\xBC\xC3\x9F"
                    "e";
            } else {
                // The number makes each of these lines unique, so only the two pairs above turn up
                // as results.
                bytes += "line " + std::to_string(number);
            }
            // Windows line ends: the rows expected below must come out without a carriage return.
            bytes += "\r\n";
        }
        openAndScan(writeFile("lines.txt", bytes));
        // A fatal failure here keeps the test body from running, so no test clicks on rows that
        // are not as it expects.
        ASSERT_EQ(rows(object_name::kResultsList),
                  QStringList({"[3]\tgr\u00FC\u00DFe", "[7]\tgr\u00FC\u00DFe", "[12]\tfoo bar",
                               "[1045]\tfoo bar"}));
        // The clipboard outlives a single test. A known text lets a test tell "nothing was copied"
        // from a copy left by an earlier one.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // Gives nullopt for no selection and also for several selected rows, so comparing with a
    // number also checks that exactly one row is selected.
    std::optional<int> selectedRow(const char* listName) const {
        const QModelIndexList selected = list(listName)->selectionModel()->selectedRows();
        if (selected.size() != 1) {
            return std::nullopt;
        }
        return selected.first().row();
    }

    // How far row `row` of the source list sits from the middle of the list, in rows.
    double rowsFromMiddle(int row) const {
        // visualRect is in viewport coordinates, so it can be compared with half the viewport's
        // height. With rows 20 pixels high and a viewport of 400, a row centred at y 210 is 0.5
        // rows off.
        QListView* view = list(object_name::kSourceList);
        const QRect shown = view->visualRect(view->model()->index(row, 0));
        return std::abs(shown.center().y() - view->viewport()->height() / 2) /
               static_cast<double>(shown.height());
    }

    // A right click on the results list where it shows no entry.
    void rightClickBelowTheEntries() {
        window().resize(800, 900);  // room below the four entries
        QListView* results = list(object_name::kResultsList);
        // Row 3 is the last entry, so a point 10 pixels under its lower left corner falls on the
        // empty part of the list.
        const QPoint where =
            results->visualRect(results->model()->index(3, 0)).bottomLeft() + QPoint(2, 10);
        // Both must hold for the click to mean anything: the point has to be visible in the list
        // and yet belong to no entry.
        ASSERT_TRUE(results->viewport()->rect().contains(where));
        ASSERT_FALSE(results->indexAt(where).isValid());
        QTest::mouseClick(results->viewport(), Qt::RightButton, {}, where);
    }

    QMenu* popup() const { return child<QMenu>(object_name::kResultsMenu); }
    QAction* copyEntry() const { return child<QAction>(object_name::kCopyEntry); }
    QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
};

TEST_F(ResultNavigationTest, ClickingAnEntrySelectsItsLineAndScrollsItToTheMiddle) {
    // The order makes the source list travel: down to row 1044, then all the way back up to row 2.
    const struct {
        int entry;
        int sourceRow;
    } cases[] = {{2, 11}, {3, 1044}, {0, 2}, {2, 11}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.entry);
        clickRow(object_name::kResultsList, entry.entry);
        EXPECT_EQ(selectedRow(object_name::kResultsList), entry.entry);
        EXPECT_EQ(selectedRow(object_name::kSourceList), entry.sourceRow);
        // A list cannot scroll above its first row, so rows near the top cannot reach the middle
        // and need only be fully visible. Row 1044 has 55 rows after it.
        if (entry.sourceRow > 20) {
            EXPECT_LE(rowsFromMiddle(entry.sourceRow), 1.0);
        } else {
            EXPECT_TRUE(list(object_name::kSourceList)
                            ->viewport()
                            ->rect()
                            .contains(list(object_name::kSourceList)
                                          ->visualRect(list(object_name::kSourceList)
                                                           ->model()
                                                           ->index(entry.sourceRow, 0))));
        }
    }
}

// Right after the scan of a long file, an entry brings its line into view at once, however
// far down it lies.
TEST_F(WindowTest, AnEntryShowsItsLineAtOnceEvenAtTheEndOfALongFile) {
    constexpr int kLines = 2'000'000;
    std::string bytes;
    for (int number = 1; number <= kLines; ++number) {
        bytes += number == 2 || number == kLines ? std::string("same") : std::to_string(number);
        bytes += '\n';
    }
    openAndScan(writeFile("long.txt", bytes));
    ASSERT_EQ(rows(object_name::kResultsList), QStringList({"[2]\tsame", "[2000000]\tsame"}));
    QListView* source = list(object_name::kSourceList);
    const QModelIndex target = source->model()->index(kLines - 1, 0);

    // Nothing waits between this click and the checks, so the line has to be in view by the time
    // the click returns.
    clickRow(object_name::kResultsList, 1);
    EXPECT_EQ(source->selectionModel()->selectedRows(), QModelIndexList{target});
    EXPECT_TRUE(source->viewport()->rect().contains(source->visualRect(target)));
    // Maps the row to a place and back again, so both directions must agree even at row 1,999,999.
    EXPECT_EQ(source->indexAt(source->visualRect(target).center()), target);
}

// Down goes from entry 2 to entry 3 without a click, so the source has to follow the selection
// too, not just the mouse.
TEST_F(ResultNavigationTest, MovingThroughTheEntriesWithTheKeysFollowsInTheSource) {
    clickRow(object_name::kResultsList, 2);
    QTest::keyClick(list(object_name::kResultsList), Qt::Key_Down);
    EXPECT_EQ(selectedRow(object_name::kSourceList), 1044);
}

TEST_F(ResultNavigationTest, ClickingTheSameEntryAgainSelectsItsLineAgain) {
    clickRow(object_name::kResultsList, 3);
    clickRow(object_name::kSourceList, 1040);
    clickRow(object_name::kResultsList, 3);
    EXPECT_EQ(selectedRow(object_name::kSourceList), 1044);
}

TEST_F(ResultNavigationTest, AClickThatLeavesNoEntrySelectedChangesNothing) {
    clickRow(object_name::kResultsList, 2);
    clickRow(object_name::kSourceList, 5);
    clickRow(object_name::kResultsList, 2, Qt::LeftButton, Qt::ControlModifier);  // deselects
    ASSERT_EQ(selectedRow(object_name::kResultsList), std::nullopt);
    EXPECT_EQ(selectedRow(object_name::kSourceList), 5);
}

// The popup copies the line of the entry under the pointer, whatever was selected before.
TEST_F(ResultNavigationTest, RightClickSelectsTheEntryAndItsLineThenPopsUp) {
    // In each case the line selected before reads differently from the one to be copied, so a copy
    // of the old selection would show up as a wrong text.
    const struct {
        const char* name;
        int entryBefore;
        int sourceRowBefore;
        int entry;
        int sourceRow;
        const char* copied;
    } cases[] = {
        {"another entry", 2, 11, 0, 2, "gr\u00FC\u00DFe"},
        {"another group", 0, 2, 3, 1044, "foo bar"},
        {"the selected entry, another line", 2, 6, 2, 11, "foo bar"},
    };
    QListView* results = list(object_name::kResultsList);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        clickRow(object_name::kResultsList, entry.entryBefore);
        clickRow(object_name::kSourceList, entry.sourceRowBefore);
        const QPoint where = results->visualRect(results->model()->index(entry.entry, 0)).center();
        QTest::mouseClick(results->viewport(), Qt::RightButton, {}, where);
        ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->isVisible(); }));
        // The popup's position is in screen coordinates, so the clicked point is mapped there
        // before the two are compared.
        EXPECT_LE((popup()->pos() - results->viewport()->mapToGlobal(where)).manhattanLength(), 2);
        EXPECT_EQ(selectedRow(object_name::kResultsList), entry.entry);
        EXPECT_EQ(selectedRow(object_name::kSourceList), entry.sourceRow);
        EXPECT_TRUE(copyEntry()->isEnabled());

        copyEntry()->trigger();
        // Triggering the action directly does not close the popup. Left open, it would satisfy the
        // wait of the next case before its own right click had any effect.
        popup()->hide();
        EXPECT_EQ(clipboardText(), QString::fromUtf8(entry.copied)) << "the line, not the entry";
    }
}

TEST_F(ResultNavigationTest, OtherButtonsShowNoMenu) {
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        clickRow(object_name::kResultsList, 1, button);
        // There is no event to wait for when nothing should appear, so the event loop gets a short
        // time in which a popup could show.
        QTest::qWait(20);
        EXPECT_FALSE(popup()->isVisible()) << button;
    }
}

TEST_F(ResultNavigationTest, CopyTakesTheLineSelectedInTheSourceItself) {
    clickRow(object_name::kResultsList, 3);
    // Moved to with the keys: a click on the repeated line would select its own entry.
    clickRow(object_name::kSourceList, 5);
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Down);
    ASSERT_EQ(selectedRow(object_name::kSourceList), 6);
    rightClickBelowTheEntries();
    EXPECT_EQ(selectedRow(object_name::kResultsList), 3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->isVisible(); }));
    copyEntry()->trigger();
    popup()->hide();
    EXPECT_EQ(clipboardText(), QStringLiteral("gr\u00FC\u00DFe"));
}

TEST_F(ResultNavigationTest, WithNoSourceLineSelectedCopyIsDisabledAndTheClipboardKept) {
    // No entry has been clicked since SetUp, and a click beside the entries selects none, so the
    // source list still has no selected line.
    rightClickBelowTheEntries();
    ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->isVisible(); }));
    EXPECT_FALSE(copyEntry()->isEnabled());
    copyEntry()->trigger();
    popup()->hide();
    // Tries the second way to copy as well. After both, the clipboard must still hold the text
    // from SetUp.
    QTest::keyClick(list(object_name::kResultsList), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QLatin1String("before"));
}

TEST_F(ResultNavigationTest, CtrlCInEitherListCopiesTheSelectedSourceLine) {
    for (const char* focus : {object_name::kResultsList, object_name::kSourceList}) {
        SCOPED_TRACE(focus);
        // Reset on each pass, or the second list would pass on the copy made from the first.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        clickRow(object_name::kResultsList, 3);
        QTest::keyClick(list(focus), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), QLatin1String("foo bar"));
    }
}

}  // namespace
}  // namespace lintwin::testing
