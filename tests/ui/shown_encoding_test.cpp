// Files in other encodings than UTF-8: each line shown and copied as a person reads it.
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

namespace lintwin::testing {
namespace {

// One text in one encoding. `shownAs` is the encoding the window should name, which can differ
// from the one in `name`: the Iso8859_1 sample is expected as windows-1252.
struct EncodedSample {
    const char* name;
    std::string bytes;  // three lines, the third a repeat of the first
    QString firstLine;  // as it should read
    const char* shownAs;
};

// GoogleTest prints parameters through this operator. Without it, a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const EncodedSample& sample) {
    return out << sample.name;
}

// The byte strings are broken wherever a hex escape is followed by a letter that is also a hex
// digit, as in "\xDF" "e". Keep those breaks when editing. The names become parts of test names,
// and ShownAsTest takes the Czech sample by its index 2, so a new sample belongs after it.
const EncodedSample kSamples[] = {
    {"Windows1252",
     "\x84Gr\xFC\xDF"
     "e aus K\xF6ln\x93 \x96 f\xFCr 5 \x80 im Caf\xE9.\nDie B\xE4ume bl\xFChen im M\xE4rz, "
     "w\xE4hrend die V\xF6gel \xFC"
     "ber den Fl\xFCssen singen.\n\x84Gr\xFC\xDF"
     "e aus K\xF6ln\x93 \x96 f\xFCr 5 \x80 im Caf\xE9.\n",
     QStringLiteral("„Grüße aus Köln“ – für 5 € im Café."), "windows-1252"},
    {"Iso8859_1",
     "Gr\xFC\xDF"
     "e aus K\xF6ln, sch\xF6ne Gr\xF6\xDF"
     "e.\nFr\xE4ulein M\xFCller tr\xE4gt heute ein gr\xFCnes Kleid f\xFCr die Stra\xDF"
     "e.\nGr\xFC\xDF"
     "e aus K\xF6ln, sch\xF6ne Gr\xF6\xDF"
     "e.\n",
     QStringLiteral("Grüße aus Köln, schöne Größe."), "windows-1252"},
    {"Iso8859_2",
     "P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
     "belsk\xE9 \xF3"
     "dy.\n\xC8"
     "e\xB9tina a sloven\xE8ina jsou si velmi bl\xEDzk\xE9, \xF8\xEDkaj\xED lid\xE9 v "
     "Brn\xEC.\nP\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
     "belsk\xE9 \xF3"
     "dy.\n",
     QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy."), "ISO-8859-2"},
    {"Iso8859_15",
     "Le c\xBDur de l'\xBDuvre co\xFBte 20 \xA4 \xE0 No\xEBl.\nLes s\xBDurs mangent des "
     "\xBDufs pr\xE8s de l'\xE9glise, \xE9t\xE9 comme hiver.\nLe c\xBDur de l'\xBDuvre "
     "co\xFBte 20 \xA4 \xE0 No\xEBl.\n",
     QStringLiteral("Le cœur de l'œuvre coûte 20 € à Noël."), "ISO-8859-15"},
    {"Koi8R",
     "\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
     "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB.\n\xF7 "
     "\xDE\xC1\xDD\xC1\xC8 "
     "\xC0\xC7\xC1 \xD6\xC9\xCC \xC2\xD9 \xC3\xC9\xD4\xD2\xD5\xD3? \xE4\xC1, \xCE\xCF "
     "\xC6\xC1\xCC\xD8\xDB\xC9\xD7\xD9\xCA \xDC\xCB\xDA\xC5\xCD\xD0\xCC\xD1\xD2!\n\xF3\xDF\xC5"
     "\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
     "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB.\n",
     QStringLiteral("Съешь же ещё этих мягких французских булок."), "KOI8-R"},
    {"ShiftJis",
     "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
     "e\x83L\x83X\x83g\x82\xF0\x8AJ\x82\xAB\x82\xDC\x82\xB7\x81"
     "B\n\x82\xA2\x82\xEB\x82\xCD\x82\xC9\x82\xD9\x82\xD6\x82\xC6 \x82\xBF\x82\xE8\x82\xCA\x82\xE9"
     "\x82\xF0 \x82\xED\x82\xA9\x82\xE6\x82\xBD\x82\xEA\x82\xBB \x82\xC2\x82\xCB\x82\xC8\x82\xE7"
     "\x82\xDE\n\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
     "e\x83L\x83X\x83g\x82\xF0\x8AJ\x82\xAB\x82\xDC\x82\xB7\x81"
     "B\n",
     QStringLiteral("日本語のテキストを開きます。"), "Shift_JIS"},
    {"Gb18030",
     "\xCE\xD2\xC4\xDC\xCD\xCC\xCF\xC2\xB2\xA3\xC1\xA7\xB6\xF8\xB2\xBB\xC9\xCB\xC9\xED\xCC\xE5\xA1"
     "\xA3\n\xD5\xE2\xB8\xF6\xB3\xCC\xD0\xF2\xB4\xF2\xBF\xAA\xD2\xBB\xB8\xF6\xCE\xC4\xB1\xBE\xCE"
     "\xC4\xBC\xFE\xA3\xAC\xD5\xD2\xB3\xF6\xD6\xD8\xB8\xB4\xB5\xC4\xD0\xD0\xA1\xA3\n\xCE\xD2\xC4"
     "\xDC\xCD\xCC\xCF\xC2\xB2\xA3\xC1\xA7\xB6\xF8\xB2\xBB\xC9\xCB\xC9\xED\xCC\xE5\xA1\xA3\n",
     QStringLiteral("我能吞下玻璃而不伤身体。"), "GB18030"},
    {"Big5",
     "\xA7\xDA\xAF\xE0\xA7]\xA4U\xAC\xC1\xBC\xFE\xA6\xD3\xA4\xA3\xB6\xCB\xA8\xAD\xC5\xE9\xA1"
     "C\n\xB3o\xAD\xD3\xB5{\xA6\xA1\xA5\xB4\xB6}\xA4@\xAD\xD3\xA4\xE5\xA6r\xC0\xC9\xAE\xD7\xA1"
     "A\xA7\xE4\xA5X\xAD\xAB\xBD\xC6\xAA\xBA\xA6\xE6\xA1"
     "C\n\xA7\xDA\xAF\xE0\xA7]\xA4U\xAC\xC1\xBC\xFE\xA6\xD3\xA4\xA3\xB6\xCB\xA8\xAD\xC5\xE9\xA1"
     "C\n",
     QStringLiteral("我能吞下玻璃而不傷身體。"), "Big5"},
    {"Utf8", "Grüße aus Köln\nx\nGrüße aus Köln\n", QStringLiteral("Grüße aus Köln"), "UTF-8"},
    // Damage to a UTF-8 file: the stray bytes become replacement characters, the rest reads.
    {"Utf8WithInvalidBytes",
     "Gr\xFC\xC3\x9F"
     "e aus K\xC3\xB6ln \xE2\x80\x93 f\xC3\xBCr\nx\nGr\xFC\xC3\x9F"
     "e aus K\xC3\xB6ln \xE2\x80\x93 f\xC3\xBCr\n",
     QStringLiteral("Gr\uFFFDße aus Köln – für"), "UTF-8"},
    {"Ascii", "plain words\nx\nplain words\n", QStringLiteral("plain words"), "UTF-8"},
};

// WindowTest is already a fixture, so only the parameter interface is added. TestWithParam would
// bring in a second testing::Test base.
class ShownEncodingTest : public WindowTest, public ::testing::WithParamInterface<EncodedSample> {};

TEST_P(ShownEncodingTest, LinesAreShownAndCopiedDecoded) {
    const EncodedSample& sample = GetParam();
    openAndScan(writeFile("sample.txt", sample.bytes));
    // Guards first() and last() below, which must not be called on an empty list. Three rows also
    // show that the final newline adds no empty fourth line.
    ASSERT_EQ(rows(object_name::kSourceList).size(), 3);
    EXPECT_EQ(rows(object_name::kSourceList).first(), sample.firstLine);
    EXPECT_EQ(rows(object_name::kSourceList).last(), sample.firstLine);
    EXPECT_EQ(rows(object_name::kResultsList),
              QStringList({"[1]\t" + sample.firstLine, "[3]\t" + sample.firstLine}));

    clickRow(object_name::kResultsList, 1);
    child<QAction>(object_name::kCopyEntry)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sample.firstLine);
    child<QAction>(object_name::kCopyAllEntry)
        ->setEnabled(true);  // as the popup does when it opens
    child<QAction>(object_name::kCopyAllEntry)->trigger();
    // Copying all entries may go on after trigger() returns, so the clipboard is read only once
    // the window is idle.
    ASSERT_TRUE(waitUntilIdle());
    // Unlike the single copy, this one keeps the "[line]" prefix and the tab, and ends every entry
    // with a newline, the last one too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "[1]\t" + sample.firstLine + "\n[3]\t" + sample.firstLine + "\n");

    const QString told = child<QGroupBox>(object_name::kSourceFrame)->toolTip();
    EXPECT_TRUE(told.contains(QLatin1String(sample.shownAs))) << told.toStdString();
}

// The sample's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Samples, ShownEncodingTest, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// Works the menu that changes the encoding of the shown text. The helpers know its entries by the
// encoding name kept in each action's data, not by the visible label.
class ShownAsTest : public WindowTest {
protected:
    QMenu* popup() const { return child<QMenu>(object_name::kCompareMenu); }
    QMenu* shownAs() const { return child<QMenu>(object_name::kShownAsMenu); }

