// The choices of how lines are compared, as a person reaches them: the popup of the Source
// list and of the Scan button, the dialog, and the scan that follows.
#include "ui/comparison_dialog.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

namespace lintwin::testing {
namespace {

// Drives the comparison dialog from the keyboard popup to its closing, then checks what it leaves
// behind: the Scan button's tooltip and enabled state, the status text and the results.
// openDialogFrom() calls up the popup, clicks its entry and returns the dialog, whose boxes
// field() finds by object name. After the closing key, dialogGone() has to succeed before the
// effects are checked. The tooltip is kScanTip alone while nothing is chosen, and gains a second
// line that names the choices otherwise.
const QString kScanTip = QStringLiteral("Scan source for duplicates");

class ComparisonDialogTest : public WindowTest {
protected:
    ComparisonDialogTest() { createWindow(); }

    QMenu* compareMenu() const { return child<QMenu>(object_name::kCompareMenu); }

    // Presses and releases `key` in `target`, each press a new one to the held key filter.
    static void press(QWidget* target, Qt::Key key) {
        // Shared by all calls, so no two events carry the same time, even across tests: the first
        // press is stamped 1,000,001, its release 1,000,002 and the next press 1,000,003.
        static quint64 clock = 1'000'000;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            event.setTimestamp(++clock);
            // Sent straight to the target, whether or not it has the keyboard focus.
            QApplication::sendEvent(target, &event);
        }
    }

