// Odd files in the window: bytes that are not text, and names that are not regular files.
#include "window_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <string>

namespace lintwin::testing {
namespace {

TEST_F(WindowTest, InvalidBytesShowAsReplacementCharactersAndCompareAsBytes) {
    // Lines 2 and 4 are the same bytes; line 3 looks the same once decoded, but is not.
    // Line 1 keeps the file from starting with what reads as a UTF-16 byte order mark; the
    // last line makes it a UTF-8 file with a few stray bytes rather than one in another
    // encoding.
    const std::string utf8 = "Gr\u00FC\u00DFe, caf\u00E9 cr\u00E8me br\u00FBl\u00E9e, na\u00EFve";
    openAndScan(writeFile("bytes.txt", "x\n\xFF\xFEz\n\xFE\xFFz\n\xFF\xFEz\n" + utf8 + "\n"));
    const QString shown = QStringLiteral("\uFFFD\uFFFDz");
    EXPECT_EQ(rows(object_name::kSourceList),
              QStringList({"x", shown, shown, shown, QString::fromStdString(utf8)}));
    EXPECT_EQ(rows(object_name::kResultsList), QStringList({"[2]\t" + shown, "[4]\t" + shown}));
    EXPECT_EQ(statusText(), QLatin1String("2 Duplicates Found"));

    clickRow(object_name::kSourceList, 2);
    child<QAction>(object_name::kCopyEntry)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

TEST_F(WindowTest, AUtf16FileIsShownAndCopiedAsText) {
    const std::u16string text = u"Gr\u00FC\u00DFe\r\nx\r\nGr\u00FC\u00DFe\r\n";
    std::string bytes = "\xFF\xFE";  // little endian
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    openAndScan(writeFile("utf16.txt", bytes));
    const QString line = QStringLiteral("Gr\u00FC\u00DFe");
    EXPECT_EQ(rows(object_name::kSourceList), QStringList({line, QStringLiteral("x"), line}));
    EXPECT_EQ(rows(object_name::kResultsList), QStringList({"[1]\t" + line, "[3]\t" + line}));
    clickRow(object_name::kResultsList, 1);
    child<QAction>(object_name::kCopyEntry)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
}

TEST_F(WindowTest, AUtf16UnitThatDoesNotDecodeShowsAsOneReplacementCharacter) {
    // Lines 1 and 3 hold the same lone surrogate, line 2 another; the file ends in half a unit.
    openAndScan(writeFile("lone.txt", std::string("\xFF\xFE\0\xD8x\0\n\0\0\xDCx\0\n\0"
                                                  "\0\xD8x\0\n\0\x41",
                                                  21)));
    const QString shown = QStringLiteral("\uFFFDx");
    EXPECT_EQ(rows(object_name::kSourceList),
              QStringList({shown, shown, shown, QStringLiteral("\uFFFD")}));
    EXPECT_EQ(rows(object_name::kResultsList), QStringList({"[1]\t" + shown, "[3]\t" + shown}));
    clickRow(object_name::kResultsList, 1);
    child<QAction>(object_name::kCopyEntry)->trigger();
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
        click(object_name::kOpenButton);
        EXPECT_TRUE(waitUntilIdle(2000));
        EXPECT_EQ(statusText(), QLatin1String("2 Duplicates Found"));
        EXPECT_EQ(rows(object_name::kSourceList), QStringList({"k", "k"}));
        EXPECT_EQ(rows(object_name::kResultsList).size(), 2);
    }
}

// Their sizes are not theirs: 4096 in /sys, 0 in /proc.
TEST_F(WindowTest, FilesTheKernelMakesAreLoadedWhole) {
    bool anyPresent = false;
    for (const char* path : {"/proc/filesystems", "/sys/devices/system/cpu/online"}) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.empty()) {
            continue;
        }
        anyPresent = true;
        SCOPED_TRACE(path);
        openAndScan(path);
        QStringList lines = QString::fromStdString(bytes).split(QLatin1Char('\n'));
        lines.removeLast();  // after the last line break
        EXPECT_EQ(rows(object_name::kSourceList), lines);
        EXPECT_EQ(statusText(), QLatin1String("No Duplicates Found"));
    }
    if (!anyPresent) {
        GTEST_SKIP() << "no /proc or /sys here";
    }
}

}  // namespace
}  // namespace lintwin::testing
