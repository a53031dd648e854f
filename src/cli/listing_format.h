#pragma once

#include "finder/line_places.h"
#include "finder/spill/group_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// The files a listing names: where each line of the text came from, and each file's name as
// it is printed.
struct ListedFiles {
    LinePlaces places;
    std::vector<std::string> names;
};

// How a FILE argument is named in a listing: standard input as "(standard input)".
std::string listedName(std::string_view path);

// A run of entries of one group, all printed with one text, as the held listing hands them to
// a format: a group may be cut across pieces, and each run is formatted on its own.
struct GroupPart {
    std::string_view text;
    const std::uint64_t* first = nullptr;  // 0-based line numbers, ascending
    const std::uint64_t* last = nullptr;
    GroupPosition position;  // of *first
    // Where the bytes `text` stands among end: a format may read, never write, up to there.
    const char* textEnd = nullptr;
};

// One way of printing the repeated lines, for the held listing and a spilled scan alike. Every
// entry, or record, ends with the record end the format is given: LF, or NUL with -0.
class ListingFormat : public GroupFormat {
public:
    explicit ListingFormat(char recordEnd) : m_recordEnd(recordEnd) {}

    // What comes before the first group, once, even when there is none.
    virtual std::string_view header() const { return {}; }
    // False for a format whose records are whole groups, which --count leaves as they are.
    virtual bool countsGroups() const { return true; }

    // The most bytes write() may put out for `part`.
    virtual std::size_t room(const GroupPart& part) const = 0;
    // Writes the entries of `part` at `out`, which has room() bytes; returns where they end.
    virtual char* write(char* out, const GroupPart& part) const = 0;

    void appendEntry(std::string& out, std::uint64_t line, std::string_view text,
                     GroupPosition position) const final {
        const GroupPart part{text, &line, &line + 1, position, text.data() + text.size()};
        const std::size_t before = out.size();
        out.resize(before + room(part));
        out.resize(static_cast<std::size_t>(write(out.data() + before, part) - out.data()));
    }

protected:
    char recordEnd() const { return m_recordEnd; }

private:
    char m_recordEnd;
};

}  // namespace lintwin
