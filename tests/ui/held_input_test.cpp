// Input that outlasts what it was aimed at: keys held down until they repeat, and a press on
// Stop that is released after the work has ended.
#include "window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

namespace lintwin::testing {
namespace {

// How a window system reports a key held down: repeated releases and presses marked as
// repeats, press after press with no release between, or a release and a press at one and
// the same moment, unmarked.
enum class Repeats { Marked, PressesOnly, UnmarkedPairs };
constexpr Repeats kRepeatStyles[] = {Repeats::Marked, Repeats::PressesOnly, Repeats::UnmarkedPairs};

class HeldInputTest : public WindowTest {
protected:
    // Holds `key` down in the widget that has the focus, as the window system reports it:
    // one press, `repeats` repeats 30 ms apart, then the release 30 ms after the last.
    static void holdKey(Qt::Key key, int repeats, Repeats style = Repeats::Marked) {
        static ulong clock = 1'000'000;  // window system time, in milliseconds
        clock += 1000;
        const auto send = [key](bool press, bool repeated) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, {}, {}, repeated);
            event.setTimestamp(clock);
            QApplication::sendEvent(target, &event);
        };
        send(true, false);
        for (int i = 0; i < repeats; ++i) {
            clock += 30;
            if (style != Repeats::PressesOnly) {
                send(false, style == Repeats::Marked);
            }
            send(true, style == Repeats::Marked);
        }
        clock += 30;
        send(false, false);
    }
};

TEST_F(HeldInputTest, HeldEscStopsTheLoadAndDoesNotGoOnToQuit) {
    for (const Repeats style : kRepeatStyles) {
        SCOPED_TRACE(static_cast<int>(style));
        createWindow(slowPacing());
        m_programEnds = 0;
        m_chooser.answers.push_back(writeLargeFile(400'000));
        click("cmdOpen");
        ASSERT_EQ(button("cmdQuit")->text(), QLatin1String("Stop"));
        holdKey(Qt::Key_Escape, 30, style);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(statusText(), QLatin1String("File Loaded (Incomplete)"));
        EXPECT_EQ(m_programEnds, 0);

        holdKey(Qt::Key_Escape, 0);  // a press of its own still quits
        EXPECT_EQ(m_programEnds, 1);
    }
}

// Without a window manager a window may get keys without being the active one.
TEST_F(HeldInputTest, APressInAWindowThatIsNotActiveRunsItsCommand) {
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QWindow* window = this->window().windowHandle();
    QTest::simulateEvent(window, true, Qt::Key_Escape, {}, {}, false);
    QTest::simulateEvent(window, false, Qt::Key_Escape, {}, {}, false);
    EXPECT_EQ(m_programEnds, 1);
}

TEST_F(HeldInputTest, HeldEnterOpensOneDialog) {
    for (const Repeats style : kRepeatStyles) {
        for (const char* focus : {"cmdOpen", "lstShow", "List2"}) {
            SCOPED_TRACE(focus);
            m_chooser.timesAsked = 0;
            child<QWidget>(focus)->setFocus();
            holdKey(Qt::Key_Return, 10, style);
            holdKey(Qt::Key_Enter, 10, style);
            EXPECT_EQ(m_chooser.timesAsked, 2);
        }
    }
}

TEST_F(HeldInputTest, HeldEnterOnAboutLeavesTheOneDialogOpen) {
    button("Command1")->setFocus();
    holdKey(Qt::Key_Return, 10);
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->objectName(), QLatin1String("frmAbout"));
    EXPECT_EQ(window().findChildren<QDialog*>().size(), 1);
    EXPECT_EQ(m_chooser.timesAsked, 0);
    about->close();
}

TEST_F(HeldInputTest, APressOnStopReleasedAfterTheWorkEndedIsNoQuit) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(20'000));
    for (const char* command : {"cmdOpen", "cmdStart"}) {  // a load, then a scan
        SCOPED_TRACE(command);
        click(command);
        ASSERT_EQ(button("cmdQuit")->text(), QLatin1String("Stop"));
        QTest::mousePress(button("cmdQuit"), Qt::LeftButton);
        ASSERT_TRUE(waitUntilIdle());
        QTest::mouseRelease(button("cmdQuit"), Qt::LeftButton);
        EXPECT_EQ(m_programEnds, 0);
    }
    click("cmdQuit");  // a click that began on Quit still quits
    EXPECT_EQ(m_programEnds, 1);
}

}  // namespace
}  // namespace lintwin::testing
