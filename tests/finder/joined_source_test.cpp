// Several files read as one text: the bytes the text is given, and where each file's lines
// start in it, read in pieces of every size.
#include "finder/joined_source.h"

#include "support/in_memory_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lintwin {
namespace {

using namespace std::string_literals;

// What one reading gave: `bytes` keeps all that was passed before an error, and `error` stays
// empty when the text was read to its end.
struct Joined {
    std::string bytes;
    std::string error;
    JoinedFiles files;
};

// `grownBy` makes the last file report that many bytes fewer than it holds, as if it had grown
// after its size was taken. It must not exceed that file's length, since the subtraction is
// unsigned.
Joined readJoined(const std::vector<std::string>& parts, RecordEnd recordEnd,
                  std::size_t bytesPerRead, std::uint64_t grownBy = 0) {
    testing::InMemoryFiles files;
    std::vector<std::unique_ptr<ByteSource>> sources;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const std::string name = "f" + std::to_string(part);
        testing::InMemoryFile& file = files.add(name, parts[part]);
        file.bytesPerRead = bytesPerRead;
        file.stream = part % 2 == 1;  // pipes and files mixed
        if (part == parts.size() - 1 && grownBy > 0) {
            file.reportedSize = parts[part].size() - grownBy;
        }
        sources.push_back(files.openStream(name).source);
    }
    Joined joined;
    // The source fills in joined.files while it is read, so the line numbers are complete only
    // after the loop.
    JoinedSource source(std::move(sources), recordEnd, joined.files);
    // Three bytes are less than most of the texts, so added terminators and the borders between
    // files fall at differing places in the buffer.
    std::vector<char> buffer(3);
    for (;;) {
        // The offset is the count of bytes received so far, so the text is asked for in order and
        // without gaps. Zero bytes without a failure mark its end.
        const ReadOutcome read = source.readAt(joined.bytes.size(), buffer);
        if (read.failed()) {
            joined.error = read.error;
            break;
        }
        if (read.bytesRead == 0) {
            break;
        }
        joined.bytes.append(buffer.data(), read.bytesRead);
    }
    return joined;
}

TEST(JoinedSource, GivesEachFileItsOwnLineRules) {
    struct Case {
        std::string name;
        std::vector<std::string> parts;
        RecordEnd recordEnd;
        std::string bytes;
        std::vector<std::uint64_t> firstLines;
    };
    // firstLines has one entry per file, counting the lines before it from 0. For "", "a\n", "",
    // "b" that is 0, 0, 1, 1: an empty file has the same number as the file after it.
    const Case cases[] = {
        {"ended files pass as they are",
         {"a\n", "b\r\nc\r"},
         RecordEnd::LineBreak,
         "a\nb\r\nc\r\n",
         {0, 1}},
        {"a last line is given its terminator",
         {"a", "b\nc"},
         RecordEnd::LineBreak,
         "a\nb\nc\n",
         {0, 1}},
        {"a final CR is given its LF, so the next LF is a line",
         {"a\r", "\nb\n"},
         RecordEnd::LineBreak,
         "a\r\n\nb\n",
         {0, 1}},
        {"the text's own mark stays for its reader, the others go",
         {"\xEF\xBB\xBF"
          "a\n",
          "\xEF\xBB\xBF"
          "b\n"},
         RecordEnd::LineBreak,
         "\xEF\xBB\xBF"
         "a\nb\n",
         {0, 1}},
        {"a mark alone is no line",
         {"\xEF\xBB\xBF", "\xEF\xBB\xBF", "a\n"},
         RecordEnd::LineBreak,
         "\xEF\xBB\xBF"
         "a\n",
         {0, 0, 0}},
        {"empty files hold no line",
         {"", "a\n", "", "b"},
         RecordEnd::LineBreak,
         "a\nb\n",
         {0, 0, 1, 1}},
        {"records end at NUL only",
         {"a\nb", "c\0"s, "\r"},
         RecordEnd::Nul,
         "a\nb\0c\0\r\0"s,
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Reads of one and two bytes split the three-byte mark and a CR LF; the largest size takes
        // each of these files whole.
        for (const std::size_t bytesPerRead :
             {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            SCOPED_TRACE(c.name + ", reads of " + std::to_string(bytesPerRead));
            const Joined joined = readJoined(c.parts, c.recordEnd, bytesPerRead);
            EXPECT_EQ(joined.error, "");
            EXPECT_EQ(joined.bytes, c.bytes);
            EXPECT_EQ(joined.files.firstLines, c.firstLines);
            EXPECT_FALSE(joined.files.troubled);
        }
    }
}

TEST(JoinedSource, RefusesWhatIsReadOnlyAloneAndTellsAChange) {
    // With one byte per read, the first byte of the mark arrives alone and must be held back until
    // the second settles what it is.
    const Joined wide = readJoined({"a\n", "\xFE\xFF\0a"s}, RecordEnd::LineBreak, 1);
    EXPECT_NE(wide.error, "");
    EXPECT_EQ(wide.files.troubled, 1u);
    EXPECT_EQ(wide.files.refusal, JoinedFiles::Refusal::Utf16);
    EXPECT_EQ(wide.bytes, "a\n") << "nothing of it is passed";

    // These four bytes begin with FF FE, which alone is the UTF-16 mark, so the refusal can be
    // named only after looking further. The troubled index 0 is a value here, distinct from no
    // trouble.
    const Joined wider = readJoined({"\xFF\xFE\0\0"s}, RecordEnd::LineBreak, 1);
    EXPECT_NE(wider.error, "");
    EXPECT_EQ(wider.files.troubled, 0u);
    EXPECT_EQ(wider.files.refusal, JoinedFiles::Refusal::Utf32);

    // The last file holds 4 bytes but reports 2, so the first read of 2 delivers all that was
    // promised and the change shows only beyond it.
    const Joined grown = readJoined({"a\n", "b\n", "c\nd\n"}, RecordEnd::LineBreak, 2, 2);
    EXPECT_NE(grown.error, "");
    EXPECT_EQ(grown.files.troubled, 2u);
    EXPECT_EQ(grown.files.refusal, JoinedFiles::Refusal::Changed);
}

}  // namespace
}  // namespace lintwin
