// The window's own keys: F5 reads the file again, Ctrl+O opens, Ctrl+Q quits when idle.
#include "window_fixture.h"

#include <QFile>
#include <QTest>

namespace lintwin::testing {
namespace {

// Sends shortcuts to the window as key events and judges them by its activity, list rows, status
// text and the counts of dialogs and program ends. Each test goes through press, which waits for
// the window to be active before it sends the key to the source list. Loads finish later, so the
// tests call waitUntilIdle before they read rows or status.
class WindowKeysTest : public WindowTest {
protected:
    // Shortcuts answer only in the active window.
    void press(QKeyCombination keys) {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().isActiveWindow(); }));
        QTest::keyClick(list(object_name::kSourceList), keys.key(), keys.keyboardModifiers());
    }
};

TEST_F(WindowKeysTest, F5ReadsTheOpenFileAgainAsItIsNow) {
    press(Qt::Key_F5);
    EXPECT_EQ(window().activity(), Activity::Idle) << "nothing open, nothing to read again";

    const std::string path = writeFile("notes.txt", "a\nb\na\n");
    openAndScan(path);
    ASSERT_EQ(rows(object_name::kResultsList).size(), 2);
    // The same path gets new content, so only a fresh read of the file can turn a, b, a into c, d.
    writeFile("notes.txt", "c\nd\n");
    press(Qt::Key_F5);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"c", "d"}));
    EXPECT_TRUE(rows(object_name::kResultsList).isEmpty()) << "the old results went";
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());

    QFile::remove(QString::fromStdString(path));
    press(Qt::Key_F5);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(statusText().startsWith(QString::fromStdString("Cannot read " + path)))
        << statusText().toStdString();
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"c", "d"})) << "the lists keep theirs";
}

TEST_F(WindowKeysTest, CtrlOOpensAndWaitsWhileBusy) {
    // The pacing and the 400,000 lines keep the load running long enough for the second Ctrl+O to
    // arrive during it.
    createWindow(slowPacing());
    const std::string large = writeLargeFile(400'000);
    m_chooser.answers.push_back(large);
    // A second answer stands ready, so a dialog opened during the load would raise timesAsked to
    // 2.
    m_chooser.answers.push_back(writeFile("other.txt", "x\n"));
    press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(m_chooser.timesAsked, 1);
    ASSERT_EQ(window().activity(), Activity::Loading);
    press(Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(m_chooser.timesAsked, 1) << "no dialog while loading";
    ASSERT_TRUE(waitUntilIdle(60000));
    EXPECT_EQ(rows(object_name::kSourceList).size(), 400'000);
}

TEST_F(WindowKeysTest, CtrlQQuitsWhenIdleButNeverStopsACommand) {
    createWindow(slowPacing());
    m_chooser.answers.push_back(writeLargeFile(400'000));
    click(object_name::kOpenButton);
    ASSERT_EQ(window().activity(), Activity::Loading);
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(m_programEnds, 0);
    EXPECT_EQ(window().activity(), Activity::Loading) << "the load goes on";
    ASSERT_TRUE(waitUntilIdle(60000));
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));

    // The same key now counts one end, which shows that the running load was what held it back.
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(m_programEnds, 1);
}

}  // namespace
}  // namespace lintwin::testing
