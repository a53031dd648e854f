#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

// Where an entry stands in its group, for formats that print a whole group as one record.
struct GroupPosition {
    std::uint64_t index = 0;  // 0 for the group's first line
    std::uint64_t size = 1;   // the group's number of lines
};

// How a group of repeated lines is printed, given by the caller of a spilled scan. Groups are
// printed where they are found, while partitions are grouped side by side, so that the
// merge only copies bytes: both calls are made from several threads at once, each with an
// `out` of its own. Lines are numbered from 0, and texts are the lines as they stand.
class GroupFormat {
public:
    virtual ~GroupFormat() = default;

    // One occurrence of a group, in the group's line order.
    virtual void appendEntry(std::string& out, std::uint64_t line, std::string_view text,
                             GroupPosition position) const = 0;
    // A whole group at once, when groups are counted rather than listed: its number of lines,
    // its first line and that line's text.
    virtual void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                             std::string_view text) const = 0;
};

}  // namespace lintwin
