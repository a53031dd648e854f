// Presses Stop, Quit, Open, About, a result, the popup or the close box at a random moment of a
// load or a scan, hundreds of times, and checks that the window always ends idle, with the
// right status text and results that are exactly the first whole groups of the full results.
// The seed is printed; LINTWIN_TRIAL_SEED replays it, LINTWIN_TRIALS sets how many trials. A
// scan is held before one of its phases in half the trials; in the others it runs at its
// thread's own pace, so where a press lands in it is not replayed.
#include "window_fixture.h"

#include "support/plain_reference.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace lintwin::testing {
namespace {

// The reference that the trials are checked against. It is built once per file by prepare and only
// read afterwards, so a trial never compares the window with its own output.
struct TrialFile {
    std::string path;
    std::vector<std::string> lines;
    std::vector<QString> entries;          // the full results
    std::set<std::size_t> wholeGroupEnds;  // entry counts that end on a group boundary
};

std::string makeLines(std::size_t count, std::size_t distinct, char tag) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 97 != 13) {  // now and then an empty line
            bytes += tag;
            bytes += std::to_string(i * 7 % distinct);
        }
        // Every fifth line, from the first, ends in CRLF and the others in LF, so both endings are
        // mixed in one file. Empty lines get an ending too, and the last line is also terminated.
        bytes += i % 5 == 0 ? "\r\n" : "\n";
    }
    return bytes;
}

