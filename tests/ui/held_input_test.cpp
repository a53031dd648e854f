// Input that outlasts what it was aimed at: keys held down until they repeat, a key whose
// press closed a dialog and whose release goes elsewhere or nowhere, and a press on Stop that
// is released after the work has ended.
#include "platform/file_dialog_chooser.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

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
        s_clock += 1000;
        const auto send = [key](bool press, bool repeated) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            sendKey(target, press, key, repeated);
        };
        send(true, false);
        for (int i = 0; i < repeats; ++i) {
            s_clock += 30;
            if (style != Repeats::PressesOnly) {
                send(false, style == Repeats::Marked);
            }
            send(true, style == Repeats::Marked);
        }
        s_clock += 30;
        send(false, false);
    }

    // A press of `key` a second after anything before it, whose release is not sent here.
    static void pressOnly(QWidget* target, Qt::Key key) {
        s_clock += 1000;
        sendKey(target, true, key, false);
    }

private:
    static void sendKey(QWidget* target, bool press, Qt::Key key, bool repeated) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, {}, {}, repeated);
        event.setTimestamp(s_clock);
        QApplication::sendEvent(target, &event);
    }

    static inline ulong s_clock = 1'000'000;  // window system time, in milliseconds
};

TEST_F(HeldInputTest, HeldEscStopsTheLoadAndDoesNotGoOnToQuit) {
    for (const Repeats style : kRepeatStyles) {
        SCOPED_TRACE(static_cast<int>(style));
        createWindow(slowPacing());
        m_programEnds = 0;
        m_chooser.answers.push_back(writeLargeFile(400'000));
        click(object_name::kOpenButton);
        ASSERT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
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
        for (const char* focus :
             {object_name::kOpenButton, object_name::kSourceList, object_name::kResultsList}) {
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
    button(object_name::kAboutButton)->setFocus();
    holdKey(Qt::Key_Return, 10);
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->objectName(), QLatin1String(object_name::kAboutDialog));
    EXPECT_EQ(window().findChildren<QDialog*>().size(), 1);
    EXPECT_EQ(m_chooser.timesAsked, 0);
    about->close();
}

// The release of an Enter that went where this program does not see it: the next press of
// Enter is a new one, though nothing released the first.
TEST_F(HeldInputTest, APressAfterAReleaseOutOfSightIsANewPress) {
    const auto nothing = [](QWidget&) {};
    const auto deactivate = [](QWidget&) { QApplication::setActiveWindow(nullptr); };
    // As the window system reports it: no window of the program is active, and nor is it.
    const auto anotherProgramTakesTheKeyboard = [](QWidget&) {
        QApplication::setActiveWindow(nullptr);
        QEvent inactive(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &inactive);
    };
    const struct {
        const char* name;
        std::function<void(QWidget& window)> beforePress;
        std::function<void(QWidget& window)> loseTheRelease;
    } cases[] = {
        {"the window lost the keyboard", nothing, deactivate},
        {"another program took the keyboard from another of this program's windows",
         [](QWidget& window) {
             auto* other = new QWidget(&window, Qt::Window);
             other->show();
             QApplication::setActiveWindow(other);
         },
         anotherProgramTakesTheKeyboard},
        {"the window, not the active one, was hidden and shown again", deactivate,
         [](QWidget& window) {
             window.hide();
             window.show();
         }},
        {"a modal dialog held the window off", nothing,
         [](QWidget& window) {
             QDialog dialog(&window);
             dialog.setModal(true);
             dialog.show();
             dialog.hide();
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        createWindow();
        m_chooser.timesAsked = 0;
        QWidget* open = button(object_name::kOpenButton);
        open->setFocus();
        row.beforePress(window());
        pressOnly(open, Qt::Key_Return);
        row.loseTheRelease(window());
        pressOnly(open, Qt::Key_Return);
        EXPECT_EQ(m_chooser.timesAsked, 2);
    }
}

TEST_F(HeldInputTest, APressOnStopReleasedAfterTheWorkEndedIsNoQuit) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(20'000));
    for (const char* command :
         {object_name::kOpenButton, object_name::kScanButton}) {  // a load, then a scan
        SCOPED_TRACE(command);
        click(command);
        ASSERT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
        QTest::mousePress(button(object_name::kQuitButton), Qt::LeftButton);
        ASSERT_TRUE(waitUntilIdle());
        QTest::mouseRelease(button(object_name::kQuitButton), Qt::LeftButton);
        EXPECT_EQ(m_programEnds, 0);
    }
    click(object_name::kQuitButton);  // a click that began on Quit still quits
    EXPECT_EQ(m_programEnds, 1);
}

// Where the release of a key goes once its press has closed the window it went to: lost with
// that window, or to the main window that has the keyboard again.
enum class LostRelease { Nowhere, ToTheMainWindow };
constexpr LostRelease kLostReleases[] = {LostRelease::Nowhere, LostRelease::ToTheMainWindow};

const char* describe(LostRelease where) {
    return where == LostRelease::Nowhere ? "release lost" : "release to the main window";
}

// The real Select Text File dialog, answered at the keyboard. Keys go in the way the window
// system's do, so a window held off by a modal dialog never gets them, as on a desktop.
class DialogKeysTest : public WindowTest {
protected:
    DialogKeysTest() { createWindow({}, &m_dialogChooser); }

    QWindow* mainWindow() { return window().windowHandle(); }

    static void sendKey(QWindow* target, bool press, Qt::Key key, bool repeated = false) {
        if (press && !repeated) {
            // Qt stamps these keys with its own millisecond clock; a person's next press never
            // comes in the millisecond of the last release.
            QTest::qWait(2);
        }
        const QString text = key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r");
        QTest::simulateEvent(target, press, key, {}, text, repeated);
    }

    // The release of `key` whose press closed the window it went to.
    void releaseAfterClosing(LostRelease where, Qt::Key key) {
        if (where == LostRelease::ToTheMainWindow) {
            sendKey(mainWindow(), false, key);
        }
    }

    // Runs `open`, which brings up the dialog, and meanwhile `answer` on the dialog from inside
    // the dialog's own event loop. False when no dialog came up. A dialog still up after
    // `answer` ignored its keys; it is cancelled so that the test goes on.
    static bool answerDialog(const std::function<void()>& open,
                             const std::function<void(QFileDialog&)>& answer) {
        bool answered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            poll.stop();
            answered = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            answer(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog ignored its last key";
                dialog->reject();
            }
        });
        poll.start();
        open();
        return answered;
    }

    static void pressInDialog(QFileDialog& dialog, Qt::Key key) {
        sendKey(dialog.windowHandle(), true, key);
    }

    // Types `path` into the dialog and presses Enter, which opens the file.
    static void typeAndEnter(QFileDialog& dialog, const std::string& path) {
        for (const char c : path) {
            QTest::keyClick(dialog.windowHandle(), c);
        }
        pressInDialog(dialog, Qt::Key_Return);
    }

    // Presses Enter on the Open button; with the dialog up, lets the key go, which the main
    // window held off by the dialog never hears.
    void pressEnterOnOpen(const std::function<void(QFileDialog&)>& answer) {
        button(object_name::kOpenButton)->setFocus();
        EXPECT_TRUE(answerDialog([this] { sendKey(mainWindow(), true, Qt::Key_Return); },
                                 [this, &answer](QFileDialog& dialog) {
                                     sendKey(mainWindow(), false, Qt::Key_Return);
                                     answer(dialog);
                                 }));
    }

    void clickOpen(const std::function<void(QFileDialog&)>& answer) {
        EXPECT_TRUE(answerDialog([this] { click(object_name::kOpenButton); }, answer));
    }

    std::string writeNumberedFile(int number) {
        const std::string line = "line of file " + std::to_string(number) + "\n";
        return writeFile("file" + std::to_string(number) + ".txt", line + line);
    }

    void expectFileShown(int number) {
        ASSERT_TRUE(waitUntilIdle());
        const QString line = QStringLiteral("line of file %1").arg(number);
        EXPECT_EQ(rows(object_name::kSourceList), QStringList({line, line}));
        EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
    }

    FileDialogChooser m_dialogChooser;
};

TEST_F(DialogKeysTest, EnterInTheDialogOpensOneFileAfterAnother) {
    for (const bool byClick : {false, true}) {
        for (const LostRelease where : kLostReleases) {
            SCOPED_TRACE(std::string(byClick ? "Open clicked, " : "Enter on Open, ") +
                         describe(where));
            createWindow({}, &m_dialogChooser);
            for (int number = 1; number <= 3; ++number) {
                SCOPED_TRACE(number);
                const std::string path = writeNumberedFile(number);
                const auto answer = [&path](QFileDialog& dialog) { typeAndEnter(dialog, path); };
                byClick ? clickOpen(answer) : pressEnterOnOpen(answer);
                releaseAfterClosing(where, Qt::Key_Return);
                expectFileShown(number);
            }
        }
    }
}

TEST_F(DialogKeysTest, EscThatCancelledTheDialogLeavesEscAndEnterWorking) {
    for (const LostRelease where : kLostReleases) {
        SCOPED_TRACE(describe(where));
        createWindow({}, &m_dialogChooser);
        m_programEnds = 0;
        for (int cancel = 0; cancel < 2; ++cancel) {
            SCOPED_TRACE(cancel);
            clickOpen([](QFileDialog& dialog) { pressInDialog(dialog, Qt::Key_Escape); });
            releaseAfterClosing(where, Qt::Key_Escape);
        }
        const std::string path = writeNumberedFile(1);
        pressEnterOnOpen([&path](QFileDialog& dialog) { typeAndEnter(dialog, path); });
        releaseAfterClosing(where, Qt::Key_Return);
        expectFileShown(1);

        sendKey(mainWindow(), true, Qt::Key_Escape);
        sendKey(mainWindow(), false, Qt::Key_Escape);
        EXPECT_EQ(m_programEnds, 1);
    }
}

TEST_F(DialogKeysTest, EnterThatClosedAboutLeavesEnterWorkingInTheDialog) {
    for (const LostRelease where : kLostReleases) {
        SCOPED_TRACE(describe(where));
        createWindow({}, &m_dialogChooser);
        button(object_name::kAboutButton)->setFocus();
        sendKey(mainWindow(), true, Qt::Key_Return);
        QPointer<QWidget> about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        ASSERT_EQ(about->objectName(), QLatin1String(object_name::kAboutDialog));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
        sendKey(mainWindow(), false, Qt::Key_Return);  // held off by About

        sendKey(about->windowHandle(), true, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&about] { return about.isNull(); }));
        releaseAfterClosing(where, Qt::Key_Return);

        const std::string path = writeNumberedFile(1);
        clickOpen([&path](QFileDialog& dialog) { typeAndEnter(dialog, path); });
        releaseAfterClosing(where, Qt::Key_Return);
        expectFileShown(1);
    }
}

// As a desktop reports it: the repeats of an Esc that cancelled the dialog go to the window
// beneath, marked, and then the release.
TEST_F(DialogKeysTest, HeldEscThatCancelledTheDialogDoesNotGoOnToQuit) {
    clickOpen([](QFileDialog& dialog) { pressInDialog(dialog, Qt::Key_Escape); });
    for (int i = 0; i < 10; ++i) {
        sendKey(mainWindow(), false, Qt::Key_Escape, true);
        sendKey(mainWindow(), true, Qt::Key_Escape, true);
    }
    sendKey(mainWindow(), false, Qt::Key_Escape);
    EXPECT_EQ(m_programEnds, 0);
}

}  // namespace
}  // namespace lintwin::testing
