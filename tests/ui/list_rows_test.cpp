// How rows wider than their list are shown: cut at the list's edge, their start in a tip;
// and an empty list that has the focus.
#include "window_fixture.h"

#include "ui/row_tip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace lintwin::testing {
namespace {

// Checks how rows are drawn and explained when they do not fit, by grabbing the viewport's pixels
// and by sending hover events. The window is given a fixed size and shown before each test,
// because the width decides where a row is cut. One long line, made once, supplies the rows that
// overflow. The last test uses no file and compares pictures of an empty list with and without the
// focus.
class ListRowsTest : public WindowTest {
protected:
    ListRowsTest() {
        window().resize(700, 500);
        window().show();
    }

    // The tip shown on hovering over row `row`, or over the empty place below the rows.
    QString tipAt(const char* listName, int row) {
        QListView* view = list(listName);
        // A negative row stands for a thin strip just above the viewport's lower edge, which is
        // empty as long as the rows do not fill the list.
        const QRect place = row >= 0 ? view->visualRect(view->model()->index(row, 0))
                                     : QRect(0, view->viewport()->height() - 4, 10, 2);
        const QPoint at(place.left() + 20, place.center().y());
        // Sent straight to the viewport, so the test need not wait for the hover delay. The event
        // needs the place both in the widget and on the screen.
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    }
};

// The last pixel column of `row` drawn in another colour than the row's background.
int lastDrawnColumn(QListView* view, int row) {
    const QImage picture = view->viewport()->grab().toImage();
    const QRect place = view->visualRect(view->model()->index(row, 0));
    // The row's top left corner is taken as background, so no text may be drawn there.
    const QColor background = picture.pixelColor(place.left(), place.top());
    // Stays -1 if the whole row has one colour.
    int last = -1;
    for (int x = place.left(); x <= place.right(); ++x) {
        for (int y = place.top(); y <= place.bottom(); ++y) {
            if (picture.pixelColor(x, y) != background) {
                last = x;
                // One differing pixel settles the column; going from left to right, the last one
                // found wins.
                break;
            }
        }
    }
    return last;
}

// Grows to at least 6000 characters, wider than the list. The <, > and & near its start let the
// tip test see whether they are escaped.
const std::string kWords = [] {
    std::string line = "start <of> a & line";
    for (int word = 0; line.size() < 6000; ++word) {
        line += " word" + std::to_string(word);
    }
    return line;
}();

TEST_F(ListRowsTest, LongEntriesEndAtTheListsEdgeWhateverTheirNumbersWidth) {
    // The group's first row carries its size at the edge: the two after it are compared.
    std::string bytes = kWords + "\n" + kWords + "\n";
    for (int line = 0; line < 12345; ++line) {
        bytes += "filler " + std::to_string(line) + "\n";
    }
    bytes += kWords + "\n";
    openAndScan(writeFile("long.txt", bytes));
    QListView* results = list(object_name::kResultsList);
    ASSERT_EQ(rows(object_name::kResultsList).size(), 3);
    ASSERT_TRUE(rows(object_name::kResultsList)[1].startsWith(QLatin1String("[2]\t")));
    ASSERT_TRUE(rows(object_name::kResultsList)[2].startsWith(QLatin1String("[12348]\t")));
    // A selection or a current row would change the colours that lastDrawnColumn compares.
    results->clearSelection();
    results->setCurrentIndex({});
    const int second = lastDrawnColumn(results, 1);
    EXPECT_GT(second, results->viewport()->width() * 9 / 10) << "drawn up to the edge";
    // The wider number must take its room from the text, not push the row past the edge.
    EXPECT_EQ(lastDrawnColumn(results, 2), second);
}

TEST_F(ListRowsTest, ARowCutAtTheEdgeShowsItsStartWrappedInItsTip) {
    openAndScan(writeFile("tips.txt", kWords + "\nshort\n" + kWords + "\nshort\n"));
    for (const char* listName : {object_name::kSourceList, object_name::kResultsList}) {
        SCOPED_TRACE(listName);
        // The list's own tip is what a row that fits, or the empty place, should show.
        const QString listTip = list(listName)->toolTip();
        const int longRow = 0;
        // The source has "short" on row 1; the results list both long entries first, so it comes
        // on row 2.
        const int shortRow = listName == std::string_view(object_name::kSourceList) ? 1 : 2;
        const QString tip = tipAt(listName, longRow);
        EXPECT_TRUE(Qt::mightBeRichText(tip)) << "rich text, which a tip wraps";
        EXPECT_TRUE(tip.contains(QLatin1String("start &lt;of&gt; a &amp; line word0 word1")))
            << tip.left(200).toStdString();
        // The ellipsis marks that the tip holds only the start of the line.
        EXPECT_TRUE(tip.contains(QChar(0x2026)));
        // The extra 200 leave room for markup and escapes beyond the text itself.
        EXPECT_LT(tip.size(), kRowTipCharacters + 200) << "a few thousand characters at most";
        EXPECT_GT(tip.size(), 1500);
        EXPECT_EQ(tipAt(listName, shortRow), listTip) << "a row that fits";
        EXPECT_EQ(tipAt(listName, -1), listTip) << "below the rows";
    }
}

TEST_F(ListRowsTest, AnEmptyListReachedByTabShowsItsFocus) {
    QListView* results = list(object_name::kResultsList);
    // No file has been opened, so there is no row on which the focus could be drawn.
    ASSERT_EQ(results->model()->rowCount(), 0);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // Quit comes just before the results in the tab order, so one Tab from here reaches the list.
    button(object_name::kQuitButton)->setFocus();
    const QImage unfocused = results->viewport()->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), results);
    EXPECT_NE(results->viewport()->grab().toImage(), unfocused);
    // A second Tab moves on, and the picture must match the first one pixel for pixel.
    QTest::keyClick(results, Qt::Key_Tab);
    EXPECT_EQ(results->viewport()->grab().toImage(), unfocused) << "and gives it up";
}

}  // namespace
}  // namespace lintwin::testing
