// Input that outlasts what it was aimed at: keys held down until they repeat, and a press on
// Stop that is released after the work has ended.
#include "window_fixture.h"

#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

namespace lintwin::testing {
namespace {

class HeldInputTest : public WindowTest {
protected:
    // Holds `key` down in the window that has the focus, as the window system reports it:
    // one press, then `repeats` repeated releases and presses, then the release.
    static void holdKey(Qt::Key key, int repeats) {
        const auto send = [key](bool press, bool repeated) {
            QWindow* target = QGuiApplication::focusWindow();
            ASSERT_NE(target, nullptr);
            QTest::simulateEvent(target, press, key, {}, {}, repeated);
        };
        send(true, false);
        for (int i = 0; i < repeats; ++i) {
            send(false, true);
            send(true, true);
        }
        send(false, false);
    }
};

TEST_F(HeldInputTest, HeldEscStopsTheLoadAndDoesNotGoOnToQuit) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click("cmdOpen");
    ASSERT_EQ(button("cmdQuit")->text(), QLatin1String("Stop"));
    holdKey(Qt::Key_Escape, 30);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("File Loaded (Incomplete)"));
    EXPECT_EQ(m_programEnds, 0);

    holdKey(Qt::Key_Escape, 0);  // a press of its own still quits
    EXPECT_EQ(m_programEnds, 1);
}

TEST_F(HeldInputTest, HeldEnterOpensOneDialog) {
    for (const char* focus : {"cmdOpen", "lstShow", "List2"}) {
        SCOPED_TRACE(focus);
        m_chooser.timesAsked = 0;
        child<QWidget>(focus)->setFocus();
        holdKey(Qt::Key_Return, 10);
        holdKey(Qt::Key_Enter, 10);
        EXPECT_EQ(m_chooser.timesAsked, 2);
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
