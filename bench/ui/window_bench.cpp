// Loads and scans a large file in the real window (on the offscreen platform unless told
// otherwise) and reports how long the event loop was kept from handling events, and how
// soon a Stop click takes effect.
#include "detection_time.h"
#include "event_loop_gaps.h"
#include "line_generator.h"
#include "parse_number.h"
#include "platform/file_dialog_save_chooser.h"
#include "platform/link_opener.h"
#include "platform/posix_file_access.h"
#include "platform/text_file_chooser.h"
#include "scan_phase_watch.h"
#include "ui/main_window.h"
#include "ui/object_names.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using lintwin::bench::EventLoopGaps;
using lintwin::bench::parseNumber;
using lintwin::bench::ScanPhaseWatch;
using Clock = std::chrono::steady_clock;

// The defaults named here repeat those of Options, and the 30% repeats the duplicateShare that
// writeGeneratedFile() leaves at its default, so a change to one needs the other. The text must
// stay a whole literal, since main() passes data() to fputs, which reads up to the terminating
// null.
constexpr std::string_view kUsage =
    "Usage: window-bench [--file PATH | --lines N | --long-lines MB] [--stop-after MS,...]\n"
    "                    [--stop-in-phases]\n"
    "Loads and scans a file in the real window, copies the line of the first result and then\n"
    "all entries, finds a text in either list, scrolls the numbered source and selects a\n"
    "source line's entry, and reports the longest time the event loop went without handling\n"
    "an event, the memory the copy of all entries took, and how long Stop took to take\n"
    "effect.\n"
    "\n"
    "  --file PATH         the file to load (default: generate one)\n"
    "  --lines N           lines of the generated file, 30% in duplicate groups (10000000)\n"
    "  --long-lines MB     generate instead two equal lines of MB megabytes each, with a\n"
    "                      short line between them\n"
    "  --stop-after LIST   click Stop this many milliseconds into a load and into a scan\n"
    "                      (50,200,500)\n"
    "  --stop-in-phases    after the first load and scan, click Stop in each phase of a load\n"
    "                      and of a scan, and in the key making of an ignore-case scan,\n"
    "                      instead of the other commands\n";

// Both targets are printed beside the measured figures and decide nothing: a run that exceeds them
// still ends with status 0.
constexpr double kGapTargetMs = 50;
constexpr double kStopTargetMs = 50;
// Long enough for the lists to lay out ten million rows in the background.
constexpr int kSettleMs = 1500;

// main() picks the input in this order: a non-empty file, then long lines when their size is above
// 0, then generated lines. So --lines has no effect beside either of the others. A non-empty error
// means that parsing stopped there and the remaining fields may still hold their defaults.
struct Options {
    std::string file;
    std::uint64_t lines = 10'000'000;
    std::uint64_t longLineMegabytes = 0;
    std::vector<int> stopAfterMs{50, 200, 500};
    bool stopInPhases = false;
    bool help = false;
    std::string error;
};

// Reads the arguments from left to right and stops at the first error, so one message at most is
// reported. --help returns at once and leaves whatever follows it unread. An option given twice
// keeps its last value.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help") {
            options.help = true;
            return options;
        }
        if (name == "--stop-in-phases") {
            options.stopInPhases = true;
            continue;
        }
        // From here on an option takes the next argument as its value, whatever it looks like. The
        // two flags without a value are handled above, so that they may also stand last.
        if (i + 1 >= argc) {
            options.error = "missing value for " + std::string(name);
            return options;
        }
        const std::string_view value = argv[++i];
        if (name == "--file") {
            options.file = value;
        } else if (name == "--lines") {
            if (!parseNumber(value, options.lines) || options.lines == 0) {
                options.error = "--lines wants a whole number above 0";
            }
        } else if (name == "--long-lines") {
            if (!parseNumber(value, options.longLineMegabytes) || options.longLineMegabytes == 0) {
                options.error = "--long-lines wants a whole number of megabytes above 0";
            }
        } else if (name == "--stop-after") {
            // The given list replaces the default one instead of adding to it. An empty value
            // leaves it empty, and main() then clicks no Stop at all.
            options.stopAfterMs.clear();
            std::string_view rest = value;
            // Takes one number off the front per round. For 50,200 the first round reads 50 and
            // leaves 200; the second finds no comma, so substr takes all that is left and rest
            // becomes empty. A comma at the end is accepted, while an empty item before a comma
            // fails to parse.
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                int ms = 0;
                if (!parseNumber(rest.substr(0, comma), ms) || ms < 0) {
                    options.error = "--stop-after wants milliseconds separated by commas";
                    return options;
                }
                options.stopAfterMs.push_back(ms);
                rest =
                    comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else {
            options.error = "unknown option " + std::string(name);
        }
        if (!options.error.empty()) {
            return options;
        }
    }
    return options;
}

