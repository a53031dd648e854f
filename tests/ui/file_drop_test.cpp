// Dropping a file on the window opens it as Open would, or says why it cannot; every other
// drop is refused. A file named on the command line goes the same way.
#include "window_fixture.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace lintwin::testing {
namespace {

class FileDropTest : public WindowTest {
protected:
    static std::unique_ptr<QMimeData> carrying(const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    // Drags `data` over the middle of the window; true when the window would take it.
    bool dragIn(const QMimeData& data) {
        QDragEnterEvent enter(middle(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &enter);
        return enter.isAccepted();
    }

    bool drop(const QMimeData& data) {
        QDropEvent event(QPointF(middle()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window(), &event);
        return event.isAccepted();
    }

    QPoint middle() { return window().rect().center(); }

    static QUrl local(const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
};

TEST_F(FileDropTest, OneLocalFileOpensAsOpenWould) {
    const auto data = carrying({local(writeFile("dropped.txt", "x\ny\nx\n"))});
    EXPECT_TRUE(window().acceptDrops());
    // A drop over a list reaches the window only when no widget on the way takes drops.
    for (const char* name : {object_name::kSourceList, object_name::kResultsList}) {
        EXPECT_FALSE(list(name)->acceptDrops()) << name;
        EXPECT_FALSE(list(name)->viewport()->acceptDrops()) << name;
    }
    EXPECT_TRUE(dragIn(*data));
    EXPECT_TRUE(drop(*data));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({"x", "y", "x"}));
    EXPECT_EQ(statusText(), QStringLiteral("File Loaded"));
    EXPECT_TRUE(button(object_name::kScanButton)->isEnabled());
    EXPECT_EQ(m_chooser.timesAsked, 0);
}

TEST_F(FileDropTest, AnythingButOneLocalFileIsRefusedAndChangesNothing) {
    openThroughDialog(writeFile("first.txt", "kept\n"));
    const std::string other = writeFile("other.txt", "other\n");
    struct Refused {
        const char* name;
        std::unique_ptr<QMimeData> data;
    };
    std::vector<Refused> refused;
    refused.push_back({"two files", carrying({local(other), local(other)})});
    refused.push_back(
        {"web address", carrying({QUrl(QStringLiteral("https://example.org/a.txt"))})});
    refused.push_back({"no address", carrying({})});
    auto text = std::make_unique<QMimeData>();
    text->setText(QString::fromStdString(other));
    refused.push_back({"plain text naming a file", std::move(text)});

    for (const Refused& r : refused) {
        EXPECT_FALSE(dragIn(*r.data)) << r.name;
        EXPECT_FALSE(drop(*r.data)) << r.name;
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(rows(object_name::kSourceList), QStringList({"kept"})) << r.name;
    }
}

// Unlike an answer of the file dialog, a name given on the command line or dropped that
// cannot be opened is named with the reason, and the lists keep what they hold.
TEST_F(FileDropTest, ANamedFileThatCannotBeOpenedSaysWhy) {
    const std::string fifo = m_folder.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } names[] = {
        {m_folder.filePath(QStringLiteral("gone.txt")).toStdString(), "No such file or directory"},
        {m_folder.path().toStdString(), "Not a regular file"},
        {fifo, "Not a regular file"},
    };
    const std::function<void(const std::string&)> ways[] = {
        [this](const std::string& path) { window().openFile(path); },  // as the command line
        [this](const std::string& path) {
            const auto data = carrying({local(path)});
            EXPECT_TRUE(dragIn(*data));
            EXPECT_TRUE(drop(*data));
        },
    };
    openAndScan(writeFile("first.txt", "kept\nkept\n"));
    for (const auto& open : ways) {
        for (const auto& name : names) {
            SCOPED_TRACE(name.path);
            open(name.path);
            ASSERT_TRUE(waitUntilIdle(2000));
            EXPECT_EQ(statusText(),
                      QString::fromStdString("Cannot read " + name.path + ": " + name.reason));
            EXPECT_EQ(rows(object_name::kSourceList), QStringList({"kept", "kept"}));
            EXPECT_EQ(rows(object_name::kResultsList).size(), 2);
        }
    }
}

// A name from the command line that holds a terminal's control characters cannot reach the
// status line raw; a name with blanks looks as it always has.
TEST_F(FileDropTest, ANamedFileIsShownWithItsControlCharactersEscaped) {
    const std::string folder = m_folder.path().toStdString() + "/";
    const struct {
        const char* name;
        std::string file;
        std::string shown;
    } names[] = {
        {"blanks and a quote", "gone file's copy.txt", folder + "gone file's copy.txt"},
        {"escape and newline", "gone\x1b[2J\n.txt", "$'" + folder + "gone\\e[2J\\n.txt'"},
        {"byte that is not UTF-8", "gone\xE9.txt", "$'" + folder + "gone\\xe9.txt'"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.name);
        window().openFile(folder + name.file);
        ASSERT_TRUE(waitUntilIdle(2000));
        EXPECT_EQ(statusText().toStdString(),
                  "Cannot read " + name.shown + ": No such file or directory");
    }
}

TEST_F(FileDropTest, IsRefusedWhileALoadOrAScanRuns) {
    createWindow(slowPacing());
    const auto data = carrying({local(writeFile("dropped.txt", "dropped\n"))});
    m_chooser.answers.push_back(writeLargeFile(20'000));
    click(object_name::kOpenButton);
    ASSERT_EQ(button(object_name::kQuitButton)->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(dragIn(*data));
    EXPECT_FALSE(drop(*data));
    ASSERT_TRUE(waitUntilIdle());

    click(object_name::kScanButton);
    ASSERT_EQ(button(object_name::kQuitButton)->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(drop(*data));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(list(object_name::kSourceList)->model()->rowCount(), 20'000);
    EXPECT_EQ(statusText(), QStringLiteral("2001 Duplicates Found"));
}

}  // namespace
}  // namespace lintwin::testing
