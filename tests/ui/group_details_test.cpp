// What the window tells about the groups and the file: the size beside each group, the
// details field of the status bar, the largest groups first, and stepping group by group.
#include "window_fixture.h"

#include "ui/occurrence_marks.h"

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <utility>

namespace lintwin::testing {
namespace {

// Groups of 3, 2, 4 and 2 lines in the order of their first lines: a, b, c, f. Largest first
// they come c, a, then b before f, which ties with it but begins later.
constexpr char kGroups[] = "a\nb\na\nc\nb\na\nd\nc\nc\nc\ne\nf\nf\n";

const QStringList kScanOrder = {"[1]\ta", "[3]\ta", "[6]\ta",  "[2]\tb",  "[5]\tb", "[4]\tc",
                                "[8]\tc", "[9]\tc", "[10]\tc", "[12]\tf", "[13]\tf"};
const QStringList kLargestFirst = {"[4]\tc", "[8]\tc", "[9]\tc", "[10]\tc", "[1]\ta", "[3]\ta",
                                   "[6]\ta", "[2]\tb", "[5]\tb", "[12]\tf", "[13]\tf"};

class GroupDetailsTest : public WindowTest {
protected:
    QListView* results() const { return list(object_name::kResultsList); }
    QAction* largestFirst() const { return child<QAction>(object_name::kLargestFirstEntry); }
    QLabel* details() const { return child<QLabel>(object_name::kFileDetails); }