// Answers each request with the same path, so that the Open button can be clicked again and again
// without a dialog and each load reads the same file.
class GivenFile final : public lintwin::TextFileChooser {
public:
    explicit GivenFile(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> chooseTextFile(QWidget*) override { return m_path; }

private:
    std::string m_path;
};

// Refuses each link, so that a run cannot start another program.
class NoLinks final : public lintwin::LinkOpener {
public:
    bool openLink(const QUrl&) override { return false; }
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Drives the window's buttons and watches the event loop while the commands run.
class WindowBench {
public:
    // Looks up the widgets once by object name. child() ends the program when one is absent, so
    // the methods below use these pointers without a null check.
    explicit WindowBench(lintwin::MainWindow& window)
        : m_window(window),
          m_open(child<QAbstractButton>(lintwin::object_name::kOpenButton)),
          m_scan(child<QAbstractButton>(lintwin::object_name::kScanButton)),
          m_quit(child<QAbstractButton>(lintwin::object_name::kQuitButton)),
          m_status(child<QLabel>(lintwin::object_name::kStatusText)),
          m_source(child<QListView>(lintwin::object_name::kSourceList)),
          m_results(child<QListView>(lintwin::object_name::kResultsList)),
          m_copy(child<QAction>(lintwin::object_name::kCopyEntry)),
          m_copyAll(child<QAction>(lintwin::object_name::kCopyAllEntry)),
          m_largestFirst(child<QAction>(lintwin::object_name::kLargestFirstEntry)),
          m_popup(child<QMenu>(lintwin::object_name::kResultsMenu)) {}

    // What one command showed. seconds covers the command alone where it is measured, while the
    // gaps cover the whole watched time, including the idle time some methods add. About 1% of the
    // gaps are longer than gap99Ms, some 15 of 1,500, which tells one slow event from many.
    struct CommandRun {
        double seconds = 0;
        double longestGapMs = 0;
        double gap99Ms = 0;
        std::size_t events = 0;
        std::string status;
    };

    // Clicks `button` and waits for the command it starts to end.
    CommandRun run(QAbstractButton* button) {
        QEventLoop loop;
        // The timer's callback is also what notices the end of a command: the first tick that
        // finds the window idle quits the loop. The measured time can therefore run past the real
        // end by the wait for that tick.
        m_gaps.start([&] {
            if (idle()) {
                loop.quit();
            }
        });
        const Clock::time_point started = Clock::now();
        button->click();
        // A command that finished inside click() leaves nothing to wait for, so the loop is
        // entered only while the window is busy.
        if (!idle()) {
            loop.exec();
        }
        const Clock::time_point ended = Clock::now();
        // The callback refers to the local loop, so the watch has to stop before this method
        // returns.
        m_gaps.stop();
        return {millisecondsBetween(started, ended) / 1000, m_gaps.longestMs(),
                m_gaps.percentileMs(0.99), m_gaps.count(), m_status->text().toStdString()};
    }

    struct StopRun {
        int afterMs = 0;
        std::optional<double> stopMs;  // nothing when the command ended before the click
        double longestGapMs = 0;
        std::string status;
    };

    // Clicks `button`, and Stop `afterMs` later from outside, as a user's click arrives.
    StopRun stopAfter(QAbstractButton* button, int afterMs) {
        StopRun run = stopWhen(button, [afterMs](const std::atomic<bool>&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        });
        // stopWhen() reports the measured moment of the click; the delay asked for replaces it, so
        // that the printed rows carry the values given on the command line.
        run.afterMs = afterMs;
        return run;
    }

    // Clicks `button`, and Stop from outside once `wait` returns on a thread of its own; it
    // is told when the command has ended.
    StopRun stopWhen(QAbstractButton* button,
                     const std::function<void(const std::atomic<bool>& ended)>& wait) {
        // Two threads share these locals: the user thread writes clickedAt and reads ended, and
        // the window's thread does the rest. Both are atomic for that reason. idleAt and
        // busyWhenClicked are touched on the window's thread alone and need no such care.
        QEventLoop loop;
        Clock::time_point idleAt{};
        std::atomic<bool> ended = false;
        m_gaps.start([&] {
            if (idle()) {
                idleAt = Clock::now();
                ended = true;
                loop.quit();
            }
        });
        std::atomic<Clock::time_point::rep> clickedAt{0};
        bool busyWhenClicked = false;
        const Clock::time_point started = Clock::now();
        button->click();
        std::thread user([&] {
            wait(ended);
            // Taken before the click is queued, so the time the click waits for a busy event loop
            // counts towards the time Stop needs.
            clickedAt = Clock::now().time_since_epoch().count();
            // Widgets may be touched on their own thread only, so the click is queued to the
            // thread of the button. The queued call refers to locals of this method, which is why
            // both branches below process events before returning: the call must have run by then.
            QMetaObject::invokeMethod(
                m_quit,
                [&] {
                    busyWhenClicked = !idle();
                    m_quit->click();
                },
                Qt::QueuedConnection);
        });
        if (!idle()) {
            loop.exec();
        } else {
            // The command ended inside click(). idleAt keeps its zero value, which is earlier than
            // the click and leads to the second branch below.
            ended = true;
        }
        // Joining first makes clickedAt final and guarantees that the click has been queued. A
        // plain sleep in wait is not cut short by ended, so the join can last until the full delay
        // has passed.
        user.join();
        m_gaps.stop();
        StopRun result{0, std::nullopt, m_gaps.longestMs(), m_status->text().toStdString()};
        const Clock::time_point clicked{Clock::duration(clickedAt.load())};
        result.afterMs = static_cast<int>(millisecondsBetween(started, clicked));
        // Compares when the window was seen idle with when the click was made. A click at 200 ms
        // and an idle window at 212.5 ms give a stop time of 12.5 ms. The order of the two times
        // is not enough: a command can end by itself between the click's stamp and its handling.
        // busyWhenClicked tells these apart, and stopMs then stays empty.
        if (idleAt > clicked) {
            // Handled while the command still ran; it then ended when it saw the request.
            QCoreApplication::processEvents();
            if (busyWhenClicked) {
                result.stopMs = millisecondsBetween(clicked, idleAt);
            }
        } else {
            // The command ended first; the click still waits and lands on an idle window.
            QCoreApplication::processEvents();
        }
        return result;
    }

