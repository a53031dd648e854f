/*
 * Checks how bytes become lines: the loader and the other readers of the same rule get equal input
 * in reads of different sizes and must give equal lines. Expected lines are written out by hand or
 * come from a plain reference splitter. Where a test drives the loader itself, it first shapes an
 * in-memory file (read size, reported size, mapping, stream), opens it, sets the loader's limits
 * and options, and only then steps it. A load that fails or goes beyond its limit must leave no
 * lines, while a stopped one keeps those that were complete.
 */
#include "finder/text_loader.h"

#include "finder/lines_in_pieces.h"
#include "finder/source_lines.h"
#include "finder/utf16_decoder.h"
#include "finder/well_formed_utf8.h"

#include "support/in_memory_files.h"
#include "support/plain_reference.h"
#include "support/text_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintwin {
namespace {

using testing::linesOf;
using testing::loadText;
using testing::splitPlainly;
using Lines = std::vector<std::string>;

// Every reader of a text that splits it by the loader's line rule, besides the loader itself.
enum class Reader { SourceLines, SourceLinesOfAStream, ScalarPieces, FastestPieces };
// A reader added to the enum is tested only once it stands here too. In readBy and
// refusedAsUtf32By whatever is not one of the two pieces readers goes through readSourceLines, so
// a new kind also needs a branch of its own there.
constexpr Reader kOtherReaders[] = {Reader::SourceLines, Reader::SourceLinesOfAStream,
                                    Reader::ScalarPieces, Reader::FastestPieces};

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when one is added. The return after the switch is for values outside the enum.
const char* nameOf(Reader reader) {
    switch (reader) {
        case Reader::SourceLines:
            return "source lines";
        case Reader::SourceLinesOfAStream:
            return "source lines of a stream";
        case Reader::ScalarPieces:
            return "pieces, scalar search";
        case Reader::FastestPieces:
            return "pieces, fastest search";
    }
    return "";
}

// Cuts the bytes into pieces and gathers the lines that each feed, and then finish, hands over. A
// piece size of 0 would never end the loop. The last piece may be short: 5 bytes in pieces of 2
// are fed as 2, 2 and 1. Empty input is never fed, so finish alone has to cope with it.
template <typename Search>
Lines linesInPieces(std::string_view bytes, std::size_t piece, RecordEnd recordEnd,
                    bool* decodedFromUtf16) {
    BasicLinesInPieces<Search> pieces(recordEnd);
    Lines lines;
    std::vector<std::string_view> given;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        // The whole of given is appended after each feed, so lines left from the feed before would
        // be counted twice. Copying them into strings at once also means that no view has to
        // outlast the next feed.
        given.clear();
        pieces.feed(bytes.substr(at, piece), given);
        lines.insert(lines.end(), given.begin(), given.end());
    }
    given.clear();
    pieces.finish(given);
    lines.insert(lines.end(), given.begin(), given.end());
    *decodedFromUtf16 = pieces.decodedFromUtf16();
    return lines;
}

// The lines `reader` finds in `bytes`, given `bytesPerRead` at a time, and whether it decoded
// them from UTF-16.
struct ReadLines {
    Lines lines;
    bool decodedFromUtf16 = false;
};

// Makes the readers comparable: bytesPerRead is the size of a piece for the two pieces readers and
// the size of a file read for the two that go through readSourceLines. Input that is refused, such
// as UTF-32, does not belong here, because the check of the end flags below would fail;
// refusedAsUtf32By is for that.
ReadLines readBy(Reader reader, const std::string& bytes, std::size_t bytesPerRead,
                 RecordEnd recordEnd = RecordEnd::LineBreak) {
    ReadLines read;
    if (reader == Reader::ScalarPieces) {
        read.lines =
            linesInPieces<ScalarByteSearch>(bytes, bytesPerRead, recordEnd, &read.decodedFromUtf16);
        return read;
    }
    if (reader == Reader::FastestPieces) {
        read.lines = linesInPieces<FastestByteSearch>(bytes, bytesPerRead, recordEnd,
                                                      &read.decodedFromUtf16);
        return read;
    }
    testing::InMemoryFiles files;
    testing::InMemoryFile& file = files.add("f", bytes);
    file.bytesPerRead = bytesPerRead;
    file.stream = reader == Reader::SourceLinesOfAStream;
    // The source is declared after files, so it is destroyed first and the file it reads from is
    // still there until then.
    const std::unique_ptr<ByteSource> source = files.openStream("f").source;
    const SourceLinesEnd end =
        readSourceLines(*source, recordEnd, UINT64_MAX,
                        [&](std::uint64_t firstLine, std::span<const std::string_view> lines) {
                            // Batches must follow on from each other without gap or overlap: the
                            // first line of a batch, counted from 0, has the number of lines
                            // gathered so far. After batches of 3 and 2 lines the next one starts
                            // at 5.
                            EXPECT_EQ(firstLine, read.lines.size());
                            read.lines.insert(read.lines.end(), lines.begin(), lines.end());
                            return true;
                        });
    // With any of these set the reader stopped short of the end, and comparing its lines would
    // show only that some are absent, not why.
    EXPECT_FALSE(end.inputError || end.changed || end.utf32 || end.lineTooLong);
    read.decodedFromUtf16 = end.decodedFromUtf16;
    return read;
}

struct LineRuleCase {
    const char* name;
    std::string bytes;
    Lines lines;
    // GoogleTest finds this by argument-dependent lookup and prints the name for a parameter,
    // where it would otherwise print the members or raw bytes.
    friend void PrintTo(const LineRuleCase& c, std::ostream* out) { *out << c.name; }
};

class LineRule : public ::testing::TestWithParam<LineRuleCase> {};

