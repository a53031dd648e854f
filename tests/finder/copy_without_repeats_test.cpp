/*
 * Checks that a text is written back with the first occurrence of each line kept and later ones
 * gone, every kept byte unchanged. Each test loads bytes, runs a duplicate scan to its end, builds
 * the copy from the text and the scan's results, and collects what it writes through a callback.
 * The output is held against written answers, a plain reference, or both. Small examples cover
 * line ends, byte order marks and broken UTF-16; larger files cover output in several parts and
 * pieces, and a callback that refuses to go on.
 */
#include "finder/copy_without_repeats.h"

#include "finder/duplicate_scan.h"
#include "support/plain_reference.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

// The scan has to reach its end before its results are taken, or the copy would miss repeats not
// yet grouped.
ScanResults scanAll(const LoadedText& text) {
    DuplicateScan scan(text, 2);
    runToEnd(scan);
    return scan.takeResults();
}

struct Written {
    std::string bytes;
    std::size_t pieces = 0;
    bool complete = false;
};

// The callback answers true to every piece, which asks for the next one, so the outcome should be
// complete. Each piece is appended at once, and the count lets a test see that the output was
// really split.
Written writeCopy(const CopyWithoutRepeats& copy) {
    Written written;
    written.complete = copy.writeTo([&](std::string_view piece) {
        written.bytes += piece;
        ++written.pieces;
        return true;
    });
    return written;
}

// The mark is put in front by hand in the byte order asked for: "a" in little endian becomes FF FE
// 61 00.
std::string utf16(std::string_view utf8, bool littleEndian) {
    return (littleEndian ? "\xFF\xFE" : "\xFE\xFF") +
           testing::utf8ToUtf16Plainly(utf8, littleEndian);
}

struct CopyCase {
    const char* name;
    std::string file;
    std::string expected;
    std::uint64_t removed;
    // GoogleTest finds this function by itself and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }
};

class CopyExamples : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyExamples, TakesOutLaterOccurrencesWithTheirTerminators) {
    const CopyCase& c = GetParam();
    ASSERT_EQ(testing::copyWithoutRepeatsPlainly(c.file), c.expected) << "the reference";
    const LoadedText text = testing::loadText(c.file);
    const ScanResults results = scanAll(text);
    const CopyWithoutRepeats copy(text, results);
    const Written written = writeCopy(copy);
    EXPECT_TRUE(written.complete);
    EXPECT_EQ(written.bytes, c.expected);
    EXPECT_EQ(copy.removedLineCount(), c.removed);
    // A group lists all its occurrences and one of them stays, so the lines removed are the
    // entries less the groups. In the Lf case a and b are each listed twice: four entries less two
    // groups makes two.
    EXPECT_EQ(copy.removedLineCount(), results.entryCount() - results.groupCount());
}

// Lines are equal whatever ends them, and the first one's terminator is the one that stays: in
// MixedEndsEachKeepTheirOwn "a\r" is kept and the later "a\n" goes. Literals with zero bytes are
// given an explicit length, because a string made from the bare literal would stop at the first
// zero; that length has to be changed along with the bytes.
INSTANTIATE_TEST_SUITE_P(
    Examples, CopyExamples,
    ::testing::Values(
        CopyCase{"Empty", "", "", 0},
        CopyCase{"NoRepeatsComesBackByteForByte", "a\r\nb\rc\n\nd", "a\r\nb\rc\n\nd", 0},
        CopyCase{"Lf", "a\nb\na\nc\nb\n", "a\nb\nc\n", 2},
        CopyCase{"Cr", "a\rb\ra\rc\rb\r", "a\rb\rc\r", 2},
        CopyCase{"CrLf", "a\r\nb\r\na\r\nb\r\n", "a\r\nb\r\n", 2},
        CopyCase{"MixedEndsEachKeepTheirOwn", "a\rb\r\na\nb\nc\r\n", "a\rb\r\nc\r\n", 2},
        CopyCase{"KeptLastLineWithoutTerminator", "a\nb\na\nc", "a\nb\nc", 1},
        CopyCase{"RemovedLastLineWithoutTerminator", "a\nb\na", "a\nb\n", 1},
        CopyCase{"FirstWithoutTerminatorIsLast", "a\r\na", "a\r\n", 1},
        CopyCase{"EmptyLinesRepeatedAllStay", "\n\na\n\r\n\ra\n\n", "\n\na\n\r\n\r\n", 1},
        CopyCase{"OneLineRepeated", "x\nx\nx\nx\nx\n", "x\n", 4},
        CopyCase{"ByteOrderMarkStays", "\xEF\xBB\xBFx\ny\nx\n", "\xEF\xBB\xBFx\ny\n", 1},
        CopyCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", "\xEF\xBB\xBF", 0},
        CopyCase{"CaseAndBlanksMatter", "a\nA\n a\na \na\n", "a\nA\n a\na \n", 1},
        CopyCase{"BytesThatAreNotUtf8", "\xFF\x80\n\xC3\n\xFF\x80\n", "\xFF\x80\n\xC3\n", 1},
        CopyCase{"Utf16LittleEndian",
                 utf16("\xC3\xA9\r\nb\r\n\xC3\xA9\r\n\xF0\x9F\x98\x80\n", true),
                 utf16("\xC3\xA9\r\nb\r\n\xF0\x9F\x98\x80\n", true), 1},
        CopyCase{"Utf16BigEndian", utf16("a\nb\na\nb\n\n\n\xE2\x82\xAC", false),
                 utf16("a\nb\n\n\n\xE2\x82\xAC", false), 2},
        CopyCase{"Utf16OnlyItsMark", "\xFF\xFE", "\xFF\xFE", 0},
        // Lone surrogates: two different ones stay, a repeat goes, each written back as it was.
        CopyCase{"Utf16LoneSurrogates", std::string("\xFF\xFE\0\xD8\n\0\0\xDC\n\0\0\xD8\n\0", 14),
                 std::string("\xFF\xFE\0\xD8\n\0\0\xDC\n\0", 10), 1},
        // A half unit at the end stays as the byte it was, and is no U+FFFD.
        CopyCase{"Utf16HalfUnitAtTheEndWithNoRepeats",
                 std::string("\xFF\xFE"
                             "a\0\n\0b",
                             7),
                 std::string("\xFF\xFE"
                             "a\0\n\0b",
                             7),
                 0},
        CopyCase{"Utf16HalfUnitAfterARemovedLine",
                 std::string("\xFF\xFE\xFD\xFF\n\0\xFD\xFF\n\0\x41", 11),
                 std::string("\xFF\xFE\xFD\xFF\n\0\x41", 7), 1},
        CopyCase{"Utf16OnlyItsMarkAndHalfAUnit", "\xFF\xFE\x41", "\xFF\xFE\x41", 0},
        CopyCase{"Utf16LeadSurrogateAndHalfAUnitRepeated",
                 std::string("\xFE\xFF\xD8\x3D\0\r\xD8\x3D\0\r\xD8\x3D\x3D", 13),
                 std::string("\xFE\xFF\xD8\x3D\0\r\xD8\x3D\x3D", 9), 1},
        // Pairs, lone halves and the characters beside the surrogates take their own room.
        CopyCase{"Utf16EveryWidthBeforeARemovedLine",
                 utf16("\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80\xC3\xA9\nx\r\nx\r\ny", true),
                 utf16("\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80\xC3\xA9\nx\r\ny", true), 1},
        CopyCase{"Utf16LoneTrailBeforeARemovedLine",
                 std::string("\xFF\xFE\0\xDCq\0\n\0q\0\n\0q\0", 14),
                 std::string("\xFF\xFE\0\xDCq\0\n\0q\0\n\0", 12), 1}));

