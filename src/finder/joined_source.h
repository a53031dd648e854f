#pragma once

#include "finder/byte_source.h"
#include "finder/line_places.h"
#include "finder/record_end.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lintwin {

// What reading several files as one text has told so far: where each file's lines start, and
// which file failed or changed. Filled in by JoinedSource as it reads; whole once it has
// read its last file.
struct JoinedFiles {
    // Why a file was refused, for the caller to word: it starts with a UTF-16 or a UTF-32
    // byte order mark, or it changed while it was read.
    enum class Refusal { Utf16, Utf32, Changed };

    std::vector<std::uint64_t> firstLines;  // one a file begun, in the whole text's numbers
    std::optional<std::size_t> troubled;    // the file whose read failed or was refused
    std::optional<Refusal> refusal;         // why it was refused, when it was

    LinePlaces places() const { return LinePlaces(firstLines); }
};

// Several files read one after another as one stream, each keeping its own line rules: a
// UTF-8 byte order mark at a file's start is not part of its first line, and a last line
// without its terminator ends at its file's end, so a terminator is given it. A file that
// starts with a UTF-16 or UTF-32 mark is refused: its decoding is for a file read alone. A
// refused read fails; JoinedFiles tells which file and why. Read in order from offset 0, by
// one thread.
class JoinedSource final : public ByteSource {
public:
    JoinedSource(std::vector<std::unique_ptr<ByteSource>> files, RecordEnd recordEnd,
                 JoinedFiles& joined);

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override;
    std::uint64_t expectedSize() const override { return 0; }
    bool isStream() const override { return true; }
    bool changedSinceOpened() const override;

private:
    ReadOutcome startFile() const;
    ReadOutcome endFile() const;
    void passed(const char* bytes, std::size_t size) const;
    ReadOutcome refuse(JoinedFiles::Refusal refusal) const;

    std::vector<std::unique_ptr<ByteSource>> m_files;
    const RecordEnd m_recordEnd;
    JoinedFiles& m_joined;
    // Where reading stands: the file, the offset in it, its first bytes still to be passed,
    // and whether its terminator is still to be given.
    mutable std::size_t m_file = 0;
    mutable bool m_started = false;
    mutable std::uint64_t m_offset = 0;
    mutable std::string m_head;
    mutable std::size_t m_headPassed = 0;
    mutable bool m_endOwed = false;
    mutable std::uint64_t m_fileBytes = 0;  // passed of the current file
    mutable std::uint64_t m_markBytes = 0;  // of them its mark, when it is left in
    mutable std::uint64_t m_passed = 0;     // of the whole text
    mutable std::uint64_t m_lines = 0;      // ended in the whole text
    mutable char m_last = '\n';
};

}  // namespace lintwin
