// Saving the file without its repeats and copying all entries, from the results' popup and
// the keyboard.
#include "support/without_capability.h"
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <optional>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

namespace lintwin::testing {
namespace {

// While this lives, no file may grow past `bytes`, and a write that would grow one fails
// instead of ending the process, as the program's main arranges.
class FileSizeLimit {
public:
    // std::signal returns the handler it replaces, which the destructor needs later. The signal is
    // ignored before the limit is lowered, so a write that runs into the limit gets an error at
    // once and not the signal's default end of the process.
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit lowered = m_before;
        // Just the soft limit changes. A hard limit once lowered could not be raised again without
        // privilege, and the destructor could not restore it. The minimum keeps the soft limit
        // from exceeding the hard one, which setrlimit refuses.
        lowered.rlim_cur = std::min(bytes, m_before.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order: the signal stays ignored until the old limit is back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would restore the limit and the handler a second time, perhaps after another limit
    // was set.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int);
};

// A file that cannot be opened yields a marker text, so a missing file does not compare equal to
// an empty one.
QByteArray contentsOf(const std::string& path) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Chooses the entries both ways a user can, by popup and by key. In the tests below m_saveChooser
// takes the place of the save dialog: `answer` is the path it gives back, `replace` its reply to
// the question about an existing file, and `proposed` and `questions` record what it was asked.
class ResultActionsTest : public WindowTest {
protected:
    QMenu* popup() const { return child<QMenu>(object_name::kResultsMenu); }
    QAction* entry(const char* name) const { return child<QAction>(name); }

    // Pops the menu up over the results list, as a right click there does.
    void popUp() {
        QListView* results = list(object_name::kResultsList);
        QTest::mouseClick(results->viewport(), Qt::RightButton, {}, QPoint(4, 4));
        // ASSERT macros need a function returning void, so the waiting is done here and not in
        // entriesEnabled(), which returns a value.
        ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->isVisible(); }));
    }
    // Whether the two entries can be chosen, with the popup up.
    std::pair<bool, bool> entriesEnabled() {
        popUp();
        const std::pair<bool, bool> enabled{entry(object_name::kSaveCopyEntry)->isEnabled(),
                                            entry(object_name::kCopyAllEntry)->isEnabled()};
        // An open popup takes the mouse, so it is hidden before the test clicks anything else.
        popup()->hide();
        return enabled;
    }
    // Keys reach the window's shortcuts only in the active window.
    void press(QKeyCombination keys) {
        window().activateWindow();
        list(object_name::kResultsList)->setFocus();
        // The window system may grant the activation later than it is asked for, so the key is
        // sent after it has taken effect.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window().isActiveWindow(); }));
        QTest::keyClick(list(object_name::kResultsList), keys.key(), keys.keyboardModifiers());
    }
    // The path as the bytes the file system uses, the form in which the chooser's answers and
    // proposals are compared.
    std::string inFolder(const char* name) const {
        return QFile::encodeName(m_folder.filePath(QLatin1String(name))).toStdString();
    }
};