// The same expected lines go through the loader at three read sizes, through the loader with the
// file offered in place, and through the other readers. The largest size, 1 MiB, takes any of
// these short cases in one read, so differences from the small sizes point at state carried
// between reads.
TEST_P(LineRule, SplitsLinesTheSameWhateverTheReadSize) {
    const LineRuleCase& c = GetParam();
    // One byte per read puts every CR LF pair across two reads at least once.
    for (const std::size_t bytesPerRead : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
        EXPECT_EQ(linesOf(loadText(c.bytes, bytesPerRead)), c.lines)
            << c.name << ", " << bytesPerRead << " bytes per read";
    }
    EXPECT_EQ(linesOf(loadText(c.bytes, 1 << 20, RecordEnd::LineBreak, true)), c.lines)
        << c.name << ", in place";
    for (const Reader reader : kOtherReaders) {
        for (const std::size_t bytesPerRead :
             {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            EXPECT_EQ(readBy(reader, c.bytes, bytesPerRead).lines, c.lines)
                << c.name << ", " << nameOf(reader) << ", " << bytesPerRead << " bytes per read";
        }
    }
}

// CR LF is one line end, and so is either character alone: "a\n\rb" has two ends and an empty line
// between them, "a\r\r\nb" as well, since the first CR stands alone. An end at the close of the
// text opens no further line, so "\n\r\n\r" is three empty lines, not four. The strings holding
// NUL are given with their length, as a plain literal would be cut at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Terminators, LineRule,
    ::testing::Values(LineRuleCase{"Empty", "", {}},
                      LineRuleCase{"CrLf", "a\r\nb\r\na\r\n", {"a", "b", "a"}},
                      LineRuleCase{"LfOnly", "a\nb\na\n", {"a", "b", "a"}},
                      LineRuleCase{"CrOnly", "a\rb\ra\r", {"a", "b", "a"}},
                      LineRuleCase{"NoFinalTerminator", "a\r\nb\r\na", {"a", "b", "a"}},
                      LineRuleCase{"Mixed", "a\nb\r\nc\rd", {"a", "b", "c", "d"}},
                      LineRuleCase{"LfCrIsTwoTerminators", "a\n\rb", {"a", "", "b"}},
                      LineRuleCase{"LfCrLf", "a\n\r\nb\n", {"a", "", "b"}},
                      LineRuleCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      LineRuleCase{"OnlyTerminators", "\n\r\n\r", {"", "", ""}},
                      LineRuleCase{"EmptyLinesKept", "\n\nx\n\n", {"", "", "x", ""}},
                      LineRuleCase{"FinalCrAlone", "a\r", {"a"}},
                      LineRuleCase{"BlanksAreText", " \t \n", {" \t "}},
                      LineRuleCase{"NulInsideLine",
                                   std::string("a\0b\na\0b\n", 8),
                                   {std::string("a\0b", 3), std::string("a\0b", 3)}},
                      LineRuleCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFx\nx\n", {"x", "x"}},
                      LineRuleCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", {}},
                      LineRuleCase{
                          "ByteOrderMarkOnlyAtStart", "x\n\xEF\xBB\xBFx", {"x", "\xEF\xBB\xBFx"}},
                      LineRuleCase{"PartialMarkIsText", "\xEF\xBB", {"\xEF\xBB"}}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-16 with its byte order mark, from code units.
// How a loader takes a file: read into memory, taken in place, or from a stream read on a
// thread of its own.
enum class FileTaken { Read, InPlace, Streamed };
// The loader tests that must not depend on how the bytes arrive loop over these three. Whoever
// adds a way also has to set it up in addTaken, where a way without flags is a plain read.
constexpr FileTaken kEveryWayTaken[] = {FileTaken::Read, FileTaken::InPlace, FileTaken::Streamed};

const char* nameOf(FileTaken way) {
    switch (way) {
        case FileTaken::Read:
            return "read";
        case FileTaken::InPlace:
            return "in place";
        case FileTaken::Streamed:
            return "streamed";
    }
    return "";
}

// A file "f" of `bytes`, read three bytes at a time, to be taken `way`.
testing::InMemoryFile& addTaken(testing::InMemoryFiles& files, const std::string& bytes,
                                FileTaken way) {
    // Three bytes a read is odd on purpose for UTF-16: a code unit is two bytes, so every second
    // read boundary falls inside one.
    testing::InMemoryFile& file = files.add("f", bytes);
    file.bytesPerRead = 3;
    file.mappable = way == FileTaken::InPlace;
    file.stream = way == FileTaken::Streamed;
    return file;
}

// Each unit becomes two bytes after the mark: U+00E9 is E9 00 in little-endian order and 00 E9 in
// big-endian. Surrogates are not checked, which is what lets the cases build ill-formed text.
// Empty units still give the two bytes of the mark.
std::string utf16(std::u16string_view units, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// The units are without the mark, which utf16() puts in front, and one case serves both byte
// orders. extraBytes are appended as they are, so a half unit is the same byte in both. The lines
// are the expected UTF-8, in which a lone surrogate keeps a three-byte form of its own.
struct Utf16Case {
    const char* name;
    std::u16string units;
    std::string extraBytes;  // after the units: an odd byte, say
    Lines lines;
    friend void PrintTo(const Utf16Case& c, std::ostream* out) { *out << c.name; }
};

class Utf16Text : public ::testing::TestWithParam<Utf16Case> {};

// Both byte orders must lead to the same lines.
TEST_P(Utf16Text, IsHeldAsUtf8WithTheSameLinesWhateverTheReadSize) {
    const Utf16Case& c = GetParam();
    for (const bool littleEndian : {true, false}) {
        std::string bytes = utf16(c.units, littleEndian) + c.extraBytes;
        // Reads of 1 and 3 bytes split code units, of 2 and 3 bytes surrogate pairs.
        for (const std::size_t bytesPerRead :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
            EXPECT_EQ(linesOf(loadText(bytes, bytesPerRead)), c.lines)
                << (littleEndian ? "LE, " : "BE, ") << bytesPerRead << " bytes per read";
        }
        const LoadedText text = loadText(bytes);
        // Compares the loader with the plain splitter too, so that an expected line typed wrongly
        // into a case does not pass for the rule.
        EXPECT_EQ(linesOf(text), splitPlainly(bytes)) << "reference disagrees";
        EXPECT_TRUE(text.decodedFromUtf16());
        // Offered in place, it is decoded all the same.
        EXPECT_EQ(linesOf(loadText(bytes, 1 << 20, RecordEnd::LineBreak, true)), c.lines);
        for (const Reader reader : kOtherReaders) {
            for (const std::size_t bytesPerRead :
                 {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
                const ReadLines read = readBy(reader, bytes, bytesPerRead);
                EXPECT_EQ(read.lines, c.lines) << (littleEndian ? "LE, " : "BE, ") << nameOf(reader)
                                               << ", " << bytesPerRead << " bytes per read";
                EXPECT_TRUE(read.decodedFromUtf16) << nameOf(reader);
            }
        }
    }
}

// What a copy of the file and a reader need: the file's bytes as they were, a text that
// counts back to them, and lines that read as well-formed UTF-8.
TEST_P(Utf16Text, KeepsTheFileBytesTheTextCountsBackTo) {
    const Utf16Case& c = GetParam();
    for (const bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "LE" : "BE");
        const std::string bytes = utf16(c.units, littleEndian) + c.extraBytes;
        for (const FileTaken way : kEveryWayTaken) {
            SCOPED_TRACE(nameOf(way));
            testing::InMemoryFiles files;
            addTaken(files, bytes, way);
            LoadedText text;
            TextLoader loader(files.openStream("f").source, text);
            // Both calls are made for every way, so that the three ways differ only in the file.
            // The limit of 1 MiB is far above the size of any case here.
            loader.limitStream(1 << 20);
            loader.mapFile();
            runToEnd(loader);
            ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
            EXPECT_EQ(linesOf(text), c.lines);
            // The decoded text is a second copy: the file's own bytes are held besides it in full,
            // mark and odd last byte included, so that they can be given back exactly.
            EXPECT_EQ(text.fileBytesBesides(), bytes.size());
            EXPECT_EQ(text.fileBytes(0, bytes.size()), bytes);
            // The size in the file is worked out from the UTF-8 alone, and the mark is not in the
            // text, hence the 2. For "a\n" and a half unit the text is 61 0A FF, which counts back
            // to 2 + 2 + 1 = 5 bytes of a file of 7.
            EXPECT_EQ(utf16FileBytes(text.bytes(0, text.byteCount())), bytes.size() - 2);
        }
        // Read as a whole, and in pieces of every size up to a surrogate's three bytes and one
        // more, as a listing goes out.
        const LoadedText text = loadText(bytes);
        const std::string_view decoded = text.bytes(0, text.byteCount());
        const std::string plainly = testing::utf16ToUtf8Plainly(
            std::string_view(bytes).substr(2), littleEndian, testing::Utf16Reading::Printed);
        EXPECT_EQ(wellFormedUtf8(decoded), plainly);
        for (std::size_t piece = 1; piece <= 4; ++piece) {
            // One object sees all the pieces, as a sequence may be cut anywhere. After a lone ED
            // it cannot yet be known whether U+D7FF (ED 9F BF) or a surrogate (ED A0 BD) follows.
            WellFormedUtf8 inPieces;
            std::string printed;
            for (std::size_t at = 0; at < decoded.size(); at += piece) {
                inPieces.append(decoded.substr(at, piece), printed);
            }
            // A sequence still open when the pieces run out can only be settled here; without this
            // call the end of "q" and a lone lead surrogate would be lost for small pieces.
            inPieces.finish(printed);
            EXPECT_EQ(printed, plainly) << piece << " bytes a piece";
        }
    }
}

// A lone surrogate is held in the three-byte pattern, D83D as ED A0 BD, while a proper pair
// becomes four bytes: of D83D D83D DE00 the first stays alone and the other two make U+1F600. Half
// a unit becomes FF, which no UTF-8 sequence contains, so it stays apart from a U+FFFD in the
// file. Some literals are split because a hex escape would swallow a following letter such as b as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Utf16Text,
    ::testing::Values(
        Utf16Case{"CrLf", u"ab\r\ncd\r\nab\r\n", "", {"ab", "cd", "ab"}},
        Utf16Case{"MixedTerminators", u"a\nb\rc\r\nd", "", {"a", "b", "c", "d"}},
        Utf16Case{"LfCrIsTwoTerminators", u"a\n\rb", "", {"a", "", "b"}},
        Utf16Case{"OnlyTheMark", u"", "", {}},
        Utf16Case{"NonAscii",
                  u"\u00e9t\u00e9\n\u4e2d\u6587",
                  "",
                  {"\xC3\xA9t\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87"}},
        Utf16Case{"SurrogatePair", u"\U0001F600x\n", "", {"\xF0\x9F\x98\x80x"}},
        Utf16Case{"LeadSurrogateBeforeAChar",
                  u"a\xD83D"
                  u"b\n",
                  "",
                  {"a\xED\xA0\xBD"
                   "b"}},
        Utf16Case{"LeadSurrogateBeforeALineEnd", u"\xD83D\nz", "", {"\xED\xA0\xBD", "z"}},
        Utf16Case{"LeadSurrogateAtTheEnd", u"q\xD83D", "", {"q\xED\xA0\xBD"}},
        Utf16Case{"TwoLeadSurrogates", u"\xD83D\xD83D\xDE00", "", {"\xED\xA0\xBD\xF0\x9F\x98\x80"}},
        Utf16Case{"LoneTrailSurrogate",
                  u"\xDE00"
                  u"a",
                  "",
                  {"\xED\xB8\x80"
                   "a"}},
        Utf16Case{"HalfAUnitAtTheEnd", u"a\n", "\x41", {"a", "\xFF"}},
        Utf16Case{"HalfAUnitIsNoReplacementCharacter",
                  u"\uFFFD\n\uFFFD",
                  "\x41",
                  {"\xEF\xBF\xBD", "\xEF\xBF\xBD\xFF"}},
        Utf16Case{"OnlyTheMarkAndHalfAUnit", u"", "\x7F", {"\xFF"}},
        Utf16Case{"LeadSurrogateAndHalfAUnit", u"a\xD83D", "\x3D", {"a\xED\xA0\xBD\xFF"}},
        Utf16Case{"TrailSurrogateAtTheEnd", u"a\xDFFF", "", {"a\xED\xBF\xBF"}},
        Utf16Case{
            "CharactersBesideTheSurrogates", u"\uD7FF\uE000", "", {"\xED\x9F\xBF\xEE\x80\x80"}},
        Utf16Case{"SecondMarkIsText", u"\uFEFFx", "", {"\xEF\xBB\xBFx"}},
        Utf16Case{"NulUnitInsideLine", std::u16string(u"a\0b", 3), "", {std::string("a\0b", 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

// True when `reader` gives no line of `bytes` and says they are UTF-32.
bool refusedAsUtf32By(Reader reader, const std::string& bytes, std::size_t bytesPerRead) {
    if (reader == Reader::ScalarPieces || reader == Reader::FastestPieces) {
        // The reader is taken by value, so the lambda works on an object of its own and one body
        // serves both search types.
        const auto refuses = [&](auto pieces) {
            // Not cleared between feeds: a line given at any time, even before the mark was
            // recognized, keeps it from being empty. Only its emptiness is used, so the views in
            // it need not stay valid.
            std::vector<std::string_view> lines;
            for (std::size_t at = 0; at < bytes.size(); at += bytesPerRead) {
                pieces.feed(std::string_view(bytes).substr(at, bytesPerRead), lines);
            }
            pieces.finish(lines);
            return pieces.utf32() && lines.empty();
        };
        return reader == Reader::ScalarPieces
                   ? refuses(BasicLinesInPieces<ScalarByteSearch>(RecordEnd::LineBreak))
                   : refuses(BasicLinesInPieces<FastestByteSearch>(RecordEnd::LineBreak));
    }
    testing::InMemoryFiles files;
    testing::InMemoryFile& file = files.add("f", bytes);
    file.bytesPerRead = bytesPerRead;
    file.stream = reader == Reader::SourceLinesOfAStream;
    const std::unique_ptr<ByteSource> source = files.openStream("f").source;
    bool gaveLines = false;
    const SourceLinesEnd end =
        readSourceLines(*source, RecordEnd::LineBreak, UINT64_MAX,
                        [&](std::uint64_t, std::span<const std::string_view> lines) {
                            // Once set it stays set, so lines handed out early count against the
                            // reader even if it reports UTF-32 in the end.
                            gaveLines = gaveLines || !lines.empty();
                            return true;
                        });
    return end.utf32 && !gaveLines;
}

struct Utf32Case {
    const char* name;
    std::string bytes;
    friend void PrintTo(const Utf32Case& c, std::ostream* out) { *out << c.name; }
};

class Utf32Text : public ::testing::TestWithParam<Utf32Case> {};

// Each case is loaded in twelve ways: three read sizes, as file or stream, offered in place or
// not. With one byte per read the mark arrives over four reads, so a loader that settled on UTF-16
// at FF FE would be caught here.
TEST_P(Utf32Text, IsNotRead) {
    const Utf32Case& c = GetParam();
    for (const std::size_t bytesPerRead : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
        for (const bool stream : {false, true}) {
            for (const bool inPlace : {false, true}) {
                testing::InMemoryFiles files;
                testing::InMemoryFile& file = files.add("f", c.bytes);
                file.bytesPerRead = bytesPerRead;
                file.stream = stream;
                file.mappable = inPlace;
                LoadedText text;
                TextLoader loader((stream ? files.openStream("f") : files.open("f")).source, text);
                // Only a stream is given a limit here, unlike in the UTF-16 tests, where each way
                // is opened through openStream.
                if (stream) {
                    loader.limitStream(1 << 20);
                }
                loader.mapFile();
                runToEnd(loader);
                EXPECT_EQ(loader.state(), TextLoader::State::Failed) << bytesPerRead << stream;
                EXPECT_EQ(loader.failure(), TextLoader::Failure::Utf32) << bytesPerRead << stream;
                EXPECT_EQ(text.lineCount(), 0u);
            }
        }
        for (const Reader reader : kOtherReaders) {
            EXPECT_TRUE(refusedAsUtf32By(reader, c.bytes, bytesPerRead))
                << nameOf(reader) << ", " << bytesPerRead << " bytes per read";
        }
    }
}

// The little-endian mark FF FE 00 00 begins with the UTF-16 one, so four bytes have to be seen
// before the choice. Lengths are spelled out because the strings are full of NULs: 12 bytes are
// the mark, one letter and a line feed.
INSTANTIATE_TEST_SUITE_P(
    Marks, Utf32Text,
    ::testing::Values(Utf32Case{"LittleEndian", std::string("\xFF\xFE\0\0a\0\0\0\n\0\0\0", 12)},
                      Utf32Case{"BigEndian", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0\n", 12)},
                      // Also the UTF-16 mark and a NUL: what a user means is UTF-32.
                      Utf32Case{"OnlyTheLittleEndianMark", std::string("\xFF\xFE\0\0", 4)},
                      Utf32Case{"OnlyTheBigEndianMark", std::string("\0\0\xFE\xFF", 4)},
                      Utf32Case{"LittleEndianAndHalfAUnit", std::string("\xFF\xFE\0\0\x41", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLoader, WhatIsNoUtf32MarkIsReadAsBefore) {
    // One byte short of the mark is UTF-16 with a half unit; a mark later on is text.
    EXPECT_EQ(linesOf(loadText(std::string("\xFF\xFE\0", 3), 1)), Lines{"\xFF"});
    // The units after FF FE are 0100 and 000A, and U+0100 is C4 80 in UTF-8. It is the fourth
    // byte, 01 and not 00, that rules UTF-32 out.
    EXPECT_EQ(linesOf(loadText(std::string("\xFF\xFE\0\x01\n\0", 6), 1)), Lines{"\xC4\x80"});
    // Without its last byte FF the big-endian mark is plain text, and the two NULs stay in the
    // line.
    EXPECT_EQ(linesOf(loadText(std::string("\0\0\xFE", 3), 1)), Lines{std::string("\0\0\xFE", 3)});
    EXPECT_EQ(linesOf(loadText(std::string("x\n\0\0\xFE\xFF", 6))),
              (Lines{"x", std::string("\0\0\xFE\xFF", 4)}));
}

// The mark counts only as the first two bytes of the file. FF FE after "x\n" is text, a file of
// the single byte FF ends before the mark is whole, and FE followed by a line feed is no mark. A
// UTF-8 mark at the start settles the encoding, whatever comes later.
TEST(TextLoader, AMarkLaterInTheFileOrCutShortIsNoUtf16Mark) {
    EXPECT_EQ(linesOf(loadText("x\n\xFF\xFE"
                               "a")),
              (Lines{"x",
                     "\xFF\xFE"
                     "a"}));
    EXPECT_EQ(linesOf(loadText("\xFF")), Lines{"\xFF"});
    EXPECT_EQ(linesOf(loadText("\xFE\n")), Lines{"\xFE"});
    EXPECT_FALSE(loadText("\xEF\xBB\xBFx\n\xFF\xFE").decodedFromUtf16());
}

TEST(TextLoader, CountsProgressInBytesOfTheFileForUtf16) {
    testing::InMemoryFiles files;
    // 300000 letters and a line feed are 600002 bytes, and the mark makes it 600004. The read size
    // 70001 is odd, so the first read ends inside a code unit.
    const std::string bytes = utf16(std::u16string(300000, u'\u00e9') + u"\n", true);
    files.add("f", bytes).bytesPerRead = 70001;
    LoadedText text;
    TextLoader loader(files.open("f").source, text);
    // One unit of budget pays for one read, which lets the test look at the progress in the
    // middle. It must show all 70001 bytes, including the odd one that cannot be decoded yet.
    SliceBudget oneRead = SliceBudget::forUnits(1);
    ASSERT_TRUE(loader.step(oneRead));
    EXPECT_EQ(loader.bytesRead(), 70001u);
    EXPECT_EQ(loader.expectedBytes(), bytes.size());
    runToEnd(loader);
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    EXPECT_EQ(loader.bytesRead(), bytes.size());
    EXPECT_EQ(loader.expectedBytes(), bytes.size());
    ASSERT_EQ(text.lineCount(), 1u);
    EXPECT_EQ(text.line(0).size(), 600000u);  // é is two bytes in UTF-8 and in UTF-16
}

TEST(TextLoader, ALargeUtf16FileDecodesLikeAPlainReading) {
    // Large enough to be read in parts at once until the mark is seen.
    std::u16string units;
    // The bound is in bytes, hence the doubled count of units. The varying number and the
    // alternating line ends change the length of the lines, so the surrogate pairs do not keep to
    // one fixed offset within the reads.
    for (int i = 0; units.size() * 2 < TextLoader::kParallelFrom + 5 * TextLoader::kReadUnit; ++i) {
        units += u"\u00c9l\u00e9ment \U0001F600 ";
        for (const char digit : std::to_string(i % 5000)) {
            units += static_cast<char16_t>(digit);
        }
        units += i % 2 == 0 ? u"\r\n" : u"\n";
    }
    // Lone surrogates too, and half a unit at the end.
    units += u"\xDC00\xD83D\n\xD800";
    for (const bool littleEndian : {true, false}) {
        const std::string bytes = utf16(units, littleEndian) + "\x41";
        const LoadedText text = loadText(bytes);
        EXPECT_EQ(linesOf(text), splitPlainly(bytes));
        EXPECT_EQ(utf16FileBytes(text.bytes(0, text.byteCount())), bytes.size() - 2);
        // Compared inside EXPECT_TRUE so that a failure does not print two whole texts of this
        // size.
        EXPECT_TRUE(wellFormedUtf8(text.bytes(0, text.byteCount())) ==
                    testing::utf16ToUtf8Plainly(std::string_view(bytes).substr(2), littleEndian,
                                                testing::Utf16Reading::Printed));
    }
}

struct RecordCase {
    const char* name;
    std::string bytes;
    Lines records;
    friend void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }
};

class NulRecords : public ::testing::TestWithParam<RecordCase> {};

// The same readers and sizes as for lines, but with NUL as the only end. The last check holds the
// expected records themselves against the plain splitter, told to split at NUL.
TEST_P(NulRecords, EndOnlyAtNul) {
    const RecordCase& c = GetParam();
    for (const std::size_t bytesPerRead : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
        EXPECT_EQ(linesOf(loadText(c.bytes, bytesPerRead, RecordEnd::Nul)), c.records)
            << bytesPerRead << " bytes per read";
    }
    EXPECT_EQ(linesOf(loadText(c.bytes, 1 << 20, RecordEnd::Nul, true)), c.records) << "in place";
    for (const Reader reader : kOtherReaders) {
        for (const std::size_t bytesPerRead :
             {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            EXPECT_EQ(readBy(reader, c.bytes, bytesPerRead, RecordEnd::Nul).lines, c.records)
                << nameOf(reader) << ", " << bytesPerRead << " bytes per read";
        }
    }
    EXPECT_EQ(c.records, splitPlainly(c.bytes, true)) << "reference disagrees";
}

// A final NUL ends the last record and opens no new one, and text after the last NUL is still a
// record. In the UTF-16 case the little-endian bytes of "a" are 61 00: that NUL byte is half a
// letter, and only the unit 0000 may end a record, so splitting has to follow the decoding.
INSTANTIATE_TEST_SUITE_P(
    Records, NulRecords,
    ::testing::Values(
        RecordCase{
            "LineBreaksAreText", std::string("a\nb\0a\r\nb\0c\r\0", 12), {"a\nb", "a\r\nb", "c\r"}},
        RecordCase{"NoFinalNul", std::string("x\0y", 3), {"x", "y"}},
        RecordCase{"EmptyRecordsKept", std::string("\0\0z\0", 4), {"", "", "z"}},
        RecordCase{"OnlyLineBreaks", "\n\r\n", {"\n\r\n"}}, RecordCase{"Empty", "", {}},
        RecordCase{"ByteOrderMarkSkipped", std::string("\xEF\xBB\xBFx\0x", 6), {"x", "x"}},
        RecordCase{
            "Utf16NulUnitsEndRecords", utf16(std::u16string(u"a\nb\0c", 5), true), {"a\nb", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLoader, StopKeepsTheWholeRecordsReadSoFar) {
    testing::InMemoryFiles files;
    // The first read brings "o\nne", a NUL and "t", the second "wo", a NUL and "thr". All 12 bytes
    // are in, yet no NUL has ended "thr", so stop() leaves it out; running to the end would have
    // made it a record.
    files.add("f", std::string("o\nne\0two\0thr", 12)).bytesPerRead = 6;
    LoadedText text;
    TextLoader loader(files.open("f").source, text, systemMemoryAvailable, RecordEnd::Nul);
    SliceBudget twoReads = SliceBudget::forUnits(2);
    ASSERT_TRUE(loader.step(twoReads));
    loader.stop();
    EXPECT_EQ(linesOf(text), (Lines{"o\nne", "two"}));
}

// Gives the loader and the other readers about 109 KB of lines and compares them with one plain
// reading. Sizes 64 and 65 shift differently against the lines, whose lengths run from 0 to 69.
TEST(TextLoader, SplitsManyLinesOfMixedEndsTheSameWhateverTheReadSize) {
    // Long enough to be searched in blocks of bytes, with CR LF pairs and lone CRs across
    // every block's and read's edge.
    const char* const endings[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 70), static_cast<char>('a' + i % 5));
        bytes += endings[i % 5];
    }
    const Lines plainly = splitPlainly(bytes);
    for (const std::size_t bytesPerRead :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, std::size_t{1} << 20}) {
        EXPECT_EQ(linesOf(loadText(bytes, bytesPerRead)), plainly) << bytesPerRead;
        for (const Reader reader : kOtherReaders) {
            // A thread's hand-over for every byte is slow, and LineRule covers it.
            if (bytesPerRead == 1 && reader != Reader::ScalarPieces) {
                continue;
            }
            EXPECT_EQ(readBy(reader, bytes, bytesPerRead).lines, plainly)
                << nameOf(reader) << ", " << bytesPerRead;
        }
    }
}

class LargeFileInParts : public ::testing::TestWithParam<bool> {};

TEST_P(LargeFileInParts, SplitsLikeAPlainReading) {
    // Parts of the file are read at once from kParallelFrom on, in pieces of 1 MiB (smaller ones,
    // dividing it, for short lines); put a CR LF across one piece boundary, a lone CR at the
    // end of another, and mixed line ends.
    const bool shortLines = GetParam();
    constexpr std::size_t kPiece = TextLoader::kReadUnit;
    std::string bytes;
    int count = 0;
    const auto addLine = [&] {
        const char* const endings[] = {"\n", "\r\n", "\r"};
        // In the short form length and ending both go round in threes: an "\r" after two letters
        // is followed by an empty line's "\n", and the two read as one CR LF. The expected lines
        // therefore come from the plain splitter, not from the count.
        if (shortLines) {
            bytes += std::string(static_cast<std::size_t>(count % 3),
                                 static_cast<char>('a' + count % 7));
        } else {
            bytes += "line " + std::to_string(count % 1000);
            bytes += std::string(static_cast<std::size_t>(count % 90), '.');
        }
        bytes += endings[count++ % 3];
    };
    // Puts text exactly at position: lines are added while more than 200 bytes are left, then a
    // run of p fills the gap. A line is at most 99 bytes long (5 + 3 + 89 and two for the end), so
    // it cannot run past the position, where the subtraction would wrap. For the same reason the
    // positions have to be given in ascending order.
    const auto placeAt = [&](std::size_t position, const char* text) {
        while (bytes.size() + 200 < position) {
            addLine();
        }
        bytes += std::string(position - bytes.size(), 'p');
        bytes += text;
    };
    // Each part finds its own lines once the start of the file is known: the same again in
    // later reads, inside a read of several parts and where one such read ends.
    const std::size_t boundaries[] = {1, 2, 9, 10, 16, 17, 24, 25};
    for (const std::size_t boundary : boundaries) {
        // The CR is the last byte of a piece in both forms. For an odd boundary the LF is the
        // first byte of the next piece and the two must count once; for an even one a "c" follows
        // and the CR ends the line by itself.
        placeAt(boundary * kPiece - 1, boundary % 2 == 1 ? "\r\n" : "\rc");
    }
    // Here the piece ends with a lone CR and the next begins with a whole CR LF, which makes an
    // empty line between them.
    placeAt(30 * kPiece - 1, "\r\r\n");
    while (bytes.size() < TextLoader::kParallelFrom + 9 * kPiece) {
        addLine();
    }
    for (const std::size_t boundary : boundaries) {
        // Guards the test itself: if the building of the text were changed and the ends slipped
        // off the boundaries, the comparisons below would still pass without testing them.
        ASSERT_EQ(bytes.substr(boundary * kPiece - 1, 2), boundary % 2 == 1 ? "\r\n" : "\rc");
    }
    // A last line without an end, which only the close of the file completes.
    bytes += "tail";
    const Lines plainly = splitPlainly(bytes);
    EXPECT_EQ(linesOf(loadText(bytes)), plainly);
    EXPECT_EQ(linesOf(loadText(bytes, 1 << 20, RecordEnd::LineBreak, true)), plainly) << "in place";
    for (const Reader reader : kOtherReaders) {
        EXPECT_TRUE(readBy(reader, bytes, 1 << 20).lines == plainly) << nameOf(reader);
    }
}

// The parameter is whether lines are short. It changes how many line ends a piece holds, not where
// the special ones are placed.
INSTANTIATE_TEST_SUITE_P(Lines, LargeFileInParts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Short" : "Long"; });

TEST(TextLoader, AFileThatEndsBeforeItsSizeAtOpeningHasChanged) {
    // Cut short in a part read at once, in a part read alone, and inside a line.
    std::string bytes;
    for (int i = 0; bytes.size() < TextLoader::kParallelFrom + 3 * TextLoader::kReadUnit; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    // The file holds fewer bytes than it reported, by 20 whole reads or by a single byte. Even one
    // byte less is a failure, while more bytes than reported are accepted, as
    // ReadsAFileLargerThanItsReportedSize shows.
    for (const std::uint64_t missing :
         {std::uint64_t{20} * TextLoader::kReadUnit, std::uint64_t{1}}) {
        testing::InMemoryFiles files;
        files.add("shrunk", bytes).reportedSize = bytes.size() + missing;
        LoadedText text;
        TextLoader loader(files.open("shrunk").source, text);
        runToEnd(loader);
        ASSERT_EQ(loader.state(), TextLoader::State::Failed) << missing;
        EXPECT_EQ(loader.failure(), TextLoader::Failure::Changed);
        EXPECT_EQ(text.lineCount(), 0u);
    }
}

// `line` again and again, to at least `bytes` bytes.
std::string repeated(std::string_view line, std::size_t bytes) {
    std::string text;
    // Adds whole lines only, so the result can be longer than asked: "line\n" up to 1048576 bytes
    // gives 1048580. An empty line would never reach the size.
    while (text.size() < bytes) {
        text += line;
    }
    return text;
}

// Everything a source gives from `offset` on, read in order.
std::string readRest(const ByteSource& source, std::uint64_t offset) {
    std::string rest;
    char buffer[1 << 16];
    // The offset moves on by what a read really gave, so short reads are fine. An error ends the
    // loop like the end of the source does; the caller notices it because the bytes then differ
    // from the file's.
    for (;;) {
        const ReadOutcome outcome = source.readAt(offset, {buffer, sizeof buffer});
        if (outcome.failed() || outcome.bytesRead == 0) {
            return rest;
        }
        rest.append(buffer, outcome.bytesRead);
        offset += outcome.bytesRead;
    }
}

TEST(TextLoader, ATextBeyondItsHoldingLimitIsGivenUpWithItsBytesStillToBeRead) {
    // 8 MB to hold in all, and 32 bytes a line for what comes after the load.
    constexpr std::uint64_t kLimit = std::uint64_t{8} << 20;
    std::string longLines;
    while (longLines.size() < (4u << 20)) {
        longLines += std::string(1 << 20, 'x') + std::to_string(longLines.size()) + "\n";
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool fits;
    };
    // At 32 bytes a line the four million empty lines alone would need 128 MiB and the two million
    // short ones 64 MiB, so it is their number that breaks the limit of 8 MiB. The long lines are
    // four of a little over 1 MiB and fit; three times as many go beyond the limit by their text
    // alone.
    const Case cases[] = {
        {"empty lines", std::string(4u << 20, '\n'), false},
        {"one-byte lines", repeated("a\n", 4u << 20), false},
        {"long lines that fit", longLines, true},
        {"long lines beyond the limit", repeated(longLines, 3 * longLines.size()), false},
    };
    for (const Case& c : cases) {
        for (const bool stream : {false, true}) {
            const std::string where = std::string(c.name) + (stream ? ", a stream" : ", a file");
            testing::InMemoryFiles files;
            testing::InMemoryFile& file = files.add("f", c.bytes);
            file.stream = stream;
            file.mappable = true;
            LoadedText text;
            OpenOutcome opened = stream ? files.openStream("f") : files.open("f");
            ASSERT_FALSE(opened.failed()) << where;
            TextLoader loader(std::move(opened.source), text);
            loader.limitHolding(kLimit, 32, 0);
            loader.mapFile();
            runToEnd(loader);
            // The case that fits ends here, because there is a head to take only after the loader
            // gave up.
            if (c.fits) {
                ASSERT_EQ(loader.state(), TextLoader::State::Loaded) << where;
                EXPECT_EQ(linesOf(text), splitPlainly(c.bytes)) << where;
                continue;
            }
            ASSERT_EQ(loader.state(), TextLoader::State::BeyondLimit) << where;
            EXPECT_EQ(text.lineCount(), 0u) << where;
            TextLoader::StreamHeadBytes head = loader.takeStreamHead();
            // The rest is dereferenced below, so its absence has to end the test.
            ASSERT_NE(head.rest, nullptr) << where;
            // What was read is kept as it came, the rest is still to be read: together, the
            // bytes. A file keeps none: it is read again from its start.
            EXPECT_LE(head.size, kLimit + 1) << where;  // a byte past tells that it goes on
            // The bytes may be null, and then nothing is taken from them. Reading goes on at
            // head.size, so what was kept and what is read must meet without gap or overlap.
            std::string again(head.bytes.get(), head.bytes != nullptr ? head.size : 0);
            again += readRest(*head.rest, head.size);
            EXPECT_TRUE(again == c.bytes) << where << ": bytes differ";
        }
    }
}

// The load succeeds because the change comes only after runToEnd. From then on the loader has no
// part in it, and a user of the text has to ask intact() to learn that the lines may no longer be
// the file's.
TEST(TextLoader, HoldsAFileTakenInPlaceAndTellsWhenItChanges) {
    testing::InMemoryFiles files;
    testing::InMemoryFile& file = files.add("f", "a\nb\na\n");
    file.mappable = true;
    LoadedText text;
    TextLoader loader(files.open("f").source, text);
    loader.mapFile();
    runToEnd(loader);
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    EXPECT_EQ(linesOf(text), (Lines{"a", "b", "a"}));
    EXPECT_TRUE(text.intact());
    *file.changed = true;  // the text is the mapping's: it tells
    EXPECT_FALSE(text.intact());
}

TEST(TextLoader, AFileChangedUnderItsMappingWhileLoadedHasChanged) {
    // A mapping that reports a change by the end of the load: the text read is not the file's,
    // whether it was taken in parts at once or a piece at a time.
    std::string bytes;
    for (int i = 0; bytes.size() < TextLoader::kParallelFrom + 3 * TextLoader::kReadUnit; ++i) {
        bytes += std::to_string(i) + "\n";
    }
    // The first content is above kParallelFrom, the second is only a few bytes, which covers both
    // ways of taking a mapping.
    for (const std::string& content : {bytes, std::string("short\nfile\n")}) {
        testing::InMemoryFiles files;
        testing::InMemoryFile& file = files.add("f", content);
        file.mappable = true;
        *file.changed = true;
        LoadedText text;
        TextLoader loader(files.open("f").source, text);
        loader.mapFile();
        runToEnd(loader);
        ASSERT_EQ(loader.state(), TextLoader::State::Failed) << content.size();
        EXPECT_EQ(loader.failure(), TextLoader::Failure::Changed);
        EXPECT_EQ(text.lineCount(), 0u);
    }
}

TEST(TextLoader, ReadsAFileLargerThanItsReportedSize) {
    testing::InMemoryFiles files;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        bytes += "line " + std::to_string(i) + "\n";
    }
    files.add("grown", bytes).reportedSize = 10;
    LoadedText text;
    TextLoader loader(files.open("grown").source, text);
    runToEnd(loader);
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    ASSERT_EQ(text.lineCount(), 5000u);
    EXPECT_EQ(text.line(4999), "line 4999");
    EXPECT_EQ(loader.bytesRead(), bytes.size());
}

TEST(TextLoader, LetsAUtf16FilesOwnBytesGoForARunThatMakesNoCopy) {
    // A lone surrogate and half a unit are in it, so dropping the file's bytes is tried on a text
    // that is not plain UTF-16.
    const std::string bytes = utf16(u"a\n\xD800\nb\n", true) + "\x41";
    for (const FileTaken way : kEveryWayTaken) {
        SCOPED_TRACE(nameOf(way));
        testing::InMemoryFiles files;
        testing::InMemoryFile& file = addTaken(files, bytes, way);
        LoadedText text;
        TextLoader loader(files.openStream("f").source, text);
        loader.limitStream(1 << 20);
        // Has to come before the run. Without it fileBytesBesides() would be the full 15 bytes of
        // the file, as the test of kept bytes above expects.
        loader.dropFileBytes();
        loader.mapFile();
        runToEnd(loader);
        ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
        EXPECT_EQ(linesOf(text), splitPlainly(bytes));
        EXPECT_EQ(text.fileBytesBesides(), 0u);
        // Its text was decoded whole: a change to the file no longer touches it.
        *file.changed = true;
        EXPECT_TRUE(text.intact());
    }
}

// Decoded text and kept bytes both have to outgrow a size guessed from 10 bytes: the file has
// 300000 lines of 8 bytes, and with the mark and the odd last byte 2400003. What was stored before
// such growth must still be there afterwards.
TEST(TextLoader, KeepsTheBytesOfAUtf16FileLargerThanItsReportedSize) {
    std::u16string units;
    for (int i = 0; i < 300000; ++i) {
        units += u"\u00e9 " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
    }
    const std::string bytes = utf16(units, true) + "\x41";
    testing::InMemoryFiles files;
    files.add("grown", bytes).reportedSize = 10;
    LoadedText text;
    TextLoader loader(files.open("grown").source, text);
    runToEnd(loader);
    ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
    EXPECT_EQ(linesOf(text), splitPlainly(bytes));
    EXPECT_EQ(text.fileBytesBesides(), bytes.size());
    EXPECT_TRUE(text.fileBytes(0, bytes.size()) == bytes);
}

TEST(TextLoader, AFailedReadLeavesNoHalfLoadedText) {
    testing::InMemoryFiles files;
    testing::InMemoryFile& file = files.add("bad", std::string(3 << 20, 'x') + "\n");
    // Two of the three MiB can be read before the error, so the loader already holds data that it
    // has to let go. Its state alone would not show that.
    file.failAfter = 2 << 20;
    LoadedText text;
    TextLoader loader(files.open("bad").source, text);
    runToEnd(loader);
    EXPECT_EQ(loader.state(), TextLoader::State::Failed);
    EXPECT_EQ(loader.failure(), TextLoader::Failure::Unreadable);
    // The system's own text for EIO, passed on unchanged so that a user can be told the reason.
    EXPECT_EQ(loader.systemReason(), "Input/output error");
    EXPECT_EQ(text.lineCount(), 0u);
}

// Sizes in available are bytes, those of the refusal megabytes. A neededMegabytes of 0 serves as
// the mark for a case that loads.
struct MemoryCase {
    const char* name;
    std::string bytes;
    std::uint64_t available;
    // What the refusal says as a person reads it; 0, 0 when the file loads.
    std::uint64_t neededMegabytes;
    std::uint64_t availableMegabytes;
};

TEST(TextLoader, ChecksTheTextAndItsLineTableAgainstTheMemoryLeft) {
    constexpr std::uint64_t kMiB = 1 << 20;
    // Four million empty lines are little text, but their table does not fit into 16 MiB. The
    // UTF-16 files have 2 MiB and the mark; as much again is counted for the decoded text, about 4
    // MiB in all, so 3 MiB are refused and 4.5 MiB suffice. The long lines show the other side: 3
    // MiB of text load with 3.5 MiB available, which leaves no room to count the text twice.
    const MemoryCase cases[] = {
        {"one line larger than memory", std::string(3 * kMiB, 'x'), 2 * kMiB, 4, 2},
        {"empty lines whose table does not fit", std::string(4 * kMiB, '\n'), 16 * kMiB, 46, 25},
        {"long lines that fit with little to spare",
         repeated(std::string(999, 'y') + "\n", 3 * kMiB), 3 * kMiB + kMiB / 2, 0, 0},
        // Room for the decoded text as large as the file, and for the file's own bytes.
        {"UTF-16 whose own bytes are kept besides its text",
         utf16(std::u16string(kMiB, u'u'), true), 3 * kMiB, 5, 4},
        {"UTF-16 that fits with its own bytes", utf16(std::u16string(kMiB, u'u'), true),
         4 * kMiB + kMiB / 2, 0, 0},
    };
    for (const MemoryCase& given : cases) {
        testing::InMemoryFiles files;
        files.add("f", given.bytes);
        LoadedText text;
        // The callback stands in for systemMemoryAvailable and gives the same amount whenever it
        // is asked, so the outcome does not depend on the machine or on what the loader has
        // already taken.
        TextLoader loader(files.open("f").source, text,
                          [&] { return std::optional<std::uint64_t>(given.available); });
        runToEnd(loader);
        if (given.neededMegabytes == 0) {
            EXPECT_EQ(loader.state(), TextLoader::State::Loaded) << given.name;
            continue;
        }
        EXPECT_EQ(loader.state(), TextLoader::State::Failed) << given.name;
        EXPECT_EQ(loader.failure(), TextLoader::Failure::NoMemory) << given.name;
        // The three checks after it dereference the shortage, so an absent one must end the test
        // first.
        ASSERT_TRUE(loader.shortage().has_value()) << given.name;
        EXPECT_EQ(loader.shortage()->use, MemoryUse::LoadFile) << given.name;
        EXPECT_EQ(loader.shortage()->neededMegabytes(), given.neededMegabytes) << given.name;
        EXPECT_EQ(loader.shortage()->availableMegabytes(), given.availableMegabytes) << given.name;
        EXPECT_EQ(text.lineCount(), 0u) << given.name;
    }
}

TEST(TextLoader, CountsTheMemoryLaterWorkNeedsForEachLine) {
    testing::InMemoryFiles files;
    files.add("f", repeated("line\n", 1 << 20));
    // Both loads have the same 3 MiB available, and only the bytes set aside for each line differ.
    // 2.7 MB fit into that, while with 209716 lines of 16 bytes more it would take about 6.1 MB.
    const auto load = [&](std::uint64_t laterBytesPerLine) {
        LoadedText text;
        TextLoader loader(
            files.open("f").source, text, [] { return std::optional<std::uint64_t>(3 << 20); },
            RecordEnd::LineBreak, laterBytesPerLine);
        runToEnd(loader);
        return loader.failure();
    };
    // 1 MB of text and 210,000 lines are held in 2.7 MB; 16 bytes a line for a scan are 3.4 MB
    // more.
    EXPECT_EQ(load(0), TextLoader::Failure::None);
    EXPECT_EQ(load(memory_need::kScanBytesPerLine), TextLoader::Failure::NoMemory);
}

TEST(TextLoader, KeepsEveryLineStartWhenTheLinesGrowShorterThanTheFirstLinesForetold) {
    // Long lines first, on which the line table's first size is guessed, then lines of one
    // byte, far more of them than that: the table grows several times, between slices of a
    // read in parts at once. The starts are noted as the text is made.
    std::string bytes;
    std::vector<std::uint64_t> starts{0};
    const auto addLine = [&](std::string_view line, std::string_view end) {
        bytes += line;
        bytes += end;
        // Each line notes where the next one begins, so the list starts at 0 and ends with the
        // size of the text. It is therefore one longer than the number of lines, and lineStart()
        // is also asked for the place after the last line.
        starts.push_back(bytes.size());
    };
    for (int i = 0; bytes.size() < 2 * TextLoader::kReadUnit; ++i) {
        addLine(std::string(90 + i % 20, static_cast<char>('a' + i % 26)), "\n");
    }
    // Lines of one byte or none follow, against about 100 bytes before. Every thousandth ends in
    // CR LF, so the starts are not evenly spaced and a shifted table cannot match by chance.
    for (int i = 0; bytes.size() < TextLoader::kParallelFrom + 6 * TextLoader::kReadUnit; ++i) {
        addLine(i % 2 == 0 ? "x" : "", i % 1000 == 0 ? "\r\n" : "\n");
    }
    for (const FileTaken way : kEveryWayTaken) {
        SCOPED_TRACE(nameOf(way));
        testing::InMemoryFiles files;
        testing::InMemoryFile& file = files.add("f", bytes);
        file.mappable = way == FileTaken::InPlace;
        file.stream = way == FileTaken::Streamed;
        LoadedText text;
        // As the window loads: a read a slice, with room counted for its scan.
        TextLoader loader(files.openStream("f").source, text, systemMemoryAvailable,
                          RecordEnd::LineBreak, memory_need::kScanBytesPerLine);
        // One byte more than the text, so that the stream is not the one that meets its limit.
        loader.limitStream(bytes.size() + 1);
        loader.mapFile();
        std::size_t firstGuess = 0;
        for (;;) {
            SliceBudget oneRead = SliceBudget::forUnits(1);
            const bool reading = loader.step(oneRead);
            // Taken once, when the table first holds 64 entries, and before the loop can be left,
            // so that a load that ends in this step is still measured.
            if (firstGuess == 0 && text.lineStartTable().size() >= 64) {
                firstGuess = text.lineStartTable().capacity();
            }
            if (!reading) {
                break;
            }
        }
        ASSERT_EQ(loader.state(), TextLoader::State::Loaded);
        if (way != FileTaken::Streamed) {  // a stream's size is not known to guess from
            // Makes sure the test does its work: with a first guess large enough for all the lines
            // the table would never grow, and the starts would be right without showing anything.
            EXPECT_GT(starts.size(), 4 * firstGuess) << "the first guess was not outgrown";
        }
        ASSERT_EQ(text.lineCount() + 1, starts.size());
        for (std::size_t line = 0; line < starts.size(); ++line) {
            // ASSERT stops at the first wrong start, as one slip would otherwise be reported for
            // each of millions of lines.
            ASSERT_EQ(text.lineStart(line), starts[line]) << "line " << line;
        }
    }
}

TEST(TextLoader, StopKeepsTheWholeLinesReadSoFar) {
    testing::InMemoryFiles files;
    files.add("f", "one\ntwo\nthr").bytesPerRead = 5;  // the first read ends inside "two"
    LoadedText text;
    TextLoader loader(files.open("f").source, text);
    SliceBudget oneRead = SliceBudget::forUnits(1);
    ASSERT_TRUE(loader.step(oneRead));
    // Only "one\nt" has been read by now. The line in progress, "t", is dropped, because a part of
    // "two" would look like a line of the file.
    loader.stop();
    EXPECT_EQ(loader.state(), TextLoader::State::Stopped);
    EXPECT_EQ(linesOf(text), Lines{"one"});
}

}  // namespace
}  // namespace lintwin