    // A right click on the source list, as the window system hands it over.
    void rightClickSource() {
        QWidget* viewport = list(object_name::kSourceList)->viewport();
        // The same point is given twice, in the viewport's coordinates and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                viewport->mapToGlobal(QPoint(4, 4)));
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QApplication::sendEvent(viewport, &event);
        ASSERT_TRUE(QTest::qWaitFor([this] { return popup()->isVisible(); }));
    }
    // The right click, a click on Shown As, a click on `encoding`.
    void chooseByClicks(const QString& encoding) {
        // Each step waits for the menu it needs, as a click on a menu not yet shown would miss. A
        // fatal failure in the middle ends only this helper.
        rightClickSource();
        ASSERT_TRUE(shownAs()->menuAction()->isEnabled());
        // actionGeometry is in the menu's own coordinates, so its centre can be clicked without
        // mapping.
        QTest::mouseClick(popup(), Qt::LeftButton, {},
                          popup()->actionGeometry(shownAs()->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return shownAs()->isVisible(); }));
        // Looked up only after the submenu is visible, by which time aboutToShow has been emitted
        // and its entries are up to date.
        QAction* wanted = entry(encoding);
        ASSERT_NE(wanted, nullptr) << encoding.toStdString();
        QTest::mouseClick(shownAs(), Qt::LeftButton, {},
                          shownAs()->actionGeometry(wanted).center());
        // Choosing closes the whole chain of menus. Waiting for that lets the next right click
        // start with no popup open.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !popup()->isVisible(); }));
    }
    // The comparison is exact, including case. An encoding that is not offered gives nullptr,
    // which callers must check.
    QAction* entry(const QString& encoding) const {
        for (QAction* action : shownAs()->actions()) {
            if (action->data().toString() == encoding) {
                return action;
            }
        }
        return nullptr;
    }
    // Gives the encoding of the first checked entry, or an empty string when none is checked.
    QString checked() const {
        for (const QAction* action : shownAs()->actions()) {
            if (action->isChecked()) {
                return action->data().toString();
            }
        }
        return {};
    }
    QString told() const { return child<QGroupBox>(object_name::kSourceFrame)->toolTip(); }
};