    // Chooses Ignore Case in the Compare dialog, as the popup's entry opens it.
    bool chooseIgnoreCase() {
        // The dialog is searched for right after trigger(), so the entry has to return with the
        // dialog open; a blocking one would hold this method up. False means that the dialog or
        // its box was not found, and the caller then skips the ignore-case part.
        child<QAction>(lintwin::object_name::kCompareEntry)->trigger();
        auto* dialog =
            m_window.findChild<QDialog*>(QLatin1String(lintwin::object_name::kCompareDialog));
        if (dialog == nullptr) {
            return false;
        }
        auto* box =
            dialog->findChild<QCheckBox*>(QLatin1String(lintwin::object_name::kIgnoreCaseBox));
        if (box == nullptr) {
            return false;
        }
        box->setChecked(true);
        dialog->accept();
        // Lets events that accepting the dialog has queued be handled before the caller starts the
        // next command.
        QCoreApplication::processEvents();
        return true;
    }

    // Selects the first result, as a click does, and copies its line; `ms` of the idle
    // window after it are watched too. Nothing when there is no result.
    std::optional<CommandRun> copyFirstResult(int ms) {
        QAbstractItemModel* results = m_results->model();
        if (results->rowCount() == 0) {
            return std::nullopt;
        }
        QEventLoop loop;
        m_gaps.start({});
        Clock::time_point copied{};
        const Clock::time_point started = Clock::now();
        // The work runs from a timer so that it happens inside the loop and shows up as a gap;
        // done before exec() it would block unseen. The idle time starts counting after the copy
        // and does not enter seconds, which ends at copied.
        QTimer::singleShot(0, &loop, [&] {
            m_results->setCurrentIndex(results->index(0, 0));
            m_copy->trigger();
            copied = Clock::now();
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        });
        loop.exec();
        m_gaps.stop();
        return CommandRun{millisecondsBetween(started, copied) / 1000, m_gaps.longestMs(),
                          m_gaps.percentileMs(0.99), m_gaps.count(),
                          std::to_string(QGuiApplication::clipboard()->text().size()) +
                              " characters on the clipboard"};
    }

    struct CopyRun {
        CommandRun command;
        double peakExtraMb = 0;  // the most the process held above what it held before
        double heldExtraMb = 0;  // what it still holds more once the copy has ended
    };

    // Copies all entries, as the popup's entry does, and waits for the copy to end. Nothing
    // when there is no result.
    std::optional<CopyRun> copyAllEntries() {
        if (m_results->model()->rowCount() == 0) {
            return std::nullopt;
        }
        // The popup enables its entries as it opens.
        m_popup->popup(m_results->mapToGlobal(QPoint(4, 4)));
        m_popup->hide();
        // Read once the popup has been opened and hidden, so that memory it needed is not counted
        // as the copy's. The peak is reset right after, which makes peak minus before the extra
        // memory of the copy alone.
        const double before = residentMb("VmRSS:");
        resetPeakResident();
        QEventLoop loop;
        bool triggered = false;
        m_gaps.start([&] {
            // The window is idle until the entry is triggered, so without the flag an early tick
            // would end the loop before the copy had begun.
            if (triggered && idle()) {
                loop.quit();
            }
        });
        const Clock::time_point started = Clock::now();
        QTimer::singleShot(0, &loop, [&] {
            m_copyAll->trigger();
            triggered = true;
        });
        loop.exec();
        const Clock::time_point ended = Clock::now();
        m_gaps.stop();
        // Both are read once the copy has ended. With 300 MB before, a peak of 420 and 310 now,
        // the run reports 120 MB at the peak and 10 MB held.
        const double peak = residentMb("VmHWM:");
        const double after = residentMb("VmRSS:");
        return CopyRun{{millisecondsBetween(started, ended) / 1000, m_gaps.longestMs(),
                        m_gaps.percentileMs(0.99), m_gaps.count(), m_status->text().toStdString()},
                       peak - before,
                       after - before};
    }

    // Chooses the popup's Largest Groups First, which the entry then shows checked or not,
    // and watches `ms` of the idle window after it. Nothing when there is no result.
    std::optional<CommandRun> chooseLargestFirst(int ms) {
        if (m_results->model()->rowCount() == 0) {
            return std::nullopt;
        }
        QEventLoop loop;
        m_gaps.start({});
        Clock::time_point chosen{};
        const Clock::time_point started = Clock::now();
        // Inside the loop, as in copyFirstResult(), so that the time the reordering blocks the
        // window is seen as a gap.
        QTimer::singleShot(0, &loop, [&] {
            m_largestFirst->trigger();
            chosen = Clock::now();
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        });
        loop.exec();
        m_gaps.stop();
        return CommandRun{millisecondsBetween(started, chosen) / 1000, m_gaps.longestMs(),
                          m_gaps.percentileMs(0.99), m_gaps.count(),
                          m_largestFirst->isChecked() ? "largest first" : "scan order"};
    }

