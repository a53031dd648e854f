// The main window driven through its controls: start-up, Open, Scan, Stop, Quit, keys, close.
#include "program_version.h"
#include "window_fixture.h"

#include "ui/twip_scale.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

namespace lintwin::testing {
namespace {

using MainWindowTest = WindowTest;

// One expected row for a control. The class name is compared with the one in the meta-object, so
// classes of this program carry their namespace and Qt's own do not.
struct ControlDesign {
    const char* name;
    const char* className;
    const char* caption;  // text or title; empty when the control has none
    const char* toolTip;
};

TEST_F(MainWindowTest, EveryControlHasItsNameCaptionAndTip) {
    const ControlDesign controls[] = {
        {object_name::kActionFrame, "QGroupBox", "Action", ""},
        {object_name::kOpenButton, "lintwin::PictureButton", "Open", "Open text file as source"},
        {object_name::kScanButton, "lintwin::PictureButton", "Scan", "Scan source for duplicates"},
        {object_name::kAboutButton, "lintwin::PictureButton", "About",
         "Display info about program"},
        {object_name::kQuitButton, "lintwin::PictureButton", "Quit", "Quit program"},
        {object_name::kMeter, "QProgressBar", "", "Progress meter"},
        {object_name::kSourceFrame, "QGroupBox", "Source", ""},
        {object_name::kSourceList, "lintwin::LineListView", "",
         "This contains the source to be scanned for duplicates"},
        {object_name::kDuplicatesFrame, "QGroupBox", "Duplicates", ""},
        {object_name::kResultsList, "lintwin::LineListView", "",
         "This list contains all duplicates found. Left click to view source. Right click to "
         "copy selected line to clipboard."},
        {object_name::kStatusLine, "QStatusBar", "", ""},
        {object_name::kResultsMenu, "QMenu", "Popup", ""},
    };
    EXPECT_EQ(window().objectName(), QLatin1String(object_name::kMainWindow));
    EXPECT_EQ(window().windowTitle(), QLatin1String("Lintwin Zaru"));
    for (const ControlDesign& control : controls) {
        SCOPED_TRACE(control.name);
        const QWidget* widget = child<QWidget>(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), control.className);
        EXPECT_EQ(widget->toolTip(), QLatin1String(control.toolTip));
        // Stays null for a widget that is neither button, group box nor menu. A null QString
        // compares equal to an empty string, so the rows with "" as caption still match.
        QString caption;
        if (const auto* asButton = qobject_cast<const QAbstractButton*>(widget)) {
            caption = asButton->text();
        } else if (const auto* asFrame = qobject_cast<const QGroupBox*>(widget)) {
            caption = asFrame->title();
        } else if (const auto* asMenu = qobject_cast<const QMenu*>(widget)) {
            caption = asMenu->title();
        }
        EXPECT_EQ(caption, QLatin1String(control.caption));
    }
    // The menu entry is a QAction, not a QWidget, so it cannot be a row of the table and is
    // checked by itself.
    const auto* copy = child<QAction>(object_name::kCopyEntry);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QLatin1String("Copy selected line to clipboard"));
}

TEST_F(MainWindowTest, StartsIdleWithFullMeterBannerAndScanDisabled) {
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
    EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kAboutButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kQuitButton)->isEnabled());
    const auto* meter = child<QProgressBar>(object_name::kMeter);
    EXPECT_EQ(meter->orientation(), Qt::Vertical);
    // A full meter is the resting state: the tests below expect it again after a finished load and
    // after a stopped one.
    EXPECT_EQ(meter->value(), meter->maximum());
    const QString banner = QStringLiteral("Lintwin Zaru ") + QLatin1String(kProgramVersion) +
                           QStringView(u" \u00A9 ").toString();
    EXPECT_TRUE(statusText().startsWith(banner));
    EXPECT_GT(statusText().size(), banner.size());
    EXPECT_TRUE(rows(object_name::kSourceList).isEmpty());
    EXPECT_TRUE(rows(object_name::kResultsList).isEmpty());
    EXPECT_EQ(window().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QApplication::focusWidget(), button(object_name::kOpenButton));
}