TEST_F(ResultActionsTest, TheEntriesComeBelowCopyAndWaitForACompleteScan) {
    QStringList texts;
    QStringList names;
    for (const QAction* action : popup()->actions()) {
        texts << action->text();
        names << action->objectName();
    }
    // The empty name is the action that opens the submenu, which has no object name. It is
    // identified below by its position, index 2, and by being the submenu's menuAction().
    EXPECT_EQ(names, QStringList({object_name::kCopyEntry, object_name::kSaveCopyEntry, "",
                                  object_name::kCopyAllEntry, object_name::kSaveEntriesEntry,
                                  object_name::kLargestFirstEntry}));
    EXPECT_EQ(texts, QStringList({"Copy selected line to clipboard", "Save Copy Without Repeats...",
                                  "Save Copy by Another Rule", "Copy All Entries",
                                  "Save Entries As...", "Largest Groups First"}));
    const QMenu* byRule = child<QMenu>(object_name::kSaveByRuleMenu);
    ASSERT_EQ(popup()->actions()[2], byRule->menuAction());
    QStringList ruleTexts;
    QStringList ruleNames;
    for (const QAction* action : byRule->actions()) {
        ruleTexts << action->text();
        ruleNames << action->objectName();
    }
    EXPECT_EQ(ruleNames, QStringList({object_name::kSaveKeepingLastEntry,
                                      object_name::kSaveOccurringOnceEntry}));
    EXPECT_EQ(ruleTexts, QStringList({"Save Copy Keeping Last Occurrences...",
                                      "Save Copy of Lines That Occur Once..."}));
    EXPECT_EQ(entry(object_name::kSaveCopyEntry)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(entry(object_name::kCopyAllEntry)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    EXPECT_EQ(entry(object_name::kSaveEntriesEntry)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    EXPECT_EQ(entriesEnabled(), std::make_pair(false, false)) << "before any file";
    const std::string large = writeLargeFile(200000);
    openThroughDialog(large);
    EXPECT_EQ(entriesEnabled(), std::make_pair(false, false)) << "before a scan";

    createWindow(slowPacing());
    openThroughDialog(large);
    // The scan is held before its Listing phase, so Stop is sure to reach a scan that is still
    // running, however fast the machine is.
    m_scanHold.holdBefore(DuplicateScan::Phase::Listing);
    click(object_name::kScanButton);
    ASSERT_TRUE(m_scanHold.waitUntilHeld());
    EXPECT_TRUE(statusText().startsWith("Processing"));
    click(object_name::kQuitButton);  // Stop
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(statusText().endsWith("(Scan Interuppted)"));
    EXPECT_EQ(entriesEnabled(), std::make_pair(false, false)) << "after a stopped scan";
    // With an answer ready, a key that got through would reach the chooser and leave a proposal.
    // The empty list below therefore shows that neither key asked for a name.
    m_saveChooser.answer = inFolder("never.txt");
    press(Qt::CTRL | Qt::Key_S);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    EXPECT_TRUE(m_saveChooser.proposed.empty()) << "the keys wait too";
    popUp();
    EXPECT_FALSE(entry(object_name::kSaveEntriesEntry)->isEnabled());
    popup()->hide();

    createWindow();
    openAndScan(large);
    EXPECT_EQ(entriesEnabled(), std::make_pair(true, true)) << "after a complete scan";
    openAndScan(writeFile("once.txt", "a\nb\n"));
    // A file without repeats can still be saved as a copy, but its results list is empty, so the
    // two entries differ here.
    EXPECT_EQ(entriesEnabled(), std::make_pair(true, false)) << "no entries to copy";
}

TEST_F(ResultActionsTest, SavingProposesTheNameInTheFilesFolderAndWritesTheCopy) {
    const std::string notes = writeFile("notes.txt", "b\r\na\nb\r\n\n\na");
    openAndScan(notes);
    m_saveChooser.answer = inFolder("kept.txt");
    popUp();
    entry(object_name::kSaveCopyEntry)->trigger();
    popup()->hide();
    ASSERT_TRUE(waitUntilIdle());
    // The name is proposed beside the open file, with the addition before the extension.
    EXPECT_EQ(m_saveChooser.proposed, std::vector<std::string>{inFolder("notes (no repeats).txt")});
    EXPECT_EQ(contentsOf(inFolder("kept.txt")), QByteArray("b\r\na\n\n\n"));
    EXPECT_EQ(statusText(), QString::fromStdString("2 Repeated Lines Removed, Copy Saved as " +
                                                   inFolder("kept.txt")));
    EXPECT_EQ(contentsOf(notes), QByteArray("b\r\na\nb\r\n\n\na")) << "the file itself is kept";

    // Ctrl+S over the open file asks first; a no leaves it, a yes replaces it.
    m_saveChooser.answer = notes;
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(m_saveChooser.questions, std::vector<std::string>{notes + " (open file)"});
    EXPECT_EQ(contentsOf(notes), QByteArray("b\r\na\nb\r\n\n\na"));
    m_saveChooser.replace = true;
    press(Qt::CTRL | Qt::Key_S);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(contentsOf(notes), QByteArray("b\r\na\n\n\n"));
}

// The other rules wait for a complete scan as the first does, and save the same way.
TEST_F(ResultActionsTest, TheOtherRulesSaveTheirOwnCopies) {
    // Reads the state while the popup is up, like entriesEnabled(), but for one entry at a time.
    const auto enabled = [this](const char* name) {
        popUp();
        const bool isEnabled = entry(name)->isEnabled();
        popup()->hide();
        return isEnabled;
    };
    EXPECT_FALSE(enabled(object_name::kSaveKeepingLastEntry)) << "before any file";
    EXPECT_FALSE(enabled(object_name::kSaveOccurringOnceEntry)) << "before any file";
    // The lines are b, a, b, two empty ones and c. Keeping the last occurrence drops the first b,
    // one line. Keeping what occurs once drops both, two lines. The empty lines survive either
    // rule, and c is still written without a line break.
    const std::string notes = writeFile("notes.txt", "b\r\na\nb\r\n\n\nc");
    openAndScan(notes);
    struct Case {
        const char* entry;
        const char* saved;
        const char* status;
    };
    const Case cases[] = {
        {object_name::kSaveKeepingLastEntry, "a\nb\r\n\n\nc", "1 Repeated Line Removed"},
        {object_name::kSaveOccurringOnceEntry, "a\n\n\nc", "2 Repeated Lines Removed"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(enabled(c.entry));
        // Proposals add up in the chooser, so those of the previous case are cleared before the
        // whole list is compared.
        m_saveChooser.proposed.clear();
        m_saveChooser.answer = inFolder("kept.txt");
        // The second case saves to the file the first one made, which needs a yes.
        m_saveChooser.replace = true;
        popUp();
        entry(c.entry)->trigger();
        popup()->hide();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(m_saveChooser.proposed,
                  std::vector<std::string>{inFolder("notes (no repeats).txt")});
        EXPECT_EQ(contentsOf(inFolder("kept.txt")), QByteArray(c.saved)) << c.entry;
        EXPECT_EQ(statusText(), QString::fromStdString(std::string(c.status) + ", Copy Saved as " +
                                                       inFolder("kept.txt")));
    }
    EXPECT_EQ(contentsOf(notes), QByteArray("b\r\na\nb\r\n\n\nc")) << "the file itself is kept";
}

TEST_F(ResultActionsTest, AFailingSaveLeavesTheOldFileAndSaysWhy) {
    openAndScan(writeFile("f.txt", "x\nx\n"));
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("locked")));
    const std::string old = inFolder("locked/old.txt");
    {
        // The inner block ends the QFile's life, which closes it and puts its text on disk before
        // the folder is locked.
        QFile file(QFile::decodeName(QByteArray::fromStdString(old)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    const QString folder = m_folder.filePath(QStringLiteral("locked"));
    // The folder can still be entered and listed, but no file can be created, renamed or removed
    // in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    m_saveChooser.answer = old;
    m_saveChooser.replace = true;
    {
        // Root may write into a read-only folder.
        const WithoutCapability asAnyUser(CAP_DAC_OVERRIDE);
        press(Qt::CTRL | Qt::Key_S);
    }
    ASSERT_TRUE(waitUntilIdle());
    // Write permission comes back before the checks, because without it the files in the folder
    // could not be deleted when the test cleans up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(contentsOf(old), QByteArray("old"));
    EXPECT_TRUE(statusText().startsWith(QString::fromStdString("Cannot save " + old + ": ")))
        << statusText().toStdString();
    // The first letter is left out so that either spelling of the system's message, with a capital
    // or without, matches.
    EXPECT_TRUE(statusText().contains(QLatin1String("ermission denied")))
        << statusText().toStdString();
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"old.txt"}))
        << "no leftovers";
}

TEST_F(ResultActionsTest, ASaveGrownPastTheFileSizeLimitSaysSoAndLeavesTheOldFile) {
    openAndScan(writeLargeFile(200000));
    const std::string old = writeFile("old.txt", "old");
    m_saveChooser.answer = old;
    m_saveChooser.replace = true;
    {
        // The limit has to last until the window is idle, since writing goes on while the events
        // run. It is lifted before the checks. The old file is written earlier and is far smaller
        // than 4096 bytes.
        const FileSizeLimit limit(4096);
        press(Qt::CTRL | Qt::Key_S);
        ASSERT_TRUE(waitUntilIdle());
    }
    EXPECT_EQ(statusText(), QString::fromStdString("Cannot save " + old + ": File too large"));
    EXPECT_EQ(contentsOf(old), QByteArray("old"));
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"large.txt", "old.txt"}))
        << "no leftovers";
}