    // Watches the idle window for `ms`, while the lists lay out what the command added.
    CommandRun idleFor(int ms) {
        QEventLoop loop;
        m_gaps.start({});
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_gaps.stop();
        // The time is the one asked for, not a measured one; 1500 gives 1.5 s. Dividing by 1000.0
        // keeps the fraction that integer division would drop.
        return {ms / 1000.0, m_gaps.longestMs(), m_gaps.percentileMs(0.99), m_gaps.count(),
                m_status->text().toStdString()};
    }

    // Finds, with Ctrl+F, a text that no row of the list holds, so that every row is read;
    // the run ends when the find label no longer says the search goes on.
    CommandRun findNowhere(const char* listName, const char* fieldName, const char* labelName) {
        QListView* list = child<QListView>(listName);
        auto* label = child<QLabel>(labelName);
        list->setCurrentIndex(list->model()->index(0, 0));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        auto* field = child<QWidget>(fieldName);
        QEventLoop loop;
        // Has to match the window's label text exactly. With any other wording the first tick
        // after the last key would take the search for finished.
        const QString searching = QStringLiteral("Searching...");
        bool typed = false;
        m_gaps.start([&] {
            // Before the last key the label may show an earlier search's outcome or nothing, so it
            // is believed only once typing is done.
            if (typed && label->text() != searching) {
                loop.quit();
            }
        });
        const Clock::time_point started = Clock::now();
        // A key per event, as typing comes: each starts a search that cancels the one before.
        const QString keys = QStringLiteral("no row holds this");
        // The 17 keys are sent one by one with 20 ms between them, so the reported time holds at
        // least 16 pauses, 320 ms, beside the last search.
        qsizetype next = 0;
        // The function schedules itself again through a reference to this variable, so it must
        // live until the loop has ended. The loop is the timers' context object, which keeps a
        // late one from firing after it is gone.
        std::function<void()> typeNext = [&] {
            QTest::keyClicks(field, keys.mid(next++, 1));
            if (next < keys.size()) {
                QTimer::singleShot(20, &loop, typeNext);
            } else {
                typed = true;
            }
        };
        QTimer::singleShot(0, &loop, typeNext);
        loop.exec();
        const Clock::time_point ended = Clock::now();
        m_gaps.stop();
        // Read before Escape is sent, so that the key cannot change what is reported.
        const std::string found = label->text().toStdString();
        QTest::keyClick(field, Qt::Key_Escape);
        return {millisecondsBetween(started, ended) / 1000, m_gaps.longestMs(),
                m_gaps.percentileMs(0.99), m_gaps.count(), found};
    }

    // Scrolls the source list a page at a time from its end upwards for `ms`, painting the
    // rows and their numbers at every step.
    CommandRun scrollNumberedSource(int ms) {
        QScrollBar* bar = m_source->verticalScrollBar();
        bar->setValue(bar->maximum());
        QEventLoop loop;
        std::size_t pages = 0;
        QTimer step;
        QObject::connect(&step, &QTimer::timeout, &loop, [&] {
            // The scroll bar clamps the value at its minimum. A list that reaches its top early
            // goes on being painted there, and those steps count as pages too.
            bar->setValue(bar->value() - bar->pageStep());
            // repaint() paints at once, so each step pays for its own painting; update() would let
            // several steps merge into one.
            m_source->viewport()->repaint();
            ++pages;
        });
        m_gaps.start({});
        step.start(2);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_gaps.stop();
        return {ms / 1000.0, m_gaps.longestMs(), m_gaps.percentileMs(0.99), m_gaps.count(),
                std::to_string(pages) + " pages painted"};
    }

    // Clicks the last source line, and then the one before it: whether repeated or not, each
    // click looks through the results for the line's entry.
    CommandRun clickLastSourceLines() {
        const int rows = m_source->model()->rowCount();
        // Both clicked rows must exist. The empty result prints as zeros with no status.
        if (rows < 2) {
            return {};
        }
        QEventLoop loop;
        m_gaps.start({});
        Clock::time_point clicked{};
        const Clock::time_point started = Clock::now();
        QTimer::singleShot(0, &loop, [&] {
            // Both clicks run in one event, so the longest gap covers the two together.
            for (const int row : {rows - 1, rows - 2}) {
                const QModelIndex index = m_source->model()->index(row, 0);
                // The row has to be in view before it is clicked, because visualRect() gives a
                // position relative to the viewport.
                m_source->scrollTo(index);
                QTest::mouseClick(m_source->viewport(), Qt::LeftButton, {},
                                  m_source->visualRect(index).center());
            }
            clicked = Clock::now();
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
        });
        loop.exec();
        m_gaps.stop();
        // Shows the state after the second click, thus the entry of the last line but one. Rows
        // count from 0 and the printed entries from 1.
        const QModelIndexList entry = m_results->selectionModel()->selectedRows();
        return {millisecondsBetween(started, clicked) / 1000, m_gaps.longestMs(),
                m_gaps.percentileMs(0.99), m_gaps.count(),
                entry.isEmpty() ? std::string("no entry selected")
                                : "entry " + std::to_string(entry.first().row() + 1) + " selected"};
    }

