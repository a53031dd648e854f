#pragma once

#include "cli/listing_format.h"
#include "finder/joined_source.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// The files a search read as one text, for each entry to name its own.
struct SearchedFiles {
    const JoinedFiles& joined;
    std::vector<std::string> names;  // as the listing shows them
    std::uint64_t size = 0;          // in all, when each file's is known before it is read
    std::optional<std::size_t> standardInput;  // which of them it is, if any
};

// The listing of several files: each entry is its file's name, ':', then the entry as one
// file prints it, numbered in its file; a group's count line names the file of its first
// line the same way.
class FileEntryLineFormat final : public ListingFormat {
public:
    FileEntryLineFormat(ListedFiles files, char recordEnd);

    std::size_t room(const GroupPart& part) const override;
    char* write(char* out, const GroupPart& part) const override;
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override;

private:
    ListedFiles m_files;
    std::size_t m_longestName = 0;
};

}  // namespace lintwin