TEST_F(ResultActionsTest, CopyAllEntriesPutsTheListOnTheClipboard) {
    openAndScan(writeFile("f.txt",
                          "gr\xC3\xBC\xC3\x9F"
                          "e\r\nb\nb\ngr\xC3\xBC\xC3\x9F"
                          "e\n"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    popUp();
    entry(object_name::kCopyAllEntry)->trigger();
    popup()->hide();
    ASSERT_TRUE(waitUntilIdle());
    // Entries come group by group, in the order of each group's first line: 1 and 4 before 2 and
    // 3.
    const QString expected =
        QStringLiteral("[1]\tgr\u00FC\u00DFe\n[4]\tgr\u00FC\u00DFe\n[2]\tb\n[3]\tb\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(statusText(), QLatin1String("4 Entries Copied"));
    // Reset so that the second check cannot pass on what the popup's entry left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(ResultActionsTest, CopyAllEntriesGivesTheListsEntriesWithWholeLines) {
    // Two bytes a character after its first, so that a piece may end inside one.
    std::string wide = "a";
    // The loop ends at 200,001 bytes: one for the "a" and two for each of 100,000 further
    // characters. Those start at odd offsets, so a cut at an even offset such as 65,536 falls
    // inside a character.
    while (wide.size() < 200'000) {
        wide += "\xC3\xA9";
    }
    const struct {
        const char* name;
        std::string bytes;
        QString expected;
    } cases[] = {
        // Enough UTF-8 beyond ASCII that the file reads as UTF-8 with a few stray bytes.
        {"stray bytes",
         "x\n\xFF\xFEz\n\xFE\xFFz\n\xFF\xFEz\nGr\u00FC\u00DFe, caf\u00E9 cr\u00E8me "
         "br\u00FBl\u00E9e, na\u00EFve\n",
         QStringLiteral("[2]\t\uFFFD\uFFFDz\n[4]\t\uFFFD\uFFFDz\n")},
        {"a byte order mark starting a line",
         "a\n\xEF\xBB\xBF"
         "b\n\xEF\xBB\xBF"
         "b\n",
         QStringLiteral("[2]\tb\n[3]\tb\n")},
        {"line numbers of every width",
         std::string(9, '\n') + "n\n" + std::string(89, '\n') + "n\n" + std::string(899, '\n') +
             "n\n",
         QStringLiteral("[10]\tn\n[100]\tn\n[1000]\tn\n")},
        {"long lines", "s\n" + wide + "\n" + wide + "\n",
         "[2]\t" + QString::fromUtf8(wide) + "\n[3]\t" + QString::fromUtf8(wide) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAndScan(writeFile("f.txt", c.bytes));
        popUp();
        entry(object_name::kCopyAllEntry)->trigger();
        popup()->hide();
        ASSERT_TRUE(waitUntilIdle());
        // Compared inside EXPECT_TRUE, so a failure does not print texts of hundreds of thousands
        // of characters.
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == c.expected);
        // The long lines are the one case above this size. They are checked against the expected
        // text alone and not against the rows of the list.
        if (c.expected.size() < 4000) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(),
                      rows(object_name::kResultsList).join('\n') + '\n');
        }
    }
}

TEST_F(ResultActionsTest, StopDuringCopyAllEntriesLeavesTheClipboardAsItWas) {
    // Slow pacing cuts the work into many small slices, which leaves time to press Stop or Esc in
    // the middle of it.
    createWindow(slowPacing());
    openAndScan(writeLargeFile(200000));
    const QString found = statusText();
    // Set once for both rounds: a stopped copy must not have touched it, whichever way it was
    // stopped.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "Stop");
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        // A slice at most each; the copy takes over a hundred.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(window().activity(), Activity::Copying);
        EXPECT_EQ(statusText(), QLatin1String("Copying Entries..."));
        EXPECT_FALSE(button(object_name::kOpenButton)->isEnabled());
        EXPECT_EQ(button(object_name::kQuitButton)->text(), QLatin1String("Stop"));
        if (byKey) {
            press(Qt::Key_Escape);
        } else {
            click(object_name::kQuitButton);
        }
        ASSERT_TRUE(waitUntilIdle());
        // While work is running the Quit button reads Stop. Pressing it, or Esc, must end the work
        // and not the program.
        EXPECT_EQ(m_programEnds, 0);
        EXPECT_EQ(statusText(), QLatin1String("Entries Not Copied (Stopped)"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("before"));
        EXPECT_EQ(rows(object_name::kResultsList).size(), 20001);
    }
    ASSERT_EQ(found, QLatin1String("20001 Duplicates Found"));
    // Two stopped copies leave nothing behind that hinders a third, which runs to its end and
    // matches the list row by row.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("20001 Entries Copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              rows(object_name::kResultsList).join('\n') + '\n');
}

TEST_F(ResultActionsTest, CopyAllEntriesTooLargeForTheMemoryLeftSaysSoAndKeepsTheClipboard) {
    std::optional<std::uint64_t> memoryLeft;  // nothing: the checks cannot tell
    // The window asks this function for the free memory, and it reads the variable by reference.
    // The test can thus load and scan with nothing known and set a figure just before copying.
    createWindow({}, nullptr, [&memoryLeft] { return memoryLeft; });
    // 200001 entries of "[N]\tline 1": 3.1 MB of text, held as characters twice that too.
    openAndScan(writeLargeFile(2'000'000));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The text and its characters come to about three times 3.1 MB, or 9.3 MB. That is more than
    // the 9 MB given here and less than the 10 MB given further down, so the two runs lie on
    // either side of the need.
    memoryLeft = std::uint64_t{9} << 20;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("Not enough memory to copy the entries: it needs about "
                                          "10 MB and 9 MB are free"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("before"));
    EXPECT_TRUE(button(object_name::kOpenButton)->isEnabled());
    EXPECT_EQ(rows(object_name::kResultsList).size(), 200001);
    // A refusal is not a lost scan: the results stay and the entries can still be chosen.
    EXPECT_EQ(entriesEnabled(), std::make_pair(true, true)) << "it can be tried again";

    memoryLeft = std::uint64_t{10} << 20;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("200001 Entries Copied"));
}