    QAbstractButton* openButton() const { return m_open; }
    QAbstractButton* scanButton() const { return m_scan; }

private:
    template <typename Widget>
    Widget* child(const char* name) const {
        // Ends the program instead of returning null: without its widgets no command can be run or
        // timed. The Compare dialog and its box are looked up without this helper, so that their
        // absence can be reported and the run goes on.
        auto* found = m_window.findChild<Widget*>(QLatin1String(name));
        if (found == nullptr) {
            std::fprintf(stderr, "window-bench: the window has no %s\n", name);
            std::exit(1);
        }
        return found;
    }

    // What the waiting loops take for the end of a command; the stop measurement also asks it
    // whether a click came in time.
    bool idle() const { return m_window.activity() == lintwin::Activity::Idle; }

    // A field of /proc/self/status in megabytes.
    static double residentMb(const char* field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The field name includes its colon, and the kernel gives the value in kB. A line with
            // 204800 kB is cut after the name, trimmed and split at the space, which leaves 204800
            // and returns 200. A file that cannot be opened or a field not found gives 0.
            if (line.startsWith(field)) {
                return line.mid(static_cast<qsizetype>(std::strlen(field)))
                           .trimmed()
                           .split(' ')
                           .front()
                           .toDouble() /
                       1024;
            }
        }
        return 0;
    }
    // Lets VmHWM start again from what is resident now.
    static void resetPeakResident() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // The destructor closes the file and so writes the buffered byte out before this function
        // returns, which is before the copy starts. Where the file cannot be opened, VmHWM keeps
        // the peak of the whole run.
        if (clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
    }

    // Declared first because members are initialised in this order and child() reads it while the
    // pointers below are being set.
    lintwin::MainWindow& m_window;
    QAbstractButton* m_open;
    QAbstractButton* m_scan;
    QAbstractButton* m_quit;
    QLabel* m_status;
    QListView* m_source;
    QListView* m_results;
    QAction* m_copy;
    QAction* m_copyAll;
    QAction* m_largestFirst;
    QMenu* m_popup;
    EventLoopGaps m_gaps;
};

bool writeGeneratedFile(const QString& path, std::uint64_t lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    lintwin::bench::LineSettings settings;
    settings.lineCount = lines;
    bool written = true;
    // After a failed write the remaining blocks are still generated, since the sink cannot end the
    // generator, but written stays false and nothing more is written.
    lintwin::bench::generateLines(settings, [&](std::string_view block) {
        written = written && file.write(block.data(), static_cast<qint64>(block.size())) ==
                                 static_cast<qint64>(block.size());
    });
    return written;
}

// Two equal lines of `megabytes` each, with a short line between them.
bool writeLongLinesFile(const QString& path, std::uint64_t megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    constexpr std::size_t kMegabyte = 1 << 20;
    std::string block(kMegabyte, ' ');
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Runs from ! to ~ and over again, so the block holds no line ending that would split the
        // long line.
        block[i] = static_cast<char>('!' + i % 94);  // printable ASCII
    }
    const auto put = [&file](std::string_view bytes) {
        return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    };
    bool written = true;
    // Each round writes one long line and what follows it. The two are equal because both repeat
    // the same block equally often. For 2 megabytes the file has 2 x 2,097,152 + 9 + 1 = 4,194,314
    // bytes in three lines.
    for (const std::string_view between : {"\nbetween\n", "\n"}) {
        for (std::uint64_t i = 0; i < megabytes; ++i) {
            written = written && put(block);
        }
        written = written && put(between);
    }
    return written;
}

void printCommand(const char* name, const WindowBench::CommandRun& run) {
    // The widths add up to those of the header main() prints: 8 and the unit make 10, 10 and the
    // unit 13, 9 and the unit 12. Changing one means changing the other.
    std::printf("%-22s %8.3f s %10.1f ms %9.1f ms %9zu   %s\n", name, run.seconds, run.longestGapMs,
                run.gap99Ms, run.events, run.status.c_str());
}

void printStop(const char* name, const WindowBench::StopRun& run) {
    char stop[32] = "ended before Stop";
    // Without a stop time the text set above stays in the column, which keeps a command that ended
    // first from looking like an instant Stop.
    if (run.stopMs) {
        std::snprintf(stop, sizeof stop, "%.1f ms", *run.stopMs);
    }
    std::printf("%-10s after %5d ms %20s %10.1f ms   %s\n", name, run.afterMs, stop,
                run.longestGapMs, run.status.c_str());
}

// Names the phases for the printed table. Any value without a case of its own falls through to the
// last return.
const char* phaseName(ScanPhaseWatch::Phase phase) {
    switch (phase) {
        case ScanPhaseWatch::Phase::Hashing:
            return "hashing";
        case ScanPhaseWatch::Phase::Partitioning:
            return "partitioning";
        case ScanPhaseWatch::Phase::Grouping:
            return "sifting, grouping";
        case ScanPhaseWatch::Phase::Listing:
            return "listing";
        case ScanPhaseWatch::Phase::Done:
            break;
    }
    return "done";
}

