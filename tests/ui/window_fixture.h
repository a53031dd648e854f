#pragma once

#include "platform/link_opener.h"
#include "platform/posix_file_access.h"
#include "platform/save_file_chooser.h"
#include "platform/text_file_chooser.h"
#include "support/scan_hold.h"
#include "ui/main_window.h"
#include "ui/object_names.h"

#include <QAbstractButton>
#include <QListView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lintwin::testing {

// Answers the open-file dialog from a list, in order; cancels once the list is used up.
class ScriptedChooser final : public TextFileChooser {
public:
    std::deque<std::optional<std::string>> answers;
    int timesAsked = 0;

    std::optional<std::string> chooseTextFile(QWidget* parent) override;
};

// Answers the save dialog and the question before replacing a file, and records both.
class ScriptedSaveChooser final : public SaveFileChooser {
public:
    std::optional<std::string> answer;  // the path chosen; nothing cancels
    bool replace = false;
    std::vector<std::string> proposed;
    std::vector<std::string> questions;  // each path asked about, marked when the open file

    std::optional<std::string> chooseSaveFile(QWidget*, const std::string& proposedPath) override {
        proposed.push_back(proposedPath);
        return answer;
    }
    bool confirmReplace(QWidget*, const std::string& path, bool isOpenFile) override {
        questions.push_back(path + (isOpenFile ? " (open file)" : ""));
        return replace;
    }
};

class RecordingLinkOpener final : public LinkOpener {
public:
    std::vector<QUrl> opened;
    bool succeeds = true;

    bool openLink(const QUrl& link) override {
        opened.push_back(link);
        return succeeds;
    }
};

// Runs the event loop until `done` holds, checking it between passes; false on timeout.
// Unlike QTest::qWaitFor, which handles one round of events per 10 ms, this lets work done
// a slice or a batch at a time run at its own pace.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// Loading, saving and copying in slices of one unit with progress at every slice, so a big
// file takes many slices. A scan runs on its thread as ever.
WorkPacing slowPacing();

// The real main window on real files in a temporary folder, with the dialog, the links and
// the end of the program answered by the test.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // A new window, which asks `chooser` for the file to open in place of the scripted one,
    // and whose commands may plan with `memoryAvailable`. Its scans answer to m_scanHold.
    void createWindow(WorkPacing pacing = {}, TextFileChooser* chooser = nullptr,
                      MemoryProbe memoryAvailable = windowMemoryAvailable);

    // Writes `bytes` to a new file and returns its path.
    std::string writeFile(const std::string& name, const std::string& bytes);
    // A file of `lineCount` lines "line N" in which every tenth line repeats line 1.
    std::string writeLargeFile(std::size_t lineCount);

    template <typename Widget>
    Widget* child(const char* name) const {
        auto* found = m_window->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(name); }
    QListView* list(const char* name) const { return child<QListView>(name); }

    void click(const char* buttonName);
    // Waits until the running load or scan has ended; false on timeout.
    bool waitUntilIdle(int timeoutMs = 20000);
    // Opens `path` through the Open button and waits for the load to end.
    void openThroughDialog(const std::string& path);
    void openAndScan(const std::string& path);

    QString statusText() const;
    QStringList rows(const char* listName) const;
    // Clicks row `row` of a list with the left button, or another, at the row's centre.
    void clickRow(const char* listName, int row, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {});

    MainWindow& window() { return *m_window; }

    QTemporaryDir m_folder;
    PosixFileAccess m_files;
    ScriptedChooser m_chooser;
    ScriptedSaveChooser m_saveChooser;
    RecordingLinkOpener m_links;
    int m_programEnds = 0;
    ScanHold m_scanHold;
    std::unique_ptr<MainWindow> m_window;
};

}  // namespace lintwin::testing
