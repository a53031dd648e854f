#pragma once

#include "cli/listing_format.h"

namespace lintwin {

// The command line tool's own lines: "[N]", a tab and the line for each entry, and with
// --count the group's size, a tab, its first line's number, a tab and the line.
class EntryLineFormat final : public ListingFormat {
public:
    explicit EntryLineFormat(char recordEnd = '\n') : ListingFormat(recordEnd) {}

    std::size_t room(const GroupPart& part) const override;
    char* write(char* out, const GroupPart& part) const override;
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override;
};

}  // namespace lintwin