// Text that does not start with a number reads as seed 0, since strtoul then returns 0.
unsigned trialSeed() {
    if (const char* given = std::getenv("LINTWIN_TRIAL_SEED")) {
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return std::random_device{}();
}

// A value of 0, or text that does not start with a number, runs no trials at all.
int trialCount() {
    const char* given = std::getenv("LINTWIN_TRIALS");
    return given != nullptr ? std::atoi(given) : 200;
}

constexpr DuplicateScan::Phase kScanPhases[] = {
    DuplicateScan::Phase::Hashing, DuplicateScan::Phase::Partitioning,
    DuplicateScan::Phase::Grouping, DuplicateScan::Phase::Listing};

// Quit and Stop share one action because they are one button; whether the window is busy decides
// which of the two a press means.
enum class Action { QuitOrStop, Open, About, ResultClick, Popup, CloseBox };
constexpr Action kActions[] = {Action::QuitOrStop,  Action::Open,  Action::About,
                               Action::ResultClick, Action::Popup, Action::CloseBox};

// Without a default case, a compiler that warns about switches can point out an enumerator that
// has no name here. The last return is for values outside the enum.
const char* nameOf(Action action) {
    switch (action) {
        case Action::QuitOrStop:
            return "Quit/Stop";
        case Action::Open:
            return "Open";
        case Action::About:
            return "About";
        case Action::ResultClick:
            return "result click";
        case Action::Popup:
            return "popup";
        case Action::CloseBox:
            return "close box";
    }
    return "?";
}

class StopAnytime : public WindowTest {
protected:
    // Writes the bytes to disk for the window to load, and works out the expected lines and
    // results from the same bytes. The views point into file.lines, which must therefore stay
    // unchanged until scanPlainly has returned.
    TrialFile prepare(const std::string& name, const std::string& bytes) {
        TrialFile file;
        file.path = writeFile(name, bytes);
        file.lines = splitPlainly(bytes);
        const std::vector<std::string_view> views(file.lines.begin(), file.lines.end());
        const ExpectedScan expected = scanPlainly(views);
        // Zero counts as a boundary, because a scan stopped before it lists anything shows no
        // rows.
        file.wholeGroupEnds.insert(0);
        for (std::size_t k = 0; k < expected.entries.size(); ++k) {
            file.entries.push_back(QString::fromStdString(expected.entries[k]));
            // Takes the part of an entry from its first tab on, which is what the members of a
            // group share. Every entry needs a tab: without one, substr would throw.
            const auto text = [&](std::size_t at) {
                return expected.entries[at].substr(expected.entries[at].find('\t'));
            };
            // A group ends where the next entry has another text. Entries with the texts a, a, b
            // give the ends 0, 2 and 3. The test for the last entry comes first, so text is never
            // asked for an entry past the end.
            if (k + 1 == expected.entries.size() || text(k) != text(k + 1)) {
                file.wholeGroupEnds.insert(k + 1);
            }
        }
        return file;
    }

    QString row(const char* listName, int at) const {
        const QAbstractItemModel* model = list(listName)->model();
        return model->index(at, 0).data().toString();
    }

    // Rows to look at: all of a short list, the two ends and a sample of a long one.
    static std::vector<int> rowsToCheck(int count, std::mt19937& random) {
        std::vector<int> picked;
        // The step is always more than a 200th of a long list, so this loop picks at most 200
        // rows. For 150000 rows the step is 751, which picks rows 0, 751 and so on up to 149449.
        for (int at = 0; at < count; at += count <= 2000 ? 1 : count / 200 + 1) {
            picked.push_back(at);
        }
        // The step can jump over the last row, so it is added by itself, with one random row. An
        // empty list must skip this: it has no last row, and the modulo would divide by zero.
        if (count > 0) {
            picked.push_back(count - 1);
            picked.push_back(static_cast<int>(random() % static_cast<unsigned>(count)));
        }
        return picked;
    }

    // A failed ASSERT in here leaves only this method. The test then still goes on to release a
    // scan that is being held.
    void act(Action action, std::mt19937& random) {
        const int results = list(object_name::kResultsList)->model()->rowCount();
        switch (action) {
            case Action::QuitOrStop:
                click(object_name::kQuitButton);
                break;
            case Action::Open:
                click(
                    object_name::kOpenButton);  // disabled while busy; a cancelled dialog when idle
                break;
            // The click has to return while the dialog is still open, because OK is pressed
            // further down. The passes in between let a load or scan go on behind the open dialog.
            case Action::About: {
                click(object_name::kAboutButton);
                QWidget* about =
                    window().findChild<QWidget*>(QLatin1String(object_name::kAboutDialog));
                ASSERT_NE(about, nullptr);
                for (int pass = 0; pass < 5; ++pass) {
                    QApplication::processEvents();
                }
                about->findChild<QAbstractButton*>(QLatin1String(object_name::kAboutOkButton))
                    ->click();
                break;
            }
            case Action::ResultClick:
            case Action::Popup:
                // With no results there is no row to press, and the modulo would divide by zero,
                // so the action does nothing.
                if (results > 0) {
                    clickRow(object_name::kResultsList,
                             static_cast<int>(random() % static_cast<unsigned>(results)),
                             action == Action::Popup ? Qt::RightButton : Qt::LeftButton);
                }
                break;
            case Action::CloseBox:
                window().close();
                break;
        }
    }
};

// Each trial draws a file, a kind of work, an action and a moment, then opens the file in a new
// window, acts, waits for idle and compares what is shown with the reference.
TEST_F(StopAnytime, EveryCommandAtAnyMomentLeavesAConsistentIdleWindow) {
    const unsigned seed = trialSeed();
    std::cout << "stop-anytime seed " << seed << " (LINTWIN_TRIAL_SEED replays it)\n";
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    const TrialFile files[] = {
        prepare("small.txt", makeLines(3000, 700, 's')),
        prepare("threaded.txt", makeLines(150000, 60000, 'm')),
        prepare("large.txt", makeLines(1500000, 600000, 'L')),
    };
    // Group 1 is the number of duplicates, empty when none were found. Group 2 is empty when the
    // scan ran to its end.
    const QRegularExpression scanEnding(QStringLiteral(
        "^(?:(\\d+) Duplicates Found|No Duplicates Found)( \\(Scan Interuppted\\))?$"));

    const int trials = trialCount();
    std::map<std::string, int> outcomes;  // printed at the end, to show what the trials reached
    for (int trial = 0; trial < trials; ++trial) {
        // The large file is drawn in about a quarter of the trials, and the other two share the
        // rest equally.
        const TrialFile& file = files[random() % 4 == 0 ? 2 : random() % 2];
        const bool duringScan = random() % 2 == 0;
        const Action action = kActions[random() % std::size(kActions)];
        const int passes = static_cast<int>(random() % 40);
        const bool held = duringScan && random() % 2 == 0;
        const DuplicateScan::Phase heldBefore = kScanPhases[random() % std::size(kScanPhases)];
        SCOPED_TRACE(
            "trial " + std::to_string(trial) + ": " + nameOf(action) + " after " +
            std::to_string(passes) + " passes of " + (duringScan ? "a scan" : "a load") + " of " +
            file.path +
            (held ? " held before phase " + std::to_string(static_cast<int>(heldBefore)) : ""));

        // The fixture outlives the windows, so the count of program ends is cleared for each
        // trial. The chooser gets exactly one answer, used up by the click below; if the action
        // presses Open again, the dialog finds no answer and cancels.
        createWindow(slowPacing());
        m_programEnds = 0;
        m_chooser.answers.push_back(file.path);
        click(object_name::kOpenButton);
        if (duringScan) {
            ASSERT_TRUE(waitUntilIdle());
            // The hold is set before the click, or the scan's thread could already be past the
            // phase. Waiting until it is held makes the passes below start from a known point.
            if (held) {
                m_scanHold.holdBefore(heldBefore);
            }
            click(object_name::kScanButton);
            if (held) {
                ASSERT_TRUE(m_scanHold.waitUntilHeld());
            }
        }
        for (int pass = 0; pass < passes; ++pass) {
            QApplication::processEvents();
        }
        // Read before acting, because the action itself can change the state, and the same button
        // is judged differently for an idle and a busy window.
        const bool wasIdle = window().activity() == Activity::Idle;
        act(action, random);
        // This must come before the wait: a scan that is still held could not end, and the wait
        // would time out.
        m_scanHold.release();
        ASSERT_TRUE(waitUntilIdle()) << "still busy";

        if (action == Action::QuitOrStop && wasIdle) {
            EXPECT_EQ(m_programEnds, 1) << "Quit while idle ends the program";
            ++outcomes["program ended by Quit"];
            continue;
        }
        // No other trial may end the program through this callback, and that includes closing an
        // idle window.
        EXPECT_EQ(m_programEnds, 0);
        EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        const int sourceRows = list(object_name::kSourceList)->model()->rowCount();
        const QString status = statusText();
        // The action may come after the load has ended or cut it short, so both texts are
        // accepted. Only the complete one demands every line; otherwise the rows must be a
        // beginning of the file.
        if (!duringScan) {
            EXPECT_TRUE(status == QLatin1String("File Loaded") ||
                        status == QLatin1String("File Loaded (Incomplete)"))
                << status.toStdString();
            if (status == QLatin1String("File Loaded")) {
                EXPECT_EQ(static_cast<std::size_t>(sourceRows), file.lines.size());
            }
            EXPECT_LE(static_cast<std::size_t>(sourceRows), file.lines.size());
            for (const int at : rowsToCheck(sourceRows, random)) {
                ASSERT_EQ(row(object_name::kSourceList, at).toStdString(),
                          file.lines[static_cast<std::size_t>(at)])
                    << "source row " << at;
            }
            EXPECT_EQ(list(object_name::kResultsList)->model()->rowCount(), 0);
            ++outcomes[status.toStdString()];
            continue;
        }

        const QRegularExpressionMatch ending = scanEnding.match(status);
        ASSERT_TRUE(ending.hasMatch()) << status.toStdString();
        const int resultRows = list(object_name::kResultsList)->model()->rowCount();
        EXPECT_EQ(resultRows, ending.captured(1).isEmpty() ? 0 : ending.captured(1).toInt());
        if (ending.captured(2).isEmpty()) {
            EXPECT_EQ(static_cast<std::size_t>(resultRows), file.entries.size());
        } else {
            // With the ends 0, 2 and 3, two rows pass, while one row would mean that a group was
            // cut in half.
            EXPECT_TRUE(file.wholeGroupEnds.contains(static_cast<std::size_t>(resultRows)))
                << resultRows << " entries end inside a group";
        }
        if (held) {
            // Before a phase nothing is listed yet, and only a stop ends the scan early.
            const bool stops = action == Action::QuitOrStop || action == Action::CloseBox;
            // The comparison works both ways: a stop that is not reported fails, and so does a
            // report of an interruption that nobody asked for.
            EXPECT_EQ(!ending.captured(2).isEmpty(), stops);
            EXPECT_TRUE(!stops || resultRows == 0) << resultRows;
        }
        EXPECT_FALSE(button(object_name::kScanButton)->isEnabled());
        // The order of the tests matters: a stopped scan without rows is counted first, and only
        // then is the full number of entries compared. A stop can come so late that all groups are
        // listed.
        ++outcomes[ending.captured(2).isEmpty() ? "scan complete"
                   : resultRows == 0            ? "scan stopped before any group"
                   : file.entries.size() == std::size_t(resultRows)
                       ? "scan stopped after all groups"
                       : "scan stopped with some groups"];
        // Rows are compared with the full results at the same position, so a stopped scan must
        // show their beginning and not just some of the groups.
        for (const int at : rowsToCheck(resultRows, random)) {
            ASSERT_EQ(row(object_name::kResultsList, at),
                      file.entries[static_cast<std::size_t>(at)])
                << "result row " << at;
        }
    }
    std::cout << trials << " trials:";
    for (const auto& [outcome, count] : outcomes) {
        std::cout << " " << outcome << " " << count << ";";
    }
    std::cout << "\n";
}

}  // namespace
}  // namespace lintwin::testing
