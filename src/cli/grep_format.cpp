/*
 * Prints entries as name, line number and text with colons between, and a group record with the
 * group's size before the text. The constructor joins each name to its colon, so that writing a
 * line is a lookup of its place and a few copies into room counted beforehand.
 */
#include "cli/grep_format.h"

#include "finder/result_entry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lintwin {

namespace {

// A line number and the colons about it.
constexpr std::size_t kNumberRoom = 22;

char* put(char* out, std::string_view bytes) {
    // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
    if (!bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return out + bytes.size();
}

}  // namespace

GrepFormat::GrepFormat(ListedFiles files, char recordEnd)
    : ListingFormat(recordEnd), m_places(std::move(files.places)) {
    for (const std::string& name : files.names) {
        m_prefixes.push_back(name + ':');
        m_longestPrefix = std::max(m_longestPrefix, m_prefixes.back().size());
    }
}

std::size_t GrepFormat::room(const GroupPart& part) const {
    // A 64-bit number has at most 20 digits, so kNumberRoom covers it and the colon after it; the
    // 1 is the end byte.
    return static_cast<std::size_t>(part.last - part.first) *
           (m_longestPrefix + kNumberRoom + part.text.size() + 1);
}

char* GrepFormat::write(char* out, const GroupPart& part) const {
    for (const std::uint64_t* line = part.first; line != part.last; ++line) {
        const LinePlace place = m_places.place(*line);
        out = put(out, m_prefixes[place.file]);
        out = result_entry_detail::writeDecimal(out, place.line + 1);
        *out++ = ':';
        out = put(out, part.text);
        *out++ = recordEnd();
    }
    return out;
}

void GrepFormat::appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                             std::string_view text) const {
    const LinePlace place = m_places.place(firstLine);
    out += m_prefixes[place.file];
    out += std::to_string(place.line + 1);
    out += ':';
    out += std::to_string(size);
    out += ':';
    out += text;
    out += recordEnd();
}

}  // namespace lintwin