    // The popup as the keyboard calls it up on `widget`, with its entry chosen: the dialog.
    ComparisonDialog* openDialogFrom(QWidget* widget, bool shiftF10) {
        // A widget gets the keyboard focus only in an active window, so activation comes before
        // setFocus().
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        widget->setFocus(Qt::OtherFocusReason);
        if (shiftF10) {
            QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QTest::keyClick(widget, Qt::Key_Menu);
        }
        if (!runEventsUntil([this] { return compareMenu()->isVisible(); }, 2000)) {
            ADD_FAILURE() << "no popup";
            return nullptr;
        }
        QAction* entry = child<QAction>(object_name::kCompareEntry);
        EXPECT_TRUE(entry->isEnabled());
        // Clicks the entry where the menu draws it instead of triggering the action, so the entry
        // must really be reachable in the popup; its place is asked for once the popup is visible.
        QTest::mouseClick(compareMenu(), Qt::LeftButton, {},
                          compareMenu()->actionGeometry(entry).center());
        ComparisonDialog* dialog = nullptr;
        runEventsUntil(
            [&] {
                // Looked up anew on each poll, since the dialog may come into being only after the
                // entry was clicked.
                dialog = window().findChild<ComparisonDialog*>(object_name::kCompareDialog);
                return dialog != nullptr && dialog->isVisible();
            },
            2000);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // The Source list offers its popup even while Scan is disabled, so this also works before any
    // file is open.
    ComparisonDialog* openDialog() { return openDialogFrom(list(object_name::kSourceList), false); }

    template <typename Widget>
    static Widget* field(ComparisonDialog* dialog, const char* name) {
        auto* found = dialog->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool dialogGone() {
        // Waits until the window has no such child left, not just until the dialog is hidden;
        // otherwise the next openDialogFrom() could find the old one.
        return runEventsUntil([this] { return window().findChild<ComparisonDialog*>() == nullptr; },
                              2000);
    }
    void scan() {
        click(object_name::kScanButton);
        // A failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(waitUntilIdle());
    }
    // The results as assistive technology reads them out.
    QStringList readResults() const {
        // Each text read is the line's number counted from 1 in brackets, a tab, and the line as
        // it stands in the file.
        QAccessibleInterface* reader =
            QAccessible::queryAccessibleInterface(list(object_name::kResultsList));
        QStringList texts;
        if (reader == nullptr || reader->tableInterface() == nullptr) {
            ADD_FAILURE() << "no accessible table";
            return texts;
        }
        for (int row = 0; row < reader->tableInterface()->rowCount(); ++row) {
            texts << reader->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
        }
        return texts;
    }
};

TEST_F(ComparisonDialogTest, FoldedChoicesListWhatTheCommandLineToolLists) {
    openThroughDialog(writeFile("fruit.txt", "Apple\npear\n  apple\nPEAR \nplum\n"));
    ComparisonDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    field<QCheckBox>(dialog, object_name::kIgnoreCaseBox)->setChecked(true);
    field<QCheckBox>(dialog, object_name::kIgnoreSpaceBox)->setChecked(true);
    press(field<QLineEdit>(dialog, object_name::kKeyFieldsBox), Qt::Key_Return);
    ASSERT_TRUE(dialogGone());
    EXPECT_EQ(button(object_name::kScanButton)->toolTip(),
              kScanTip + "\nComparing: ignore case, ignore blanks");

    scan();
    EXPECT_EQ(statusText(), "4 Duplicates Found");
    EXPECT_EQ(readResults(),
              QStringList({"[1]\tApple", "[3]\t  apple", "[2]\tpear", "[4]\tPEAR "}));
}

TEST_F(ComparisonDialogTest, ANewChoiceAfterAScanEnablesScanAgainAndOutlastsAnOpen) {
    const std::string path = writeFile("names.txt", "Ann\nann\nBob\n");
    openAndScan(path);
    ASSERT_EQ(statusText(), "No Duplicates Found");
    // Nothing has changed since the scan, so there is nothing to scan again until a new choice or
    // a new file.
    ASSERT_FALSE(button(object_name::kScanButton)->isEnabled());

    // The Source list's popup, as the Scan button is disabled.
    ComparisonDialog* dialog = openDialogFrom(list(object_name::kSourceList), true);
    ASSERT_NE(dialog, nullptr);
    field<QCheckBox>(dialog, object_name::kIgnoreCaseBox)->setChecked(true);
    press(dialog, Qt::Key_Return);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());
    scan();
    EXPECT_EQ(readResults(), QStringList({"[1]\tAnn", "[2]\tann"}));

    // Opening the same file again must not reset the choice, which the tooltip and then the
    // dialog's box confirm.
    openThroughDialog(path);
    EXPECT_EQ(button(object_name::kScanButton)->toolTip(), kScanTip + "\nComparing: ignore case");
    // The Scan button's popup shows the choice kept.
    dialog = openDialogFrom(button(object_name::kScanButton), false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(field<QCheckBox>(dialog, object_name::kIgnoreCaseBox)->isChecked());
    press(dialog, Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    // Escape has left the earlier choice in force: Ann and ann still match, where the first scan
    // found no duplicates.
    scan();
    EXPECT_EQ(statusText(), "2 Duplicates Found");
}

TEST_F(ComparisonDialogTest, ABadListIsNamedInTheDialogAndOkRefusedUntilMended) {
    ComparisonDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* fields = field<QLineEdit>(dialog, object_name::kKeyFieldsBox);
    auto* problem = field<QLabel>(dialog, object_name::kCompareProblem);
    fields->setFocus();
    QTest::keyClicks(fields, "2-x");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), "invalid field list item '2-x'");
    press(fields, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "OK refused";

    // Two backspaces turn "2-x" into "2-" and then "2", a valid list, so the problem label goes
    // away.
    QTest::keyClick(fields, Qt::Key_Backspace);
    QTest::keyClick(fields, Qt::Key_Backspace);
    EXPECT_FALSE(problem->isVisible());
    QTest::keyClicks(field<QLineEdit>(dialog, object_name::kSeparatorBox), ",");
    fields->setFocus();
    press(fields, Qt::Key_Return);
    // The label belongs to the dialog and is read only when the wait fails, that is, while the
    // dialog still exists.
    ASSERT_TRUE(dialogGone()) << problem->text().toStdString();
    EXPECT_EQ(button(object_name::kScanButton)->toolTip(),
              kScanTip + "\nComparing: key fields 2 split at ','");
}

TEST_F(ComparisonDialogTest, WithNothingChosenNothingChanges) {
    openAndScan(writeFile("a.txt", "a\nA\na\n"));
    const QStringList before = readResults();
    ASSERT_EQ(before, QStringList({"[1]\ta", "[3]\ta"}));
    // Confirming the dialog untouched must have as little effect as cancelling it: no second
    // tooltip line, Scan still disabled and the results kept.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ComparisonDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(field<QCheckBox>(dialog, object_name::kIgnoreCaseBox)->isChecked());
        EXPECT_EQ(field<QSpinBox>(dialog, object_name::kCheckCharsBox)->text(), "all characters");
        press(dialog, key);
        ASSERT_TRUE(dialogGone());
        EXPECT_EQ(button(object_name::kScanButton)->toolTip(), kScanTip);
        EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
        EXPECT_EQ(readResults(), before);
    }
}

}  // namespace
}  // namespace lintwin::testing
