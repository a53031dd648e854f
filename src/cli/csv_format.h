#pragma once

#include "cli/listing_format.h"

#include <string>
#include <vector>

namespace lintwin {

// A record for each entry, after a header record "file,line,text": the file's name, the
// line's number in its file and the line. With --count, one record a group after
// "file,line,count,text". A field that holds a comma, a quote, CR or LF is quoted, its quotes
// doubled; records end with LF (NUL with -0), which readers of such files take as well as CR
// LF; bytes are printed as they stand.
class CsvFormat final : public ListingFormat {
public:
    CsvFormat(ListedFiles files, char recordEnd, bool countGroups);

    std::string_view header() const override { return m_header; }
    std::size_t room(const GroupPart& part) const override;
    char* write(char* out, const GroupPart& part) const override;
    void appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                     std::string_view text) const override;

private:
    std::string m_header;
    LinePlaces m_places;
    std::vector<std::string> m_prefixes;  // each file's name as a field, and its comma
    std::size_t m_longestPrefix = 0;
};

// `bytes` as a field at `out`, which has room for twice its size and two bytes more.
char* writeCsvField(char* out, std::string_view bytes);

}  // namespace lintwin