TEST(CopyWithoutRepeats, KeepsNulEndedRecordsWithTheirEnds) {
    // The literal spells eleven bytes, and the length of 12 takes in its closing NUL as the end of
    // the last record. The line break lies within a record here and splits nothing, so "a\nb" and
    // "c" each occur twice.
    const std::string file = std::string("a\nb\0c\0a\nb\0c", 12);
    const LoadedText text = testing::loadText(file, 1 << 20, RecordEnd::Nul);
    const ScanResults results = scanAll(text);
    const Written written = writeCopy(CopyWithoutRepeats(text, results));
    EXPECT_EQ(written.bytes, std::string("a\nb\0c\0", 6));
    EXPECT_EQ(written.bytes, testing::copyWithoutRepeatsPlainly(file, true));
}

// Large files go out in several pieces, cut wherever a run of kept lines is long, and in
// several parts; a UTF-16 file's lines are placed in it part by part, past lone surrogates
// and pairs, up to a half unit at its end.
TEST(CopyWithoutRepeats, LargeFilesMatchTheReferenceInSeveralPieces) {
    for (const bool asUtf16 : {false, true}) {
        std::string utf8;
        for (int i = 0; i < 3 * static_cast<int>(CopyWithoutRepeats::kLinesPerPart); ++i) {
            // Every seventh line draws on only 50 texts and so repeats, while the others carry
            // their own number and stay. The letters take two, three and four bytes in UTF-8, so
            // places in the file cannot be had by counting characters.
            utf8 += (i % 7 == 3 ? "\xE2\x82\xAC repeat \xF0\x9F\x98\x80" + std::to_string(i % 50)
                                : "\xC3\xA9 line " + std::to_string(i)) +
                    (i % 5 == 0 ? "\r\n" : "\n");
            if (i == 60000) {
                utf8 += std::string(200000, 'z') + "\n";  // one long kept run
            }
        }
        std::string file = asUtf16 ? utf16(utf8, true) : utf8;
        if (asUtf16) {
            // A repeated line and a kept one, each with a lone surrogate, then a half unit.
            file += std::string("\0\xD8\n\0\0\xD8\n\0\0\xDC\n\0\x41", 13);
        }
        const LoadedText text = testing::loadText(file, 4099);
        const CopyWithoutRepeats copy(text, scanAll(text));
        // The loop's own lines fill exactly three parts, and the lines added besides them begin
        // the fourth.
        EXPECT_EQ(copy.partCount(), 4u);
        const Written written = writeCopy(copy);
        EXPECT_GT(written.pieces, 2u) << asUtf16;
        EXPECT_TRUE(written.bytes == testing::copyWithoutRepeatsPlainly(file)) << asUtf16;
    }
}

TEST(CopyWithoutRepeats, StopsAtTheFirstRefusedPiece) {
    std::string file;
    // Each of 100000 texts occurs three times, so two of every three lines go.
    for (int i = 0; i < 300000; ++i) {
        file += "line " + std::to_string(i % 100000) + "\n";
    }
    const LoadedText text = testing::loadText(file);
    const ScanResults results = scanAll(text);
    const CopyWithoutRepeats copy(text, results);
    EXPECT_EQ(copy.removedLineCount(), 200000u);
    int calls = 0;
    // The first call raises the count to 1 and answers false. The copy must then report failure
    // and not call again, as a caller whose disk is full relies on; a count of 2 would mean the
    // refusal was ignored.
    EXPECT_FALSE(copy.writeTo([&](std::string_view) { return ++calls < 1; }));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lintwin