TEST_F(MainWindowTest, OpensAtDesignSizeCentredOnTheScreen) {
    const TwipScale scale = TwipScale::forScreen(window().screen());
    // size() leaves the border out, so the design size of 6645 by 6285 twips is that of the inner
    // area; the border comes on top of it.
    EXPECT_EQ(window().size(), scale.pixels(6645, 6285));
    const QPoint offCentre =
        window().frameGeometry().center() - window().screen()->geometry().center();
    // The Manhattan length adds the offsets in x and y, so 2 allows one pixel of rounding in each
    // direction when a size is odd.
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

TEST_F(MainWindowTest, PicturesAreDrawn) {
    EXPECT_FALSE(window().windowIcon().isNull());
    for (const char* name : {object_name::kOpenButton, object_name::kScanButton,
                             object_name::kAboutButton, object_name::kQuitButton}) {
        SCOPED_TRACE(name);
        const QImage picture = button(name)->icon().pixmap(32, 32).toImage();
        // An icon without a picture gives a null pixmap of size 0 x 0, so this stops the test
        // before a pixel outside the image is read.
        ASSERT_EQ(picture.size(), QSize(32, 32));
        EXPECT_GT(qAlpha(picture.pixel(16, 16)), 0) << "the picture's middle is empty";
    }
}

TEST_F(MainWindowTest, TabGoesThroughTheButtonsThenTheResultsThenTheSource) {
    // Tab skips disabled widgets, and Scan is disabled until a file is loaded; without this step
    // the first expected stop would be missed.
    openThroughDialog(writeFile("ab.txt", "a\nb\n"));  // enables Scan
    button(object_name::kOpenButton)->setFocus();
    const char* order[] = {object_name::kScanButton, object_name::kAboutButton,
                           object_name::kQuitButton, object_name::kResultsList,
                           object_name::kSourceList, object_name::kOpenButton};
    for (const char* next : order) {
        // The key goes to whichever widget has the focus at that moment, so each step starts where
        // the last one ended. The order closes the circle by coming back to Open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }
}

TEST_F(MainWindowTest, StatusLineKeepsQtsAccessibleNameSoItsTextIsRead) {
    const auto* line = child<QStatusBar>(object_name::kStatusLine);
    const auto* text = child<QLabel>(object_name::kStatusText);
    // A name set by hand would be read out in place of the label's text, and the changing status
    // would go unheard. Both names must therefore stay empty, and the label's reader must return
    // the current status text.
    EXPECT_TRUE(line->accessibleName().isEmpty());
    EXPECT_TRUE(text->accessibleName().isEmpty());
    // Qt's query takes a pointer to a non-const object, hence the cast; the label is only read
    // here.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(text));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), statusText());
}

TEST_F(MainWindowTest, ButtonsAreNamedByTheirCaptionsForAssistiveTechnology) {
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window());
    ASSERT_NE(frame, nullptr);
    QStringList names;
    // Walks the whole accessibility tree with a stack instead of recursion, starting at the
    // window. Comparing the full list also catches a button that should not be there.
    std::vector<QAccessibleInterface*> pending{frame};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        if (node->role() == QAccessible::Button) {
            names << node->text(QAccessible::Name);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            pending.push_back(node->child(i));
        }
    }
    // The walk takes the last child first, so the names are sorted to make the result independent
    // of the order of the children.
    names.sort();
    EXPECT_EQ(names, QStringList({"About", "Open", "Quit", "Scan"}));
}

TEST_F(MainWindowTest, ListsAndMeterHaveNamesOfTheirOwnForAssistiveTechnology) {
    // These controls have no caption of their own to be read out. The lists are expected to carry
    // the titles of the frames around them, the meter a word of its own.
    const std::pair<const char*, const char*> named[] = {{object_name::kSourceList, "Source"},
                                                         {object_name::kResultsList, "Duplicates"},
                                                         {object_name::kMeter, "Progress"}};
    for (const auto& [control, name] : named) {
        auto* widget = child<QWidget>(control);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(reader, nullptr) << control;
        EXPECT_EQ(reader->text(QAccessible::Name), QLatin1String(name)) << control;
    }
}

