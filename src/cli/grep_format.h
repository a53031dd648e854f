#pragma once

#include "cli/listing_format.h"

#include <string>
#include <vector>

namespace lintwin {

// A line for each entry as editors' lists of places read them: the file's name, a colon, the
// line's number in its file, a colon and the line. With --count, one line a group: the name,
// its first line's number, the group's size and the line, colons between. Names and lines are
// printed as they stand.
class GrepFormat final : public ListingFormat {
public:
    GrepFormat(ListedFiles files, char recordEnd);

    std::size_t room(const GroupPart& part) const override;
    char* write(char* out, const GroupPart& part) const override;
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override;

private:
    LinePlaces m_places;
    std::vector<std::string> m_prefixes;  // each file's name and its colon
    std::size_t m_longestPrefix = 0;
};

}  // namespace lintwin