TEST_F(ResultActionsTest, SaveEntriesAsWritesWhatCopyAllEntriesCopies) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8 with a carriage return",
         "gr\xC3\xBC\xC3\x9F"
         "e\r\nb\nb\ngr\xC3\xBC\xC3\x9F"
         "e\n"},
        // Shown decoded, so the entries are written as UTF-8, not as the file's bytes.
        {"windows-1252", "Caf\xE9 au lait \x80 2\nthe other line\nCaf\xE9 au lait \x80 2\n"},
        {"no final line break", "a\nb\na"},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        const std::string path = writeFile("entries.txt", sample.bytes);
        openAndScan(path);
        // If the copy did nothing, "before" would be compared with the saved file, and not the
        // text of the previous case.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
        ASSERT_TRUE(waitUntilIdle());
        // The clipboard holds characters and the file holds bytes, so the text is turned into
        // UTF-8 before the two are compared.
        const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();

        m_saveChooser.answer = inFolder("saved.txt");
        m_saveChooser.replace = true;
        m_saveChooser.proposed.clear();
        popUp();
        QAction* const saveEntries = entry(object_name::kSaveEntriesEntry);
        ASSERT_TRUE(saveEntries->isEnabled());
        saveEntries->trigger();
        popup()->hide();
        ASSERT_TRUE(waitUntilIdle());
        // The proposal ends in "(entries)", unlike the "(no repeats)" of the copies, so accepting
        // both names does not put one over the other.
        EXPECT_EQ(m_saveChooser.proposed,
                  std::vector<std::string>{inFolder("entries (entries).txt")});
        EXPECT_EQ(contentsOf(inFolder("saved.txt")), copied);
        const qsizetype entries = rows(object_name::kResultsList).size();
        EXPECT_EQ(statusText(),
                  QString::number(entries) +
                      QString::fromStdString(" Entries Saved as " + inFolder("saved.txt")));
        EXPECT_EQ(contentsOf(path), QByteArray::fromStdString(sample.bytes)) << "the file is kept";
    }
}

