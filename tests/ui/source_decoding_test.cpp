// Choosing how a loaded text is decoded for showing: which samples reach the detector, and
// what its answer becomes.
#include "ui/source_decoding.h"
#include "platform/encoding_detector.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

namespace lintwin::testing {
namespace {

// Gives one preset answer for whatever sample it receives and records each call. The records are
// mutable because detect() is const and the tests hold the detector as a const object.
class FixedDetector final : public EncodingDetector {
public:
    explicit FixedDetector(std::string answer) : m_answer(std::move(answer)) {}
    std::string detect(std::string_view sample) const override {
        ++asked;
        // The view is sure to be good only during the call, so the bytes are copied for checks
        // made after update() has returned.
        lastSample = std::string(sample);
        return m_answer;
    }
    mutable int asked = 0;
    mutable std::string lastSample;

private:
    std::string m_answer;
};

struct DecodingCase {
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    // Some literals for this field are split before the letter e, because a hex escape takes every
    // hex digit that follows: "\xDFe" would be read as one escape, not as a byte and a letter.
    std::string bytes;
    // In the rows where the detector must stay unasked this is KOI8-R, so an answer used by
    // mistake would also show up as a wrong basis and a wrong name.
    std::string detectorAnswer;
    bool detectorAsked;
    EncodingBasis basis;
    // What encodingName() must return, which need not be the detector's own word: the answer
    // ISO-8859-1 ends as windows-1252, and an empty or unknown answer ends as UTF-8.
    const char* decoderName;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name in place
// of the raw bytes.
std::ostream& operator<<(std::ostream& out, const DecodingCase& c) {
    return out << c.name;
}

class SourceDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

// Takes one object through its whole life: no description before the first text, a decoder chosen
// by update(), and no description again after reset(). The byte FC in "Gr\xFC\xDF" cannot occur in
// UTF-8, so those rows reach the detector.
TEST_P(SourceDecodingTest, TheDetectorDecidesOnlyWhatUtf8CannotRead) {
    const DecodingCase& c = GetParam();
    const FixedDetector detector(c.detectorAnswer);
    SourceDecoding decoding(detector);
    EXPECT_TRUE(decoding.description().isEmpty());
    EXPECT_TRUE(decoding.update(loadText(c.bytes)));
    EXPECT_EQ(detector.asked > 0, c.detectorAsked);
    EXPECT_EQ(decoding.basis(), c.basis);
    EXPECT_EQ(decoding.encodingName(), QLatin1String(c.decoderName));
    decoding.reset();
    EXPECT_TRUE(decoding.description().isEmpty());
}

// In the test's C locale the locale's encoding says nothing beyond ASCII: UTF-8 it is.
INSTANTIATE_TEST_SUITE_P(
    Answers, SourceDecodingTest,
    ::testing::Values(DecodingCase{"Ascii", "plain\ntext\n", "KOI8-R", false, EncodingBasis::Ascii,
                                   "UTF-8"},
                      DecodingCase{"ValidUtf8",
                                   "Gr\xC3\xBC\xC3\x9F"
                                   "e\n",
                                   "KOI8-R", false, EncodingBasis::Utf8, "UTF-8"},
                      DecodingCase{"Latin1IsReadAsWindows1252",
                                   "Gr\xFC\xDF"
                                   "e\n",
                                   "ISO-8859-1", true, EncodingBasis::Detected, "windows-1252"},
                      DecodingCase{"DetectorNamesUtf8",
                                   "Gr\xFC\xDF"
                                   "e\n",
                                   "utf-8", true, EncodingBasis::Utf8, "UTF-8"},
                      DecodingCase{"DetectorCannotTell",
                                   "Gr\xFC\xDF"
                                   "e\n",
                                   "", true, EncodingBasis::Locale, "UTF-8"},
                      DecodingCase{"NameNoDecoderKnows",
                                   "Gr\xFC\xDF"
                                   "e\n",
                                   "NO-SUCH-ENCODING", true, EncodingBasis::Locale, "UTF-8"},
                      // A decoder that has no name of its own is called what it was asked for.
                      DecodingCase{"DecoderWithoutAName",
                                   "Gr\xFC\xDF"
                                   "e\n",
                                   "TIS-620", true, EncodingBasis::Detected, "TIS-620"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceDecodingSample, SpreadsOverTheTextAndStaysSmall) {
    // Two million short lines; in the second half, every 700th is in another encoding.
    std::string bytes;
    // The first odd line is number 1,000,300, after about 6 MB of pure ASCII. A sample taken only
    // from the start of the text would therefore miss all 1,429 of them.
    for (int line = 0; line < 2'000'000; ++line) {
        bytes += line >= 1'000'000 && line % 700 == 0 ? "K\xF6ln\n" : "plain\n";
    }
    const FixedDetector detector("WINDOWS-1252");
    SourceDecoding decoding(detector);
    EXPECT_TRUE(decoding.update(loadText(bytes)));
    EXPECT_EQ(decoding.basis(), EncodingBasis::Detected);
    // The text is nearly 12 MB, so this limit keeps the sample below one percent of it.
    EXPECT_LE(detector.lastSample.size(), std::size_t{80'000});
    EXPECT_NE(detector.lastSample.find("K\xF6ln"), std::string::npos);
    // Settled on a full sample: a longer text is not looked at again.
    EXPECT_FALSE(decoding.update(loadText(bytes + "more\n")));
    // Counts both updates: the second must return false without asking the detector, not merely
    // get the same answer again.
    EXPECT_EQ(detector.asked, 1);
}

// ASCII is a provisional result: update() returns true for the first text, false while more ASCII
// arrives, and true again once bytes arrive that change the decoder.
TEST(SourceDecodingSample, AnAsciiStartIsLookedAtAgainAsTheTextGrows) {
    const FixedDetector detector("KOI8-R");
    SourceDecoding decoding(detector);
    EXPECT_TRUE(decoding.update(loadText("plain\n")));
    EXPECT_EQ(decoding.basis(), EncodingBasis::Ascii);
    EXPECT_FALSE(decoding.update(loadText("plain\nwords\n")));
    // F3 opens a four-byte UTF-8 character, but DF is no continuation byte, so the text is not
    // UTF-8 and the detector decides.
    EXPECT_TRUE(decoding.update(loadText("plain\nwords\n\xF3\xDF\xC5\n")));
    EXPECT_EQ(decoding.encodingName(), QLatin1String("KOI8-R"));
    EXPECT_EQ(decoding.decode("\xF3\xDF\xC5"), QStringLiteral("Съе"));
}

struct UnchangedCase {
    const char* name;
    std::string text;  // decides the decoder
    // A std::string with an explicit length, where needed, keeps a zero byte inside the line; a
    // plain literal would end at it.
    std::string line;
    bool unchanged;
};

// Where a line counts as unchanged, its UTF-8 bytes are exactly what decoding gives.
TEST(SourceDecodingUnchanged, OnlyValidUtf8ReadAsUtf8IsKeptAsItIs) {
    // False means that the line has to go through decode(), not that its characters would differ:
    // "plain" reads the same in KOI8-R, yet it is expected to be false there. A leading byte order
    // mark is false too, although it is valid UTF-8.
    const UnchangedCase cases[] = {
        {"Ascii", "plain\n", "plain words", true},
        {"Empty", "plain\n", "", true},
        {"TwoAndFourByteCharacters", "Gr\xC3\xBC\n", "Gr\xC3\xBC\xF0\x9F\x98\x80", true},
        {"NulByte", "plain\n", std::string("a\0b", 3), true},
        {"InvalidByte", "Gr\xC3\xBC\n", "x\xFFy", false},
        {"CharacterCutShort", "Gr\xC3\xBC\n", "Gr\xC3", false},
        {"ByteOrderMarkFirst", "plain\n", "\xEF\xBB\xBFx", false},
        {"AsciiInAnotherEncoding", "\xF3\xDF\xC5\n", "plain", false},
    };
    const FixedDetector detector("KOI8-R");
    for (const UnchangedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that the decoder chosen for one text cannot carry over to
        // the next.
        SourceDecoding decoding(detector);
        decoding.update(loadText(c.text));
        EXPECT_EQ(decoding.decodesUnchanged(c.line), c.unchanged);
        if (c.unchanged) {
            EXPECT_EQ(decoding.decode(c.line).toUtf8(), QByteArray::fromStdString(c.line));
        }
    }
}

// A copy's text of a line is what decoding it gives, in UTF-8; measuring tells its size in
// bytes and in UTF-16 units without making it when the bytes are kept.
TEST(SourceDecodingCopied, MeasuresAndWritesWhatDecodingGivesInUtf8) {
    // Characters of one to four bytes at every place in an eight-byte word, and beyond it.
    std::string mixed;
    for (int shift = 0; shift < 9; ++shift) {
        mixed += std::string(static_cast<std::size_t>(shift), 'a') +
                 "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9";
    }
    const UnchangedCase cases[] = {
        {"Ascii", "plain\n", "plain words", true},
        {"Empty", "plain\n", "", true},
        {"EveryWidthEverywhere", "Gr\xC3\xBC\n", mixed, true},
        {"InvalidByte", "Gr\xC3\xBC\n", "x\xFFy" + mixed, false},
        {"CharacterCutShort", "Gr\xC3\xBC\n", "Gr\xC3", false},
        {"ByteOrderMarkFirst", "plain\n", "\xEF\xBB\xBFx", false},
        {"AnotherEncoding", "\xF3\xDF\xC5\n", "\xF3\xDF\xC5 plain", false},
    };
    const FixedDetector detector("KOI8-R");
    for (const UnchangedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SourceDecoding decoding(detector);
        decoding.update(loadText(c.text));
        const QString decoded = decoding.decode(c.line);
        const QByteArray utf8 = decoded.toUtf8();
        EXPECT_EQ(decoding.keepsBytes(c.line), c.unchanged);
        const CopiedLineText::Size size = decoding.measure(c.line);
        EXPECT_EQ(size.utf8Bytes, static_cast<std::uint64_t>(utf8.size()));
        EXPECT_EQ(size.utf16Units, static_cast<std::uint64_t>(decoded.size()));
        EXPECT_EQ(size.conversionBytes == 0, c.unchanged);
        std::string written(utf8.size() + 1, '?');
        const char* end = decoding.write(c.line, written.data());
        EXPECT_EQ(end - written.data(), utf8.size());
        EXPECT_EQ(written.substr(0, written.size() - 1), utf8.toStdString());
    }
}

}  // namespace
}  // namespace lintwin::testing