// Open ends quietly, changing nothing, when the dialog gives no ordinary file.
TEST_F(MainWindowTest, OpenWithoutAFileChangesNothing) {
    // Loads a file first, so that a failed Open has rows and a status text it could wrongly
    // change.
    openThroughDialog(writeFile("first.txt", "kept\n"));
    const QString before = statusText();
    const struct {
        const char* name;
        // No value stands for a dialog that was cancelled, which is a different case from a dialog
        // that returns an empty path.
        std::optional<std::string> answer;
    } cases[] = {
        {"cancelled", std::nullopt},
        {"empty path", std::string()},
        {"missing file", m_folder.filePath("missing.txt").toStdString()},
        {"folder", m_folder.path().toStdString()},
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.name);
        m_chooser.answers.push_back(answer.answer);
        click(object_name::kOpenButton);
        // Runs the event loop for a moment, so that a load started by mistake would have time to
        // alter the status or the rows.
        QTest::qWait(20);
        EXPECT_EQ(statusText(), before);
        EXPECT_EQ(rows(object_name::kSourceList), QStringList{"kept"});
        EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Quit"));
    }
}

TEST_F(MainWindowTest, OpenShowsEveryLineAndEnablesScan) {
    // Four lines, one of them empty: the tab must survive, the CRLF endings must not show, and the
    // last ending must not add a fifth row. The literal is split before the "e" because a hex
    // escape takes in every hex digit that follows, so \x9F and e would merge.
    openThroughDialog(writeFile("abc.txt",
                                "a\r\nb\tc\r\n\r\ngr\xC3\xBC\xC3\x9F"
                                "e\r\n"));
    EXPECT_EQ(rows(object_name::kSourceList),
              QStringList({"a", "b\tc", "", QStringLiteral("gr\u00FC\u00DFe")}));
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
    const auto* meter = child<QProgressBar>(object_name::kMeter);
    EXPECT_EQ(meter->value(), meter->maximum());
    EXPECT_EQ(window().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, OpeningAnotherFileReplacesTheListsAndNumbersFromOne) {
    openAndScan(writeFile("first.txt", "x\nx\n"));
    ASSERT_EQ(rows(object_name::kResultsList).size(), 2);
    openAndScan(writeFile("second.txt", "y\nz\ny\n"));
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"y", "z", "y"}));
    EXPECT_EQ(rows(object_name::kResultsList), QStringList({"[1]\ty", "[3]\ty"}));
}

TEST_F(MainWindowTest, ScanListsEveryOccurrenceGroupByGroup) {
    openAndScan(writeFile("abab.txt", "a\nb\na\nb\n"));
    EXPECT_EQ(rows(object_name::kResultsList),
              QStringList({"[1]\ta", "[3]\ta", "[2]\tb", "[4]\tb"}));
    // The count covers every line listed, the first of each group included: two groups of two
    // lines give 4, not 2.
    EXPECT_EQ(statusText(), QLatin1String("4 Duplicates Found"));
    // A finished scan leaves Scan disabled, while Open stays available for the next file.
    EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
}

TEST_F(MainWindowTest, ScanWithoutRepeatsSaysSo) {
    // The two empty lines are equal, yet they must not be reported as duplicates.
    openAndScan(writeFile("abc.txt", "a\nb\n\n\nc\n"));
    EXPECT_TRUE(rows(object_name::kResultsList).isEmpty());
    EXPECT_EQ(statusText(), QLatin1String("No Duplicates Found"));
}

