// Finding in either list, going to a source line, a source line selecting its own entry, and
// the line numbers beside the source.
#include "commands/navigation_texts.h"
#include "ui/command_text.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace lintwin::testing {
namespace {

class ListNavigationTest : public WindowTest {
protected:
    // 30 lines "line N", but for 4 and 25 "Apple pie", 9 "green apple", 17 "apple pie" (no
    // repeat of 4 unless case is ignored), 12 and 28 "pear".
    void SetUp() override {
        std::string bytes;
        for (int number = 1; number <= 30; ++number) {
            switch (number) {
                case 4:
                case 25:
                    bytes += "Apple pie";
                    break;
                case 9:
                    bytes += "green apple";
                    break;
                case 17:
                    bytes += "apple pie";
                    break;
                case 12:
                case 28:
                    bytes += "pear";
                    break;
                default:
                    bytes += "line " + std::to_string(number);
            }
            bytes += '\n';
        }
        openAndScan(writeFile("fruit.txt", bytes));
        ASSERT_EQ(rows(object_name::kResultsList),
                  QStringList({"[4]\tApple pie", "[25]\tApple pie", "[12]\tpear", "[28]\tpear"}));
        // Without an active window focusWidget() may be null, and the keys would have nowhere to
        // go.
        QApplication::setActiveWindow(&window());
    }

    // Empty both for no selection and for more than one row, so comparing with a row number also
    // proves that it alone is selected.
    std::optional<int> selectedRow(const char* listName) const {
        const QModelIndexList selected = list(listName)->selectionModel()->selectedRows();
        if (selected.size() != 1) {
            return std::nullopt;
        }
        return selected.first().row();
    }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }
    // Goes to the focused widget rather than a named one, so a focus left in the wrong place makes
    // the test fail.
    static void press(QKeyCombination keys) {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    }
    // Types `typed` into the focused field a key at a time, the search ending after each.
    void type(const QString& typed) {
        for (const QChar key : typed) {
            QTest::keyClicks(QApplication::focusWidget(), QString(key));
        }
    }
    // Call this after typing or stepping and before reading the selection, since a search may go
    // on after the key press returns. False means the label still said it was searching when the
    // wait ran out.
    bool searchEnded(const char* labelName) const {
        return runEventsUntil(
            [&] { return label(labelName) != commandText(navigation_text::kSearching); });
    }
    // Checks the name as well, so another modal window is not mistaken for this dialog. Null also
    // serves as the sign that the dialog has closed.
    QWidget* goToDialog() const {
        QWidget* dialog = QApplication::activeModalWidget();
        return dialog != nullptr &&
                       dialog->objectName() == QLatin1String(object_name::kGoToLineDialog)
                   ? dialog
                   : nullptr;
    }
};

TEST_F(ListNavigationTest, FindStepsThroughTheSourceBothWaysRoundPastTheEnds) {
    // The focus decides which list Ctrl+F searches; the other list's field must stay hidden.
    list(object_name::kSourceList)->setFocus();
    press(Qt::CTRL | Qt::Key_F);
    ASSERT_EQ(QApplication::focusWidget(), field(object_name::kSourceFindField));
    EXPECT_FALSE(field(object_name::kResultsFindField)->isVisible());
    EXPECT_EQ(field(object_name::kSourceFindField)->accessibleName(), "Find in Source");
    EXPECT_EQ(field(object_name::kResultsFindField)->accessibleName(), "Find in Duplicates");
    type(QStringLiteral("APPLE"));  // each key finds from the selected row on, case ignored
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));

    const struct {
        const char* step;
        QKeyCombination keys;
        int row;
        bool wrapped;
    } steps[] = {
        {"typed", {}, 3, false},
        {"F3", Qt::Key_F3, 8, false},
        {"Enter", Qt::Key_Return, 16, false},
        {"F3 again", Qt::Key_F3, 24, false},
        {"F3 past the end", Qt::Key_F3, 3, true},
        {"Shift+F3 past the start", Qt::SHIFT | Qt::Key_F3, 24, true},
        {"Shift+F3", Qt::SHIFT | Qt::Key_F3, 16, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The first entry has no keys: it checks what the typing above has already found.
        if (step.keys != QKeyCombination()) {
            press(step.keys);
        }
        ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
        EXPECT_EQ(selectedRow(object_name::kSourceList), step.row);
        // A hit without wrapping must leave the label empty, so the notice from one step has to be
        // gone after the next plain one, as in the last step.
        EXPECT_EQ(label(object_name::kSourceFindLabel),
                  step.wrapped ? commandText(navigation_text::kWrapped) : QString());
        EXPECT_EQ(QApplication::focusWidget(), field(object_name::kSourceFindField));
    }

    // Esc closes the bar and hands the focus back to the list, but the row found last, 16, stays
    // selected.
    press(Qt::Key_Escape);
    EXPECT_FALSE(field(object_name::kSourceFindField)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list(object_name::kSourceList));
    EXPECT_EQ(selectedRow(object_name::kSourceList), 16);
    EXPECT_EQ(m_programEnds, 0);
    // The one time is the set-up's own opening of the file.
    EXPECT_EQ(m_chooser.timesAsked, 1) << "Enter in the field opens no file";
}

