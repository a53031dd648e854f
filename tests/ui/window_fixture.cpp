/*
 * Builds a real main window on scripted dialogs and real files, and drives it with simulated mouse
 * clicks. Every window gets the fixture's own services, so a test queues answers in them
 * beforehand and reads afterwards what was asked or counted. Clicks only start work; the waiting
 * methods then run the event loop until the window's activity is idle. Each call of createWindow
 * replaces the window, while the services and their records carry over.
 */
#include "window_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace lintwin::testing {

// An empty optional in the list cancels at that point, and later answers are still used. Cancelled
// calls are counted as well.
std::optional<std::string> ScriptedChooser::chooseTextFile(QWidget*) {
    ++timesAsked;
    if (answers.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

WorkPacing slowPacing() {
    WorkPacing pacing;
    pacing.unitsPerSlice = 1;
    pacing.progressInterval = std::chrono::milliseconds(0);
    return pacing;
}

WindowTest::WindowTest() {
    createWindow();
}

// The window is declared last and so destroyed first, while the members its services and callback
// use still exist.
WindowTest::~WindowTest() = default;

void WindowTest::createWindow(WorkPacing pacing, TextFileChooser* chooser,
                              MemoryProbe memoryAvailable) {
    // The old window goes before the new one is built, so the two never share the services. The
    // hook set next replaces any that the caller put in the pacing.
    m_window.reset();
    pacing.beforeScanPhase = m_scanHold.hook();
    m_window = std::make_unique<MainWindow>(
        WindowServices{.files = m_files,
                       .chooser = chooser != nullptr ? *chooser : m_chooser,
                       .saveChooser = m_saveChooser,
                       .links = m_links,
                       .endProgram = [this] { ++m_programEnds; },
                       .pacing = pacing,
                       .memoryAvailable = std::move(memoryAvailable)});
    m_window->showCentred();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

std::string WindowTest::writeFile(const std::string& name, const std::string& bytes) {
    const QString path = m_folder.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return QFile::encodeName(path).toStdString();
}

std::string WindowTest::writeLargeFile(std::size_t lineCount) {
    std::string bytes;
    bytes.reserve(lineCount * 16);
    for (std::size_t i = 1; i <= lineCount; ++i) {
        bytes += i % 10 == 0 ? std::string("line 1") : "line " + std::to_string(i);
        bytes += '\n';
    }
    return writeFile("large.txt", bytes);
}

void WindowTest::click(const char* buttonName) {
    QTest::mouseClick(button(buttonName), Qt::LeftButton);
}

bool WindowTest::waitUntilIdle(int timeoutMs) {
    return runEventsUntil([this] { return m_window->activity() == Activity::Idle; }, timeoutMs);
}

void WindowTest::openThroughDialog(const std::string& path) {
    // The answer has to be queued before the click, because the click is what asks for it.
    m_chooser.answers.push_back(path);
    click(object_name::kOpenButton);
    ASSERT_TRUE(waitUntilIdle());
}

void WindowTest::openAndScan(const std::string& path) {
    openThroughDialog(path);
    click(object_name::kScanButton);
    ASSERT_TRUE(waitUntilIdle());
}

QString WindowTest::statusText() const {
    return child<QLabel>(object_name::kStatusText)->text();
}

QStringList WindowTest::rows(const char* listName) const {
    const QAbstractItemModel* model = list(listName)->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, 0).data().toString();
    }
    return texts;
}

void WindowTest::clickRow(const char* listName, int row, Qt::MouseButton mouseButton,
                          Qt::KeyboardModifiers modifiers) {
    QListView* view = list(listName);
    const QModelIndex index = view->model()->index(row, 0);
    // The row is scrolled into view first, since a row outside the viewport has no place where a
    // click could hit it.
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), mouseButton, modifiers, centre);
}

}  // namespace lintwin::testing