TEST_F(ShownAsTest, AFileShownInTheWrongEncodingIsCorrectedInTwoClicks) {
    const EncodedSample& czech = kSamples[2];
    // Stops the test if samples were reordered and index 2 no longer holds the Czech text.
    ASSERT_STREQ(czech.name, "Iso8859_2");
    const std::string path = writeFile("czech.txt", czech.bytes);
    openAndScan(path);
    ASSERT_EQ(rows(object_name::kSourceList).first(), czech.firstLine);

    chooseByClicks(QStringLiteral("windows-1252"));
    const QString asWestern = QStringLiteral(
        "P\u00F8\u00EDli\u00B9 \u00BElu\u00BBou\u00E8k\u00FD "
        "k\u00F9\u00F2 \u00FAp\u00ECl \u00EF\u00E1belsk\u00E9 "
        "\u00F3dy.");
    EXPECT_EQ(rows(object_name::kSourceList).first(), asWestern);
    EXPECT_EQ(rows(object_name::kResultsList),
              QStringList({"[1]\t" + asWestern, "[3]\t" + asWestern}));
    EXPECT_EQ(told(), QLatin1String("Shown as windows-1252, as chosen"));
    EXPECT_EQ(checked(), QLatin1String("windows-1252"));

    chooseByClicks(QStringLiteral("ISO-8859-2"));
    EXPECT_EQ(rows(object_name::kSourceList).first(), czech.firstLine);
    EXPECT_EQ(rows(object_name::kResultsList),
              QStringList({"[1]\t" + czech.firstLine, "[3]\t" + czech.firstLine}));
    // This is the encoding detected at first, yet the tooltip must now say that it was chosen.
    EXPECT_EQ(told(), QLatin1String("Shown as ISO-8859-2, as chosen"));
    EXPECT_EQ(checked(), QLatin1String("ISO-8859-2"));

    // Copies read the lines as they are shown; the file's bytes are never touched.
    clickRow(object_name::kResultsList, 1);
    child<QAction>(object_name::kCopyEntry)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), czech.firstLine);
    QFile file(QString::fromStdString(path));
    // Opened without the Text flag, so no line ends are translated and the comparison is byte for
    // byte.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), czech.bytes);

    // Read again with F5, the file keeps the encoding chosen for it.
    chooseByClicks(QStringLiteral("windows-1252"));
    window().activateWindow();
    // Shortcuts work only in the active window, and activation can come later than the request, so
    // it is awaited before the key is sent.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().isActiveWindow(); }));
    QTest::keyClick(list(object_name::kSourceList), Qt::Key_F5);
    ASSERT_TRUE(waitUntilIdle());
    // The choice differs from what detection finds for these bytes, so detecting again on F5 would
    // bring back the Czech text and fail here.
    EXPECT_EQ(rows(object_name::kSourceList).first(), asWestern);
    EXPECT_EQ(told(), QLatin1String("Shown as windows-1252, as chosen"));

    // A new file is looked at afresh.
    openAndScan(writeFile("again.txt", czech.bytes));
    // The bytes are the same but the path is new, so the choice made for the first file must not
    // carry over.
    EXPECT_EQ(rows(object_name::kSourceList).first(), czech.firstLine);
    EXPECT_TRUE(told().contains(QLatin1String("detected"))) << told().toStdString();
}

