// Lines of many megabytes: rows show their start and an ellipsis, copying takes them whole.
#include "window_fixture.h"

#include "ui/line_text.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThreadPool>

namespace lintwin::testing {
namespace {

// A line of `bytes` bytes: "é" (two bytes in UTF-8) after an odd number of letters, so that
// a cut at any fixed length lands inside a character on one of the two lines below.
std::string longLine(std::size_t bytes, char first) {
    std::string line(1, first);
    while (line.size() + 2 <= bytes) {
        line += "\xC3\xA9";
    }
    line.resize(bytes, 'z');
    return line;
}

// True when row `row` of `view` is drawn with something besides its background.
bool rowIsDrawn(QListView* view, int row) {
    const QImage picture = view->viewport()->grab().toImage();
    const QRect place = view->visualRect(view->model()->index(row, 0));
    const QColor background = picture.pixelColor(place.right() - 1, place.center().y());
    for (int x = place.left(); x < place.right(); ++x) {
        for (int y = place.top(); y < place.bottom(); ++y) {
            if (picture.pixelColor(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

std::size_t clipboardBytes() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data == nullptr ? 0 : static_cast<std::size_t>(data->data("text/plain").size());
}

TEST_F(WindowTest, RowsShowTheStartOfALongLineAndCopyTakesItWhole) {
    const std::string huge = longLine(100'000'000, 'a');
    const std::string repeated = longLine(50'000, 'b');
    openAndScan(writeFile("long.txt", "short\n" + huge + "\n" + repeated + "\n" + repeated + "\n"));
    ASSERT_EQ(statusText(), QLatin1String("2 Duplicates Found"));

    const QString ellipsis(QChar(u'\u2026'));
    const QString hugeStart = QString::fromUtf8(huge.substr(0, 4000));
    const QString repeatedStart = QString::fromUtf8(repeated.substr(0, 4000));
    const QStringList source = rows(object_name::kSourceList);
    ASSERT_EQ(source.size(), 4);
    EXPECT_EQ(source[0], QLatin1String("short"));
    for (const QString& shown : {source[1], source[2]}) {
        EXPECT_TRUE(shown.endsWith(ellipsis));
        const auto bytesShown = static_cast<std::size_t>(shown.chopped(1).toUtf8().size());
        EXPECT_LE(bytesShown, kShownLineBytes);
        EXPECT_GE(bytesShown, kShownLineBytes - 3);
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter)) << "a character was split";
    }
    EXPECT_TRUE(hugeStart.startsWith(source[1].chopped(1)));
    EXPECT_TRUE(repeatedStart.startsWith(source[2].chopped(1)));
    EXPECT_EQ(rows(object_name::kResultsList),
              QStringList({"[3]\t" + source[2], "[4]\t" + source[2]}));

    // Painted and read out as that start too.
    QListView* view = list(object_name::kSourceList);
    EXPECT_TRUE(rowIsDrawn(view, 1));
    EXPECT_TRUE(rowIsDrawn(list(object_name::kResultsList), 0));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->tableInterface(), nullptr);
    QAccessibleInterface* cell = reader->tableInterface()->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), source[1]);

    for (const auto& [row, line] : {std::pair{1, &huge}, std::pair{3, &repeated}}) {
        SCOPED_TRACE(row);
        clickRow(object_name::kSourceList, row);
        child<QAction>(object_name::kCopyEntry)->trigger();
        ASSERT_TRUE(runEventsUntil([&] { return clipboardBytes() == line->size(); }));
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == QString::fromUtf8(*line));
    }
}

// A line of many megabytes reaches the clipboard a moment after the copy; a text or a copy
// that came in between wins.
TEST_F(WindowTest, ALateCopyOfALongLineGivesWayToWhatCameAfterIt) {
    const std::string big = longLine(6'000'000, 'a');
    const std::string path = writeFile("big.txt", "short\n" + big + "\n" + big + "\n");
    const std::string other = writeFile("other.txt", "x\n" + std::string(big.size(), 'b') + "\n");
    enum class Between { Nothing, Open, ShortCopy };
    const struct {
        Between between;
        QString expected;
    } cases[] = {
        {Between::Nothing, QString::fromUtf8(big)},
        {Between::Open, QStringLiteral("before")},
        {Between::ShortCopy, QStringLiteral("short")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.between));
        openThroughDialog(path);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        clickRow(object_name::kSourceList, 1);
        child<QAction>(object_name::kCopyEntry)->trigger();
        // The buffer is ready, yet the window has not taken it back.
        QThreadPool::globalInstance()->waitForDone();
        if (c.between == Between::Open) {
            m_chooser.answers.push_back(other);
            button(object_name::kOpenButton)->click();
        } else if (c.between == Between::ShortCopy) {
            list(object_name::kSourceList)
                ->setCurrentIndex(list(object_name::kSourceList)->model()->index(0, 0));
            child<QAction>(object_name::kCopyEntry)->trigger();
        }
        ASSERT_TRUE(waitUntilIdle());
        if (c.between == Between::Nothing) {
            ASSERT_TRUE(runEventsUntil([&] { return clipboardBytes() == big.size(); }));
        } else {
            // Long enough for a late copy to land, had it not been dropped.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == c.expected);
    }
}

}  // namespace
}  // namespace lintwin::testing
