// Odd files in the window: bytes that are not text, and names that are not regular files.
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include <sys/stat.h>

namespace lintwin::testing {
namespace {

TEST_F(WindowTest, InvalidBytesShowAsReplacementCharactersAndCompareAsBytes) {
    // Lines 1 and 3 are the same bytes; line 2 looks the same once decoded, but is not.
    openAndScan(writeFile("bytes.txt", "\xFF\xFEz\n\xFE\xFFz\n\xFF\xFEz\ncaf\xC3\xA9\n"));
    const QString shown = QStringLiteral("\uFFFD\uFFFDz");
    EXPECT_EQ(rows("lstShow"), QStringList({shown, shown, shown, QStringLiteral("caf\u00E9")}));
    EXPECT_EQ(rows("List2"), QStringList({"[1]\t" + shown, "[3]\t" + shown}));
    EXPECT_EQ(statusText(), QLatin1String("2 Duplicates Found"));

    clickRow("lstShow", 1);
    child<QAction>("mnuCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

TEST_F(WindowTest, PipesFoldersAndDevicesAreLeftAloneLikeMissingFiles) {
    openAndScan(writeFile("kept.txt", "k\nk\n"));
    const std::string fifo = m_folder.filePath(QStringLiteral("fifo")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, m_folder.path().toStdString(), std::string("/dev/zero"),
                                    m_folder.filePath(QStringLiteral("missing")).toStdString()}) {
        SCOPED_TRACE(path);
        m_chooser.answers.push_back(path);
        click("cmdOpen");
        EXPECT_TRUE(waitUntilIdle(2000));
        EXPECT_EQ(statusText(), QLatin1String("2 Duplicates Found"));
        EXPECT_EQ(rows("lstShow"), QStringList({"k", "k"}));
        EXPECT_EQ(rows("List2").size(), 2);
    }
}

}  // namespace
}  // namespace lintwin::testing