TEST_F(ListNavigationTest, FindInTheResultsSelectsEntriesAndTheirLines) {
    list(object_name::kResultsList)->setFocus();
    press(Qt::CTRL | Qt::Key_F);
    ASSERT_EQ(QApplication::focusWidget(), field(object_name::kResultsFindField));
    EXPECT_FALSE(field(object_name::kSourceFindField)->isVisible());
    type(QStringLiteral("pear"));
    ASSERT_TRUE(searchEnded(object_name::kResultsFindLabel));
    EXPECT_EQ(selectedRow(object_name::kResultsList), 2);
    EXPECT_EQ(selectedRow(object_name::kSourceList), 11);
    press(Qt::Key_F3);
    ASSERT_TRUE(searchEnded(object_name::kResultsFindLabel));
    EXPECT_EQ(selectedRow(object_name::kResultsList), 3);
    EXPECT_EQ(selectedRow(object_name::kSourceList), 27);
    press(Qt::SHIFT | Qt::Key_F3);
    ASSERT_TRUE(searchEnded(object_name::kResultsFindLabel));
    EXPECT_EQ(selectedRow(object_name::kResultsList), 2);

    // The entry's number is part of what it shows.
    field(object_name::kResultsFindField)->clear();
    // The brackets are taken as plain characters. Read as a pattern, "[25]" would match a lone 2
    // or 5 and so fit other entries too; as text it stands only in entry 1.
    type(QStringLiteral("[25]"));
    ASSERT_TRUE(searchEnded(object_name::kResultsFindLabel));
    EXPECT_EQ(selectedRow(object_name::kResultsList), 1);

    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), list(object_name::kResultsList));
    EXPECT_EQ(m_programEnds, 0);
}

TEST_F(ListNavigationTest, TextFoundNowhereKeepsTheSelectionAndSaysSo) {
    clickRow(object_name::kSourceList, 5);
    press(Qt::CTRL | Qt::Key_F);
    // No line contains a "q", so the search goes through the whole list and row 5 must stay
    // selected.
    type(QStringLiteral("qu"));
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
    EXPECT_EQ(label(object_name::kSourceFindLabel), commandText(navigation_text::kNotFound));
    EXPECT_EQ(selectedRow(object_name::kSourceList), 5);
    // Mending the text finds again, and the complaint goes.
    QTest::keyClick(field(object_name::kSourceFindField), Qt::Key_Backspace);
    QTest::keyClick(field(object_name::kSourceFindField), Qt::Key_Backspace);
    type(QStringLiteral("ear"));
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
    EXPECT_EQ(label(object_name::kSourceFindLabel), QString());
    EXPECT_EQ(selectedRow(object_name::kSourceList), 11);

    // Typed after the "ear" still in the field, so the text sought is "earzz".
    type(QStringLiteral("zz"));
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
    ASSERT_EQ(label(object_name::kSourceFindLabel), commandText(navigation_text::kNotFound));
    openThroughDialog(writeFile("other.txt", "a\nb\n"));
    EXPECT_EQ(label(object_name::kSourceFindLabel), QString()) << "said of the text before";
}