TEST_F(MainWindowTest, LoadShowsTheBusyStateAndStopKeepsWhatWasRead) {
    createWindow(slowPacing());
    const std::string path = writeLargeFile(400'000);
    m_chooser.answers.push_back(path);
    click(object_name::kOpenButton);
    // The click returns while the load is still going on, so the busy state can be checked here
    // before more events are handled.
    EXPECT_FALSE(button(object_name::kOpenButton)->isEnabled());
    EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
    EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
    EXPECT_EQ(statusText(), QLatin1String("Loading..."));
    EXPECT_EQ(window().cursor().shape(), Qt::BusyCursor);

    // Waits for the first rows, so that Stop has something to keep and the incomplete result is
    // not simply empty.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return list(object_name::kSourceList)->model()->rowCount() > 0; }));
    click(object_name::kQuitButton);
    // The click only requests the stop. The caption goes back to Quit later, when the load has
    // noticed the request and ended.
    EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop")) << "Stop only asks";
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("File Loaded (Incomplete)"));
    EXPECT_LT(list(object_name::kSourceList)->model()->rowCount(), 400'000);
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
    const auto* meter = child<QProgressBar>(object_name::kMeter);
    EXPECT_EQ(meter->value(), meter->maximum());
    EXPECT_EQ(window().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(m_programEnds, 0);
}

TEST_F(MainWindowTest, StopDuringTheScanKeepsTheResultsSoFar) {
    createWindow(slowPacing());
    openThroughDialog(writeLargeFile(400'000));
    // Set before Scan is clicked, so that the scan waits ahead of its grouping phase. Without the
    // hold a fast machine could finish the scan before Stop is pressed, and the test would depend
    // on timing.
    m_scanHold.holdBefore(DuplicateScan::Phase::Grouping);
    click(object_name::kScanButton);
    EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
    EXPECT_EQ(window().cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(m_scanHold.waitUntilHeld());
    // Delivers events already queued, so that an end of the scan would show in the caption check
    // that follows.
    QCoreApplication::processEvents();
    ASSERT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"))
        << "the scan ended too soon";
    click(object_name::kQuitButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(statusText().endsWith(QLatin1String(" (Scan Interuppted)")))
        << statusText().toStdString();
    EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
    // The same button ends the program when idle, so this proves that the click was taken as Stop
    // and not as Quit.
    EXPECT_EQ(m_programEnds, 0);
}

TEST_F(MainWindowTest, QuitWhileIdleEndsTheProgram) {
    click(object_name::kQuitButton);
    EXPECT_EQ(m_programEnds, 1);
}

TEST_F(MainWindowTest, EscQuitsWhenIdleAndStopsWhenBusy) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click(object_name::kOpenButton);
    // Esc is sent to a list and not to the button, so the key has to work wherever the focus is in
    // the window.
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Escape);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("File Loaded (Incomplete)"));
    EXPECT_EQ(m_programEnds, 0);

    // The same key again, now with nothing running: this time it must end the program, exactly
    // once.
    QTest::keyClick(list(object_name::kResultsList), Qt::Key_Escape);
    EXPECT_EQ(m_programEnds, 1);
}

// Enter runs Open unless the focus is on another button, which Enter then presses.
TEST_F(MainWindowTest, EnterPressesTheFocusedButtonOrElseOpen) {
    const std::string path = writeFile("ab.txt", "a\na\n");
    const struct {
        const char* focus;
        int dialogsShown;
        const char* status;
        int programEnds;
    } cases[] = {
        {object_name::kOpenButton, 1, "File Loaded", 0},
        {object_name::kSourceList, 1, "File Loaded", 0},
        {object_name::kResultsList, 1, "File Loaded", 0},
        {object_name::kScanButton, 0, "2 Duplicates Found", 0},
        {object_name::kQuitButton, 0, "File Loaded", 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.focus);
        // A new window for each case, with the file loaded, so that Scan is enabled and no state
        // is left from the case before.
        createWindow();
        openThroughDialog(path);
        // Loading the file has already asked the chooser once, so the counters are cleared to
        // count only what Enter causes.
        m_chooser.timesAsked = 0;
        m_programEnds = 0;
        // Queued for every case, also for those that should show no dialog: if Open ran by
        // mistake, it would get a file and be counted.
        m_chooser.answers.push_back(path);
        QWidget* focus = child<QWidget>(entry.focus);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(m_chooser.timesAsked, entry.dialogsShown);
        EXPECT_EQ(statusText(), QLatin1String(entry.status));
        EXPECT_EQ(m_programEnds, entry.programEnds);
        // Drops the answer that the Scan and Quit cases leave unused; otherwise the next case
        // would start with it still queued.
        m_chooser.answers.clear();
    }
}

TEST_F(MainWindowTest, EnterOnAboutOpensTheDialogInsteadOfOpen) {
    button(object_name::kAboutButton)->setFocus();
    // Key_Enter is the key on the number pad, while the other tests send Key_Return, so both are
    // covered. The call returns with the dialog still showing, which the checks below rely on.
    QTest::keyClick(button(object_name::kAboutButton), Qt::Key_Enter);
    EXPECT_EQ(m_chooser.timesAsked, 0);
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->objectName(), QLatin1String(object_name::kAboutDialog));
    // Closes the modal dialog so that it does not stay open beyond this test.
    about->close();
}

TEST_F(MainWindowTest, EnterDoesNothingWhileOpenIsDisabled) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click(object_name::kOpenButton);
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_Return);
    // The one request is from the click that started the load; Enter must not add a second.
    EXPECT_EQ(m_chooser.timesAsked, 1);
    // Stops the load and waits for its end, so the test does not finish with work still running.
    click(object_name::kQuitButton);
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(MainWindowTest, OpenHasTheFocusAgainAfterTheCommandItStarted) {
    button(object_name::kOpenButton)->setFocus();
    openThroughDialog(writeFile("a.txt", "a\na\n"));
    // Open is disabled during the load, and a disabled widget cannot hold the focus, so the window
    // has to give it back afterwards.
    EXPECT_EQ(QApplication::focusWidget(), button(object_name::kOpenButton));
    button(object_name::kScanButton)->setFocus();
    click(object_name::kScanButton);
    ASSERT_TRUE(waitUntilIdle());
    // The focus goes to Open even though Scan was the button pressed, since Scan is disabled once
    // the scan is over.
    EXPECT_EQ(QApplication::focusWidget(), button(object_name::kOpenButton));
}

TEST_F(MainWindowTest, AFileFromTheCommandLineLeavesTheFocusOnOpen) {
    QWidget elsewhere;  // the program's window is not yet the active one
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    window().openFile(writeFile("a.txt", "a\n"));
    ASSERT_TRUE(waitUntilIdle());
    // Asks the window which of its widgets would get the focus. QApplication::focusWidget() would
    // not do, because it reports on the active window, and that is the other one here.
    EXPECT_EQ(window().focusWidget(), button(object_name::kOpenButton));
}

TEST_F(MainWindowTest, ClosingWhileLoadingStopsTheLoadFirst) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click(object_name::kOpenButton);
    ASSERT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
    // close() returns false because the request is put off, not dropped: the window stays visible
    // while the load stops and then hides without being asked again.
    EXPECT_FALSE(window().close()) << "the window waits for the load to see the stop";
    EXPECT_TRUE(window().isVisible());
    ASSERT_TRUE(runEventsUntil([this] { return !window().isVisible(); }));
    EXPECT_EQ(window().activity(), Activity::Idle);
    EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Quit"));
    EXPECT_EQ(statusText(), QLatin1String("File Loaded (Incomplete)"));
    // Closing the window takes another path than the Quit button, so the count of program ends
    // stays at zero.
    EXPECT_EQ(m_programEnds, 0);
    QTest::qWait(20);  // a slice asked for before the close finds nothing to do
    // Destroys the window within the test, after the queued events have run, so a fault in its
    // destruction shows up here.
    m_window.reset();
}

TEST_F(MainWindowTest, ClosingWhileScanningStopsTheScanFirst) {
    createWindow(slowPacing());
    openThroughDialog(writeLargeFile(400'000));
    // Holds the scan ahead of partitioning, so it is certain to be unfinished when close() is
    // called; a finished scan would let the window close at once.
    m_scanHold.holdBefore(DuplicateScan::Phase::Partitioning);
    click(object_name::kScanButton);
    ASSERT_TRUE(m_scanHold.waitUntilHeld());
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(window().isVisible());
    ASSERT_TRUE(runEventsUntil([this] { return !window().isVisible(); }));
    EXPECT_TRUE(statusText().endsWith(QLatin1String(" (Scan Interuppted)")));
    m_window.reset();
}

}  // namespace
}  // namespace lintwin::testing
