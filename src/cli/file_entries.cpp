/*
 * Prints entries under the names of their files when several were searched as one text. A line
 * number of the joined text is looked up to give a file and a line within it, for entries and
 * group records alike. The room for a part is reckoned with the longest name, which needs no
 * lookup, and write() copies without checks in reliance on it.
 */
#include "cli/file_entries.h"

#include "finder/result_entry.h"

#include <algorithm>
#include <cstring>

namespace lintwin {

namespace {

char* writeName(char* out, std::string_view name) {
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = ':';
    return out;
}

}  // namespace

FileEntryLineFormat::FileEntryLineFormat(ListedFiles files, char recordEnd)
    : ListingFormat(recordEnd), m_files(std::move(files)) {
    for (const std::string& name : m_files.names) {
        m_longestName = std::max(m_longestName, name.size());
    }
}

std::size_t FileEntryLineFormat::room(const GroupPart& part) const {
    // Name, colon, entry head, text and end byte. Lines of one part may lie in different files, so
    // the longest name stands for each.
    const std::size_t entry = m_longestName + 1 + kResultEntryFrame + part.text.size() + 1;
    return static_cast<std::size_t>(part.last - part.first) * entry;
}

char* FileEntryLineFormat::write(char* out, const GroupPart& part) const {
    for (const std::uint64_t* line = part.first; line != part.last; ++line) {
        const LinePlace place = m_files.places.place(*line);
        out = writeName(out, m_files.names[place.file]);
        // Places count lines from 0, the listing from 1.
        out = writeResultEntryHead(out, place.line + 1);
        if (!part.text.empty()) {
            std::memcpy(out, part.text.data(), part.text.size());
        }
        out += part.text.size();
        *out++ = recordEnd();
    }
    return out;
}

void FileEntryLineFormat::appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                                      std::string_view text) const {
    const LinePlace place = m_files.places.place(firstLine);
    out += std::to_string(size);
    out += '\t';
    out += m_files.names[place.file];
    out += ':';
    out += std::to_string(place.line + 1);
    out += '\t';
    out += text;
    out += recordEnd();
}

}  // namespace lintwin