TEST_F(ListNavigationTest, AnOpenBarTakesItsRoomFromItsListAndGivesItBackWhenClosed) {
    QListView* source = list(object_name::kSourceList);
    // Taken before the bar opens, as the measure for what the bar takes and later gives back.
    const QRect before = source->geometry();
    const QRect results = list(object_name::kResultsList)->geometry();
    source->setFocus();
    press(Qt::CTRL | Qt::Key_F);
    QWidget* bar = field(object_name::kSourceFindField)->parentWidget();
    EXPECT_EQ(source->geometry().top(), before.top());
    EXPECT_EQ(source->geometry().width(), before.width());
    // QRect::bottom() is the last row of pixels inside, so neighbours without a gap differ by 1.
    EXPECT_EQ(source->geometry().bottom(), bar->geometry().top() - 1);
    EXPECT_EQ(bar->geometry().bottom(), before.bottom());
    // Geometry is relative to the parent, so the comparisons above mean something only if both
    // share one.
    EXPECT_EQ(bar->parentWidget(), source->parentWidget());
    EXPECT_EQ(list(object_name::kResultsList)->geometry(), results);

    window().resize(window().size() + QSize(40, 60));  // the open bar follows its list
    const QRect grown = source->geometry();
    EXPECT_EQ(bar->geometry().top(), grown.bottom() + 1);
    EXPECT_EQ(bar->geometry().width(), grown.width());

    // The bar closes while the window is still enlarged. Shrinking by the same amount must then
    // bring back the first geometry exactly, which it would not if the list had kept a share for
    // the bar.
    press(Qt::Key_Escape);
    window().resize(window().size() - QSize(40, 60));
    EXPECT_EQ(source->geometry(), before);
}

TEST_F(ListNavigationTest, EscInTheFindFieldNeverStopsALoad) {
    // The slow pacing keeps the load going long enough for the keys to arrive in the middle of it.
    createWindow(slowPacing());
    // The set-up activated the window before this one, so the new one needs it again for the keys
    // to land.
    QApplication::setActiveWindow(&window());
    // The answer must be queued before the click, which asks the chooser for a file.
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click(object_name::kOpenButton);
    // Without a load in progress the Esc below would prove nothing.
    ASSERT_EQ(window().activity(), Activity::Loading);
    list(object_name::kSourceList)->setFocus();
    press(Qt::CTRL | Qt::Key_F);
    ASSERT_EQ(QApplication::focusWidget(), field(object_name::kSourceFindField));
    press(Qt::Key_Escape);
    EXPECT_EQ(window().activity(), Activity::Loading);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
    EXPECT_EQ(m_programEnds, 0);
}