TEST_F(ResultActionsTest, SaveEntriesAsOfManyEntriesCanBeStoppedAndLeavesTheOldFile) {
    createWindow(slowPacing());
    openAndScan(writeLargeFile(200000));
    const std::string old = writeFile("old.txt", "old");
    m_saveChooser.answer = old;
    m_saveChooser.replace = true;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    // One round of events starts the save without finishing it, which the check of the activity
    // confirms before Esc is pressed.
    QCoreApplication::processEvents();
    ASSERT_EQ(window().activity(), Activity::Saving);
    EXPECT_EQ(statusText(), QLatin1String("Saving..."));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("Entries Not Saved (Stopped)"));
    EXPECT_EQ(contentsOf(old), QByteArray("old"));
    // What had been written before the stop must be gone, under a hidden name as well.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"large.txt", "old.txt"}))
        << "no leftovers";

    // The chooser still gives the same answer and the same yes, so this time the old file is
    // replaced.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QString::fromStdString("20001 Entries Saved as " + old));
    EXPECT_EQ(QString::fromUtf8(contentsOf(old)),
              rows(object_name::kResultsList).join('\n') + '\n');
}

TEST_F(ResultActionsTest, SaveEntriesAsTooLargeForTheMemoryLeftSaysSo) {
    std::optional<std::uint64_t> memoryLeft;
    createWindow({}, nullptr, [&memoryLeft] { return memoryLeft; });
    openAndScan(writeLargeFile(2'000'000));  // 3.1 MB of entries
    const std::string old = writeFile("old.txt", "old");
    m_saveChooser.answer = old;
    m_saveChooser.replace = true;
    // Saving needs about 4 MB here, where copying the same entries needs 10, so a smaller figure
    // is used to have it refused. It is set after the scan, as loading and scanning must not be
    // refused.
    memoryLeft = std::uint64_t{2} << 20;
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("Not enough memory to write the duplicates: it needs "
                                          "about 4 MB and 2 MB are free"));
    EXPECT_EQ(contentsOf(old), QByteArray("old"));
}