TEST_F(ShownAsTest, OffersTheKnownEncodingsOnceEachAndWaitsForAText) {
    rightClickSource();
    EXPECT_FALSE(shownAs()->menuAction()->isEnabled()) << "no text to show";
    popup()->hide();

    openThroughDialog(writeFile("plain.txt", "a\nb\n"));
    // Lets the submenu prepare its entries and check mark without being opened on the screen.
    emit shownAs()->aboutToShow();
    QStringList names;
    for (const QAction* action : shownAs()->actions()) {
        // Lower case makes names that differ only in case count as duplicates in the check at the
        // end.
        names << action->data().toString().toLower();
    }
    // Only a lower limit, so adding encodings does not break the test.
    EXPECT_GE(names.size(), 20);
    EXPECT_EQ(names.first(), QLatin1String("utf-8"));
    EXPECT_EQ(checked(), QLatin1String("UTF-8"));
    for (const char* expected : {"windows-1252", "iso-8859-2", "koi8-r", "shift_jis", "gb18030"}) {
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected;
    }
    names.removeDuplicates();
    // If one name were offered twice among 25 entries, 24 names would remain against 25 actions.
    EXPECT_EQ(names.size(), shownAs()->actions().size()) << "each once";
}

}  // namespace
}  // namespace lintwin::testing