TEST_F(ListNavigationTest, FindReachesTheLastOfManyRows) {
    openThroughDialog(writeLargeFile(400'000));
    // Starts the search at the top, so that it has to cross nearly 400,000 rows, and gives the
    // list the focus for Ctrl+F.
    clickRow(object_name::kSourceList, 0);
    press(Qt::CTRL | Qt::Key_F);
    type(QStringLiteral("line 399999"));
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
    EXPECT_EQ(selectedRow(object_name::kSourceList), 399'998);
    press(Qt::Key_F3);  // the only match: found again from the other end
    ASSERT_TRUE(searchEnded(object_name::kSourceFindLabel));
    EXPECT_EQ(selectedRow(object_name::kSourceList), 399'998);
    EXPECT_EQ(label(object_name::kSourceFindLabel), commandText(navigation_text::kWrapped));
}

TEST_F(ListNavigationTest, CtrlGSelectsTheLineAskedForAndRefusesOneThatIsNotThere) {
    // Valid numbers run from 1 to 30 and become row number - 1, with blanks around them allowed. 0
    // and 31 lie just outside; a missing row means the entry must be refused.
    const struct {
        const char* typed;
        std::optional<int> row;
    } cases[] = {
        {"10", 9},
        {"30", 29},
        {" 1 ", 0},
        {"0", std::nullopt},
        {"31", std::nullopt},
        {"-3", std::nullopt},
        {"ten", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.typed);
        // Row 20 is none of the expected targets, so a jump shows as a change and a refusal as
        // none.
        clickRow(object_name::kSourceList, 20);
        press(Qt::CTRL | Qt::Key_G);
        // The key press returns while the dialog is still open, so the test can go on to work in
        // it.
        QWidget* dialog = goToDialog();
        ASSERT_NE(dialog, nullptr);
        auto* number = dialog->findChild<QLineEdit*>(QLatin1String(object_name::kLineNumberBox));
        ASSERT_NE(number, nullptr);
        QTest::keyClicks(number, QString::fromUtf8(entry.typed));
        QTest::keyClick(number, Qt::Key_Return);
        if (entry.row) {
            EXPECT_TRUE(runEventsUntil([this] { return goToDialog() == nullptr; }));
            EXPECT_EQ(selectedRow(object_name::kSourceList), *entry.row);
            QListView* source = list(object_name::kSourceList);
            // The row's whole rectangle must lie in the viewport: selecting a line also scrolls it
            // into full view.
            EXPECT_TRUE(source->viewport()->rect().contains(
                source->visualRect(source->model()->index(*entry.row, 0))));
            EXPECT_EQ(QApplication::focusWidget(), source);
            continue;
        }
        auto* problem = dialog->findChild<QLabel*>(QLatin1String(object_name::kLineNumberProblem));
        ASSERT_NE(problem, nullptr);
        EXPECT_TRUE(problem->isVisible());
        // The message names the range that would be accepted, here the fixture's 30 lines.
        EXPECT_TRUE(problem->text().contains(QLatin1String("lines 1 to 30")))
            << problem->text().toStdString();
        EXPECT_EQ(goToDialog(), dialog) << "a wrong number leaves the dialog open";
        EXPECT_EQ(selectedRow(object_name::kSourceList), 20);
        // A refused number leaves the dialog open, and it must be gone before the next turn clicks
        // in the list.
        static_cast<QDialog*>(dialog)->reject();
        ASSERT_TRUE(runEventsUntil([this] { return goToDialog() == nullptr; }));
    }
    EXPECT_EQ(m_programEnds, 0);
    EXPECT_EQ(m_chooser.timesAsked, 1);
}

TEST_F(ListNavigationTest, ARepeatedSourceLineSelectsItsOwnEntry) {
    const struct {
        const char* action;
        int sourceRow;
        std::optional<int> entry;  // nothing: the results keep their selection
    } cases[] = {
        {"click on line 25", 24, 1}, {"click on line 12", 11, 2}, {"click on line 17", 16, {}},
        {"click on line 4", 3, 0},   {"click on line 1", 0, {}},
    };
    clickRow(object_name::kResultsList, 3);
    // Carries the expected entry from case to case, since a line without one leaves the last
    // selection standing.
    int selectedEntry = 3;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.action);
        QListView* source = list(object_name::kSourceList);
        // Scrolls first and measures after, so that any later shift comes from the click and not
        // from bringing the row into view.
        source->scrollTo(source->model()->index(entry.sourceRow, 0));
        const int topBefore = source->visualRect(source->model()->index(entry.sourceRow, 0)).top();
        clickRow(object_name::kSourceList, entry.sourceRow);
        if (entry.entry) {
            selectedEntry = *entry.entry;
        }
        EXPECT_EQ(selectedRow(object_name::kResultsList), selectedEntry);
        EXPECT_EQ(selectedRow(object_name::kSourceList), entry.sourceRow);
        EXPECT_EQ(source->visualRect(source->model()->index(entry.sourceRow, 0)).top(), topBefore)
            << "the source list stays where it was clicked";
    }
}

TEST_F(ListNavigationTest, EnterOnARepeatedLineSelectsItsEntryInsteadOfOpening) {
    clickRow(object_name::kSourceList, 0);
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Down);
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Down);
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Down);
    EXPECT_FALSE(selectedRow(object_name::kResultsList)) << "moving alone selects no entry";
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Return);
    EXPECT_EQ(selectedRow(object_name::kResultsList), 0);
    // Enter opens a file elsewhere in the window; on a repeated line it must not, so the count
    // stays at the set-up's one.
    EXPECT_EQ(m_chooser.timesAsked, 1);
}

TEST_F(ListNavigationTest, LineNumbersAreNeitherReadOutNorCopied) {
    QListView* source = list(object_name::kSourceList);
    // A viewport that starts further right than the frame is wide leaves a margin, so the numbers
    // lie outside the rows.
    EXPECT_GT(source->viewport()->geometry().left(), source->frameWidth())
        << "the numbers have a strip of their own";
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(source);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->tableInterface(), nullptr);
    // A screen reader gets the bare text of row 1, with no line number before it.
    EXPECT_EQ(reader->tableInterface()->cellAt(1, 0)->text(QAccessible::Name),
              QLatin1String("line 2"));
    EXPECT_EQ(rows(object_name::kSourceList).at(3), QLatin1String("Apple pie"));

    clickRow(object_name::kSourceList, 1);
    QTest::keyClick(source, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("line 2"));
}

}  // namespace
}  // namespace lintwin::testing