// Replacing the open file makes the lines on show out of date, so the window must take up the new
// text. Of b, a, b, c, a the first three different lines remain and two are removed.
TEST_F(ResultActionsTest, SavingACopyOverTheOpenFileShowsItsNewText) {
    const std::string notes = writeFile("notes.txt", "b\na\nb\nc\na\n");
    openAndScan(notes);
    m_saveChooser.answer = notes;
    m_saveChooser.replace = true;
    press(Qt::CTRL | Qt::Key_S);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(contentsOf(notes), QByteArray("b\na\nc\n"));
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"b", "a", "c"}));
    // The old entries name lines by their number in the former text, so they must not outlive it.
    // The new text counts as not yet scanned, and Scan is enabled.
    EXPECT_TRUE(rows(object_name::kResultsList).isEmpty());
    EXPECT_EQ(statusText(),
              QString::fromStdString("2 Repeated Lines Removed, Copy Saved as " + notes));
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());

    // Scanned again, the copy has no repeats.
    click(object_name::kScanButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(statusText(), QLatin1String("No Duplicates Found"));

    // F5 reads the copy again, as it now stands.
    press(Qt::Key_F5);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"b", "a", "c"}));
    EXPECT_EQ(statusText(), QLatin1String("File Loaded"));
}

}  // namespace
}  // namespace lintwin::testing