// How long each phase of the last scan took, in milliseconds.
std::vector<double> phaseLengthsMs(const ScanPhaseWatch& watch) {
    std::vector<double> lengths;
    for (std::size_t i = 0; i < ScanPhaseWatch::kPhases; ++i) {
        const auto phase = static_cast<ScanPhaseWatch::Phase>(i);
        // A phase lasts until the next one begins, and the last one until the final look for a
        // stop. Hashing begun at 100 ms and partitioning at 340 ms give 240 for hashing. If either
        // time is absent the length is 0, so the figures make sense only after a scan that ran to
        // its end.
        const std::optional<Clock::time_point> began = watch.beganAt(phase);
        std::optional<Clock::time_point> next =
            i + 1 < ScanPhaseWatch::kPhases
                ? watch.beganAt(static_cast<ScanPhaseWatch::Phase>(i + 1))
                : std::optional(watch.lastLookAt());
        lengths.push_back(began && next ? millisecondsBetween(*began, *next) : 0);
    }
    return lengths;
}

void printPhaseStop(const char* name, double lengthMs, const WindowBench::StopRun& run,
                    double intoMs, double lookGapMs) {
    char stop[32] = "ended before Stop";
    if (run.stopMs) {
        std::snprintf(stop, sizeof stop, "%.1f ms", *run.stopMs);
    }
    char look[32] = "";
    // Loads and key making pass 0, as no look gap is measured for them, and leave the column
    // blank.
    if (lookGapMs > 0) {
        std::snprintf(look, sizeof look, "%.1f ms", lookGapMs);
    }
    std::printf("%-22s %9.0f ms %9.0f ms %18s %10.1f ms %14s   %s\n", name, lengthMs, intoMs, stop,
                run.longestGapMs, look, run.status.c_str());
}

struct PhaseStops {
    double slowestStop = 0;
    double longestGap = 0;
    void add(const WindowBench::StopRun& run) {
        // A run that ended before its Stop adds 0 here, which cannot raise the maximum, while its
        // longest gap still counts.
        slowestStop = std::max(slowestStop, run.stopMs.value_or(0));
        longestGap = std::max(longestGap, run.longestGapMs);
    }
};

