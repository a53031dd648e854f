#pragma once

#include "cli/listing_format.h"

#include <string>
#include <vector>

namespace lintwin {

// JSON Lines, one object a group: {"text":…,"count":…,"lines":[…]}, the group's first line as
// it stands, its number of lines and their numbers. A line that is not UTF-8 is given as
// "text_bytes", its bytes in base64, in place of "text", so that a reader gets them exactly.
// With several files each of "lines" is {"file":…,"line":…}, the line's number in its file.
// Strings escape quotes, backslashes, controls, U+2028 and U+2029. --count changes nothing:
// a record is a group already.
class JsonFormat final : public ListingFormat {
public:
    JsonFormat(ListedFiles files, char recordEnd);

    bool countsGroups() const override { return false; }
    std::size_t room(const GroupPart& part) const override;
    char* write(char* out, const GroupPart& part) const override;
    // Not asked for, as countsGroups() says: the group's object with its first line alone.
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override;

private:
    char* writeLine(char* out, std::uint64_t line) const;

    LinePlaces m_places;
    bool m_named;                         // whether lines are given with their files
    std::vector<std::string> m_fileKeys;  // {"file":NAME,"line": for each file
    std::size_t m_longestKey = 0;
};

// Whether `bytes` is well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isUtf8(std::string_view bytes);

}  // namespace lintwin