    QAccessibleInterface* entryReader(int row) const {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(results());
        EXPECT_NE(list, nullptr);
        EXPECT_NE(list->tableInterface(), nullptr);
        return list->tableInterface()->cellAt(row, 0);
    }
    // Each entry's name and description, as a screen reader reads them.
    std::pair<QStringList, QStringList> readEntries() const {
        std::pair<QStringList, QStringList> read;
        for (int row = 0; row < results()->model()->rowCount(); ++row) {
            QAccessibleInterface* entry = entryReader(row);
            read.first << entry->text(QAccessible::Name);
            read.second << entry->text(QAccessible::Description);
        }
        return read;
    }
    int currentRow() const { return results()->currentIndex().row(); }
    int selectedSourceRow() const {
        const QModelIndexList chosen =
            list(object_name::kSourceList)->selectionModel()->selectedRows();
        return chosen.isEmpty() ? -1 : chosen.first().row();
    }
    bool sourceRowMarked(int row) const {
        const QAbstractItemModel* source = list(object_name::kSourceList)->model();
        return source->index(row, 0).data(Qt::BackgroundRole).isValid();
    }
    void step(Qt::Key key) {
        results()->setFocus();
        QTest::keyClick(results(), key, Qt::ControlModifier);
    }
    QAccessibleInterface* detailsReader() const {
        return QAccessible::queryAccessibleInterface(details());
    }
};

QStringList places(std::initializer_list<std::pair<const char*, int>> groups) {
    QStringList described;
    for (const auto& [text, rows] : groups) {
        for (int row = 0; row < rows; ++row) {
            described << QLatin1String(text);
        }
    }
    return described;
}

TEST_F(GroupDetailsTest, EachEntryIsDescribedByItsGroupsSizeAndPlace) {
    openAndScan(writeFile("groups.txt", kGroups));
    const auto [names, descriptions] = readEntries();
    EXPECT_EQ(names, kScanOrder) << "the entry's own text stays its name";
    EXPECT_EQ(rows(object_name::kResultsList), kScanOrder);
    EXPECT_EQ(descriptions, places({{"3 occurrences, group 1 of 4", 3},
                                    {"2 occurrences, group 2 of 4", 2},
                                    {"4 occurrences, group 3 of 4", 4},
                                    {"2 occurrences, group 4 of 4", 2}}));
}

TEST_F(GroupDetailsTest, TheSizeIsPaintedBesideTheFirstEntryOfEachGroupOnly) {
    openAndScan(writeFile("groups.txt", kGroups));
    QListView* view = results();
    const QImage picture = view->viewport()->grab().toImage();
    // The right end of a row, where no entry of this file reaches.
    const auto markDrawn = [&](int row) {
        const QRect place = view->visualRect(view->model()->index(row, 0));
        const QColor background =
            picture.pixelColor(place.left() + place.width() / 2, place.center().y());
        for (int x = place.right() - place.width() / 5; x < place.right(); ++x) {
            for (int y = place.top(); y < place.bottom(); ++y) {
                if (picture.pixelColor(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    };
    const bool expected[] = {true, false, false, true, false, true, false, false, false, true};
    for (int row = 0; row < static_cast<int>(std::size(expected)); ++row) {
        if (view->visualRect(view->model()->index(row, 0)).bottom() > view->viewport()->height()) {
            break;
        }
        EXPECT_EQ(markDrawn(row), expected[row]) << "row " << row;
    }
}

TEST_F(GroupDetailsTest, LargestGroupsFirstReordersTheListAndWhatFollowsIt) {
    openAndScan(writeFile("groups.txt", kGroups));
    clickRow(object_name::kResultsList, 3);  // [2] b
    ASSERT_EQ(selectedSourceRow(), 1);

    largestFirst()->trigger();
    ASSERT_TRUE(largestFirst()->isChecked());
    const auto [names, descriptions] = readEntries();
    EXPECT_EQ(names, kLargestFirst);
    EXPECT_EQ(descriptions, places({{"4 occurrences, group 1 of 4", 4},
                                    {"3 occurrences, group 2 of 4", 3},
                                    {"2 occurrences, group 3 of 4", 2},
                                    {"2 occurrences, group 4 of 4", 2}}));
    EXPECT_EQ(currentRow(), 7) << "the chosen entry stays chosen";
    EXPECT_EQ(selectedSourceRow(), 1);

    // A click goes to the line the entry shows, and marks that entry's group.
    clickRow(object_name::kResultsList, 1);  // [8] c
    EXPECT_EQ(selectedSourceRow(), 7);
    for (int line : {3, 7, 8, 9}) {
        EXPECT_TRUE(sourceRowMarked(line)) << "line " << line + 1;
    }
    EXPECT_FALSE(sourceRowMarked(0));

    // The choice outlasts a new scan, and undoing it gives the list of before.
    openAndScan(writeFile("groups.txt", kGroups));
    EXPECT_TRUE(largestFirst()->isChecked());
    EXPECT_EQ(rows(object_name::kResultsList), kLargestFirst);
    largestFirst()->trigger();
    EXPECT_EQ(rows(object_name::kResultsList), kScanOrder);
    // Read from the model: without a screen reader running, the toolkit keeps the rows it
    // read out before the list was reset.
    EXPECT_EQ(results()->model()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
              QLatin1String("3 occurrences, group 1 of 4"));
}

TEST_F(GroupDetailsTest, CtrlDownAndUpGoToTheFirstEntryOfTheNextAndPreviousGroup) {
    openAndScan(writeFile("groups.txt", kGroups));
    struct Step {
        Qt::Key key;
        int row;         // the entry chosen after the key
        int sourceLine;  // the line then selected in the source, 0-based
    };
    // The list's focus makes its first entry the current one.
    const Step scanOrder[] = {{Qt::Key_Down, 3, 1},  {Qt::Key_Down, 5, 3},
                              {Qt::Key_Down, 9, 11}, {Qt::Key_Down, 9, 11},  // the last stays
                              {Qt::Key_Up, 5, 3},    {Qt::Key_Up, 3, 1},
                              {Qt::Key_Up, 0, 0},    {Qt::Key_Up, 0, 0}};
    for (const Step& given : scanOrder) {
        step(given.key);
        EXPECT_EQ(currentRow(), given.row);
        EXPECT_EQ(selectedSourceRow(), given.sourceLine);
    }

    // From inside a group, Up goes to the group before, not to its own first entry.
    clickRow(object_name::kResultsList, 7);  // [9] c
    step(Qt::Key_Up);
    EXPECT_EQ(currentRow(), 3);

    largestFirst()->trigger();
    ASSERT_EQ(currentRow(), 7) << "[2] b, where it is now";
    const Step largestFirstOrder[] = {{Qt::Key_Down, 9, 11}, {Qt::Key_Down, 9, 11},
                                      {Qt::Key_Up, 7, 1},    {Qt::Key_Up, 4, 0},
                                      {Qt::Key_Up, 0, 3},    {Qt::Key_Down, 4, 0}};
    for (const Step& given : largestFirstOrder) {
        step(given.key);
        EXPECT_EQ(currentRow(), given.row);
        EXPECT_EQ(selectedSourceRow(), given.sourceLine);
    }
}

TEST_F(GroupDetailsTest, WithoutTheMemoryForTheOrderTheGroupsStayAsTheyAre) {
    std::uint64_t available = std::uint64_t{1} << 40;
    createWindow({}, nullptr, [&available] { return std::optional<std::uint64_t>(available); });
    openAndScan(writeFile("groups.txt", kGroups));
    available = 10;  // bytes, where four groups take 48
    largestFirst()->trigger();
    EXPECT_FALSE(largestFirst()->isChecked());
    EXPECT_EQ(rows(object_name::kResultsList), kScanOrder);
    EXPECT_EQ(statusText(), QLatin1String("Not enough memory to order the groups: it needs about "
                                          "1 KB and 0 KB are free"));
}

TEST_F(GroupDetailsTest, TheDetailsFieldNamesTheFileItsLinesGroupsAndEncoding) {
    QLabel* field = details();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(detailsReader()->text(QAccessible::Description), QLatin1String("File details"));
    EXPECT_TRUE(field->text().isEmpty()) << "before any Open";
    EXPECT_TRUE(field->isVisible());

    const std::string path = writeFile("groups.txt", kGroups);
    openThroughDialog(path);
    EXPECT_EQ(field->text(), QString::fromUtf8("groups.txt · 13 lines · UTF-8"));
    EXPECT_EQ(field->toolTip(), QString::fromStdString(path));
    click(object_name::kScanButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(field->text(), QString::fromUtf8("groups.txt · 13 lines · 4 groups · UTF-8"));
    EXPECT_EQ(detailsReader()->text(QAccessible::Name), field->text());
    EXPECT_EQ(detailsReader()->text(QAccessible::Description), QLatin1String("File details"));
    EXPECT_FALSE(statusText().isEmpty()) << "the status text stays beside it";

    // A name that cannot be opened leaves the text held, and its details.
    window().openFile(path + ".missing");
    EXPECT_EQ(field->text(), QString::fromUtf8("groups.txt · 13 lines · 4 groups · UTF-8"));

    openThroughDialog(writeLargeFile(20000));
    EXPECT_TRUE(field->text().contains(QString::fromUtf8(" · 20,000 lines · ")))
        << field->text().toStdString();
    EXPECT_FALSE(field->text().contains(QLatin1String("groups")));
}

TEST_F(GroupDetailsTest, ALongNameShortensInTheFieldAndLeavesTheStatusTextRoom) {
    const std::string name(120, 'n');
    openAndScan(writeFile(name + ".txt", kGroups));
    QLabel* status = child<QLabel>(object_name::kStatusText);
    QLabel* field = details();
    // The status bar lays its fields out again once the new texts' layout request is handled.
    const auto statusWhole = [status] {
        return status->width() >= status->fontMetrics().horizontalAdvance(status->text());
    };
    EXPECT_TRUE(QTest::qWaitFor(statusWhole, 2000))
        << "\"" << status->text().toStdString() << "\" is shown whole";
    EXPECT_GT(field->width(), status->width()) << "the field takes the room left";
    // The counts stay whole; only the name gives way, and a reader hears it all.
    const QString whole =
        QString::fromStdString(name) + QString::fromUtf8(".txt · 13 lines · 4 groups · UTF-8");
    EXPECT_EQ(field->text(), whole);
    EXPECT_EQ(detailsReader()->text(QAccessible::Name), whole);
    const QImage picture = field->grab().toImage();
    int rightmostInk = -1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(x, y) != picture.pixelColor(0, 0)) {
                rightmostInk = x;
            }
        }
    }
    EXPECT_GT(rightmostInk,
              picture.width() - field->fontMetrics().horizontalAdvance(QStringLiteral("UTF-8")))
        << "the encoding at the field's end is drawn";

    // A status text as long as the name: the two share the bar.
    window().openFile(m_folder.filePath(QString(150, QLatin1Char('m'))).toStdString());
    ASSERT_TRUE(statusText().startsWith(QLatin1String("Cannot read")));
    ASSERT_TRUE(runEventsUntil(
        [&] {
            return std::abs(field->width() - status->width()) <= 2 * field->fontMetrics().height();
        },
        2000))
        << field->width() << " beside " << status->width();
}

TEST_F(GroupDetailsTest, GroupsAreCountedOnlyOnceAScanOfTheTextShownHasEnded) {
    createWindow(slowPacing());
    const std::string path = writeFile("groups.txt", kGroups);
    openAndScan(path);
    ASSERT_TRUE(details()->text().contains(QLatin1String("4 groups")));
    openThroughDialog(path);
    const QString unscanned = QString::fromUtf8("groups.txt · 13 lines · UTF-8");
    EXPECT_EQ(details()->text(), unscanned) << "a new Open";
    m_scanHold.holdBefore(DuplicateScan::Phase::Listing);
    click(object_name::kScanButton);
    ASSERT_TRUE(m_scanHold.waitUntilHeld());
    EXPECT_EQ(details()->text(), unscanned) << "while scanning";
    click(object_name::kQuitButton);  // Stop
    ASSERT_TRUE(waitUntilIdle());
    // Stopped before it listed any: no count that would read as "none".
    ASSERT_EQ(results()->model()->rowCount(), 0);
    EXPECT_EQ(details()->text(), unscanned) << "stopped";
}

}  // namespace
}  // namespace lintwin::testing