// Clicks Stop in each phase of a load and of a scan, and in the key making of an
// ignore-case scan, at a share of the time the phase took in a whole run before.
PhaseStops stopInPhases(WindowBench& bench, ScanPhaseWatch& watch, double loadMs) {
    using Phase = ScanPhaseWatch::Phase;
    PhaseStops stops;
    std::printf("\n%-22s %12s %12s %18s %13s %14s   %s\n", "Stop in", "phase took", "clicked at",
                "took effect in", "longest gap", "longest look", "status");
    // The shares are taken of the earlier full load: one of 800 ms is stopped at 400 and at 776
    // ms. The second click comes close to the end, so a load that runs a little faster may finish
    // before it.
    for (const double share : {0.5, 0.97}) {
        const WindowBench::StopRun run =
            bench.stopAfter(bench.openButton(), static_cast<int>(loadMs * share));
        printPhaseStop("load", loadMs, run, run.afterMs, 0);
        stops.add(run);
    }

    // The load before was stopped, so the file is loaded in full again before the scan whose
    // phases serve as the yardstick.
    bench.run(bench.openButton());
    watch.begin(Clock::now());
    const WindowBench::CommandRun whole = bench.run(bench.scanButton());
    const Clock::time_point ended = Clock::now();
    // Lengths and look gaps are copied out now, because begin() clears the watch before each of
    // the scans that follow.
    const std::vector<double> lengths = phaseLengthsMs(watch);
    std::vector<double> lookGaps;
    for (std::size_t i = 0; i < ScanPhaseWatch::kPhases; ++i) {
        lookGaps.push_back(watch.longestLookGapMs(static_cast<Phase>(i)));
    }
    // What lies between the scan's last look for a stop and the idle window belongs to no phase,
    // so it gets a row of its own.
    const double releaseMs = millisecondsBetween(watch.lastLookAt(), ended);
    std::printf("%-22s %9.0f ms %12s %18s %10.1f ms %14s   %s\n", "(whole scan)",
                whole.seconds * 1000, "", "", whole.longestGapMs, "", whole.status.c_str());
    std::printf("%-22s %9.1f ms   (from the last look for a stop to the idle window)\n",
                "(release, hand-over)", releaseMs);

    // Shares rather than fixed times keep the clicks inside their phases on machines of different
    // speed. Grouping and listing are stopped both early and late.
    const struct {
        Phase phase;
        double share;
    } points[] = {{Phase::Hashing, 0.5},  {Phase::Partitioning, 0.5}, {Phase::Grouping, 0.05},
                  {Phase::Grouping, 0.6}, {Phase::Listing, 0.5},      {Phase::Listing, 0.98}};
    for (const auto& point : points) {
        // Each point begins with a full load, as the measured scan did, so that a stopped scan
        // does not shape the next one.
        bench.run(bench.openButton());
        const double lengthMs = lengths[static_cast<std::size_t>(point.phase)];
        const double intoMs = lengthMs * point.share;
        // Cleared before the click; otherwise the wait below could see the start of this phase in
        // the scan before and click far too soon.
        watch.begin(Clock::now());
        const WindowBench::StopRun run =
            bench.stopWhen(bench.scanButton(), [&](const std::atomic<bool>& ended) {
                std::optional<Clock::time_point> began;
                // Polls until the scan enters the phase. Testing ended matters as well: a scan
                // that finishes without reaching the phase would otherwise leave this thread
                // waiting for good, and the join in stopWhen() with it.
                while (!ended && !(began = watch.beganAt(point.phase))) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                if (began) {
                    // Counted from the phase's own start, so the delay of the polling does not add
                    // up. For a phase of 400 ms and a share of 0.6 the click comes 240 ms in; a
                    // moment already past returns at once. The cast is needed because fractional
                    // milliseconds do not convert to the clock's duration by themselves.
                    std::this_thread::sleep_until(
                        *began + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double, std::milli>(intoMs)));
                }
            });
        printPhaseStop(phaseName(point.phase), lengthMs, run, intoMs,
                       lookGaps[static_cast<std::size_t>(point.phase)]);
        stops.add(run);
    }

    // Comes last because the choice stays in force: the scans above have to run without it.
    if (!bench.chooseIgnoreCase()) {
        std::printf("(no Compare dialog: the key making was not timed)\n");
        return stops;
    }
    bench.run(bench.openButton());
    const Clock::time_point clicked = Clock::now();
    watch.begin(clicked);
    const WindowBench::CommandRun folded = bench.run(bench.scanButton());
    const std::optional<Clock::time_point> hashing = watch.beganAt(Phase::Hashing);
    // Keys are made before the first phase, so the time from the click to the start of hashing is
    // the time they took. It is 0 when hashing never began.
    const double keysMs = hashing ? millisecondsBetween(clicked, *hashing) : 0;
    std::printf("%-22s %9.0f ms %12s %18s %10.1f ms %14s   %s\n", "(ignore-case scan)",
                folded.seconds * 1000, "", "", folded.longestGapMs, "", folded.status.c_str());
    // Key making has no start in the watch, so these clicks are timed from the scan's click
    // through stopAfter(). Keys that took 1,000 ms are stopped at 20, 300 and 900 ms.
    for (const double share : {0.02, 0.3, 0.9}) {
        bench.run(bench.openButton());
        watch.begin(Clock::now());
        const WindowBench::StopRun run =
            bench.stopAfter(bench.scanButton(), static_cast<int>(keysMs * share));
        printPhaseStop("ignore-case keys", keysMs, run, run.afterMs, 0);
        stops.add(run);
    }
    return stops;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (options.help || !options.error.empty()) {
        if (!options.error.empty()) {
            std::fprintf(stderr, "window-bench: %s\n", options.error.c_str());
        }
        // Asked-for help goes to standard output with status 0; after an error the same text goes
        // to standard error with status 2.
        std::fputs(kUsage.data(), options.help ? stdout : stderr);
        return options.help ? 0 : 2;
    }
    // Has to happen before the QApplication is made, which chooses its platform then. A value
    // already set in the environment is kept, so the bench can also run on a visible window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    // Holds the generated file and deletes it when main() returns. It is declared before the
    // window, and so is destroyed after it.
    QTemporaryDir folder;
    std::string path = options.file;
    if (path.empty()) {
        const QString generated = folder.filePath(QStringLiteral("lines.txt"));
        bool written = false;
        if (options.longLineMegabytes > 0) {
            std::printf("generating two lines of %llu MB...\n",
                        static_cast<unsigned long long>(options.longLineMegabytes));
            written = writeLongLinesFile(generated, options.longLineMegabytes);
        } else {
            std::printf("generating %llu lines...\n",
                        static_cast<unsigned long long>(options.lines));
            written = writeGeneratedFile(generated, options.lines);
        }
        if (!written) {
            std::fprintf(stderr, "window-bench: cannot write %s\n", qPrintable(generated));
            return 1;
        }
        // The file access takes the name as bytes, so the name is encoded the way the file system
        // expects it.
        path = QFile::encodeName(generated).toStdString();
    }

    // Before the window loads its own copy, so that the file is held once at a time.
    lintwin::bench::printDetectionTime(path);

    // The objects handed to the window by reference are declared before it, so they are still
    // there while it is destroyed.
    lintwin::PosixFileAccess files;
    GivenFile chooser(path);
    lintwin::FileDialogSaveChooser saveChooser;  // never asked
    NoLinks links;
    // The Stop button means Quit when the window is idle. Counting such requests instead of ending
    // the program lets the bench go on after a click that came too late.
    int programEnds = 0;
    ScanPhaseWatch watch;
    lintwin::WorkPacing pacing;
    // Without --stop-in-phases no hook is set, so the ordinary figures carry no cost of the watch.
    if (options.stopInPhases) {
        pacing.beforeScanPhase = watch.hook();
    }
    lintwin::MainWindow window({.files = files,
                                .chooser = chooser,
                                .saveChooser = saveChooser,
                                .links = links,
                                .endProgram = [&] { ++programEnds; },
                                .pacing = pacing});
    window.showCentred();
    // Until the window is exposed nothing is painted, and the gaps would leave out the cost of
    // painting.
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window-bench: the window was never shown\n");
        return 1;
    }
    std::printf("file %s on the %s platform\n\n", path.c_str(),
                qPrintable(QGuiApplication::platformName()));

    WindowBench bench(window);
    std::printf("%-22s %10s %13s %12s %9s   %s\n", "command", "time", "longest gap", "99% gap",
                "events", "status");
    // The steps from here on build on each other: the scan needs the loaded file, and copying,
    // finding and reordering need the results of the scan. The Stop runs come last because they
    // replace both.
    const WindowBench::CommandRun load = bench.run(bench.openButton());
    printCommand("load", load);
    const WindowBench::CommandRun afterLoad = bench.idleFor(kSettleMs);
    printCommand("idle after the load", afterLoad);
    const WindowBench::CommandRun scan = bench.run(bench.scanButton());
    printCommand("scan", scan);
    const WindowBench::CommandRun afterScan = bench.idleFor(kSettleMs);
    printCommand("idle after the scan", afterScan);
    if (options.stopInPhases) {
        // Load time is passed in milliseconds, as the shares of it are. This mode replaces the
        // other commands and ends the program after its own summary.
        const PhaseStops stops = stopInPhases(bench, watch, load.seconds * 1000);
        std::printf("\nlongest gap %.1f ms, slowest Stop %.1f ms (target under %.0f ms)\n",
                    std::max({load.longestGapMs, afterLoad.longestGapMs, scan.longestGapMs,
                              afterScan.longestGapMs, stops.longestGap}),
                    stops.slowestStop, kStopTargetMs);
        return 0;
    }
    const std::optional<WindowBench::CommandRun> copy = bench.copyFirstResult(kSettleMs);
    if (copy) {
        printCommand("copy a result's line", *copy);
    }
    const std::optional<WindowBench::CopyRun> copyAll = bench.copyAllEntries();
    if (copyAll) {
        printCommand("copy all entries", copyAll->command);
        std::printf("%-22s %8.0f MB at the peak, %.0f MB held after it\n", "  more memory",
                    copyAll->peakExtraMb, copyAll->heldExtraMb);
    }

    namespace names = lintwin::object_name;
    const WindowBench::CommandRun findSource =
        bench.findNowhere(names::kSourceList, names::kSourceFindField, names::kSourceFindLabel);
    printCommand("find in the source", findSource);
    const WindowBench::CommandRun findResults =
        bench.findNowhere(names::kResultsList, names::kResultsFindField, names::kResultsFindLabel);
    printCommand("find in the results", findResults);
    const WindowBench::CommandRun scroll = bench.scrollNumberedSource(kSettleMs);
    printCommand("scroll, line numbers", scroll);
    const WindowBench::CommandRun entryOfLine = bench.clickLastSourceLines();
    printCommand("2 source lines' entry", entryOfLine);

    double reorderGap = 0;
    // Triggered twice, and the status column tells which order each run ended in. Without results
    // both calls return nothing and the gap stays 0.
    for (int i = 0; i < 2; ++i) {
        if (const std::optional<WindowBench::CommandRun> reordered =
                bench.chooseLargestFirst(kSettleMs)) {
            printCommand("largest groups first", *reordered);
            reorderGap = std::max(reorderGap, reordered->longestGapMs);
        }
    }

    std::printf("\n%-21s %20s %13s   %s\n", "Stop", "took effect in", "longest gap", "status");
    double slowestStop = 0;
    double longestGap = std::max(
        {load.longestGapMs, afterLoad.longestGapMs, scan.longestGapMs, afterScan.longestGapMs,
         copyAll ? copyAll->command.longestGapMs : 0.0, findSource.longestGapMs,
         findResults.longestGapMs, scroll.longestGapMs, entryOfLine.longestGapMs, reorderGap});
    // Copying a line is a command of its own that ends before the next event; its time is
    // shown above, but a line of many megabytes may take longer than the gap the work keeps
    // to. Copying all entries runs in slices, and counts.
    for (const int afterMs : options.stopAfterMs) {
        // A delay longer than the command itself is no error: the row then says that the command
        // ended before Stop.
        const WindowBench::StopRun stoppedLoad = bench.stopAfter(bench.openButton(), afterMs);
        printStop("load", stoppedLoad);
        // A full load again, so that the scan has the whole file.
        bench.run(bench.openButton());
        const WindowBench::StopRun stoppedScan = bench.stopAfter(bench.scanButton(), afterMs);
        printStop("scan", stoppedScan);
        for (const auto* run : {&stoppedLoad, &stoppedScan}) {
            slowestStop = std::max(slowestStop, run->stopMs.value_or(0));
            longestGap = std::max(longestGap, run->longestGapMs);
        }
    }

    std::printf(
        "\nlongest gap %.1f ms (target under %.0f ms), slowest Stop %.1f ms (target "
        "under %.0f ms)\n",
        longestGap, kGapTargetMs, slowestStop, kStopTargetMs);
    if (programEnds != 0) {
        std::printf("(%d Stop clicks came after their command had ended and counted as Quit)\n",
                    programEnds);
    }
    return 0;
}
