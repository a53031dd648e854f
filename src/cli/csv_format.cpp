/*
 * Formats entries as comma-separated records. The constructor turns each file name into a ready
 * prefix with its comma, so that a record starts with a plain copy. write() does not check its
 * space: the caller must first provide what room() returns for the same part. appendGroup() makes
 * the one record of a group and sizes its string itself.
 */
#include "cli/csv_format.h"

#include "finder/result_entry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

namespace {

// A line number and the commas about it.
constexpr std::size_t kNumberRoom = 22;

// A field longer than this has its quotes counted rather than taken at the worst: it may be
// most of the memory the listing has.
constexpr std::size_t kCountedField = 4096;

// An upper bound for writeCsvField. In the worst case all bytes are quotes, so 5 bytes may need
// 12; a field of 5000 bytes with 3 quotes is counted and gets 5005.
std::size_t fieldRoom(std::string_view bytes) {
    if (bytes.size() <= kCountedField) {
        return 2 * bytes.size() + 2;
    }
    return bytes.size() + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '"')) + 2;
}

}  // namespace

// Returns the end of the field, with no terminator written. A field such as a"b becomes "a""b", 6
// bytes. Empty bytes skip the memcpy, since their data pointer may be null.
char* writeCsvField(char* out, std::string_view bytes) {
    if (bytes.find_first_of(",\"\r\n") == std::string_view::npos) {
        if (!bytes.empty()) {
            std::memcpy(out, bytes.data(), bytes.size());
        }
        return out + bytes.size();
    }
    *out++ = '"';
    for (const char byte : bytes) {
        if (byte == '"') {
            *out++ = '"';
        }
        *out++ = byte;
    }
    *out++ = '"';
    return out;
}

CsvFormat::CsvFormat(ListedFiles files, char recordEnd, bool countGroups)
    : ListingFormat(recordEnd),
      m_header(countGroups ? "file,line,count,text" : "file,line,text"),
      m_places(std::move(files.places)) {
    m_header += recordEnd;
    for (const std::string& name : files.names) {
        // Made at its largest, with one byte for the comma, then cut to what was written: the name
        // a,b starts with 9 bytes and ends as 6. Prefixes keep the order of the names, because a
        // place's file number indexes them.
        std::string prefix(fieldRoom(name) + 1, '\0');
        char* const end = writeCsvField(prefix.data(), name);
        *end = ',';
        prefix.resize(static_cast<std::size_t>(end + 1 - prefix.data()));
        m_longestPrefix = std::max(m_longestPrefix, prefix.size());
        m_prefixes.push_back(std::move(prefix));
    }
}

// Lines of one group may lie in different files, so each entry is charged the longest prefix. With
// a prefix of 6 bytes and the text "ab", an entry gets 6 + 22 + 6 + 1 = 35 bytes.
std::size_t CsvFormat::room(const GroupPart& part) const {
    return static_cast<std::size_t>(part.last - part.first) *
           (m_longestPrefix + kNumberRoom + fieldRoom(part.text) + 1);
}

char* CsvFormat::write(char* out, const GroupPart& part) const {
    // The text is made a field once; later entries copy it from the first.
    const char* field = nullptr;
    std::size_t fieldSize = 0;
    for (const std::uint64_t* line = part.first; line != part.last; ++line) {
        const LinePlace place = m_places.place(*line);
        const std::string& prefix = m_prefixes[place.file];
        std::memcpy(out, prefix.data(), prefix.size());
        out = result_entry_detail::writeDecimal(out + prefix.size(), place.line + 1);
        *out++ = ',';
        // The first field is remembered where it stands in the output, so quoting is worked out
        // once however many entries the group has.
        if (field == nullptr) {
            field = out;
            out = writeCsvField(out, part.text);
            fieldSize = static_cast<std::size_t>(out - field);
        } else {
            std::memcpy(out, field, fieldSize);
            out += fieldSize;
        }
        *out++ = recordEnd();
    }
    return out;
}

void CsvFormat::appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                            std::string_view text) const {
    const LinePlace place = m_places.place(firstLine);
    out += m_prefixes[place.file];
    out += std::to_string(place.line + 1);
    out += ',';
    out += std::to_string(size);
    out += ',';
    const std::size_t before = out.size();
    // Grown to the bound before data() is read, as growing may move the string, then cut back to
    // the field's end.
    out.resize(before + fieldRoom(text));
    out.resize(static_cast<std::size_t>(writeCsvField(out.data() + before, text) - out.data()));
    out += recordEnd();
}

}  // namespace lintwin
