/*
 * Prints each group as a JSON object with its text, its count and an array of its lines: bare
 * numbers, or objects with a file and a line when several files are named. A group may come in
 * several parts; write() opens and closes the object by each part's position in the group and
 * keeps nothing between calls. Text that is not UTF-8 goes out in base64 under a key of its own.
 * The writers fill raw memory unchecked, so the room functions must give no less than they use.
 */
#include "cli/json_format.h"

#include "finder/result_entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace lintwin {

namespace {

// Pieces of an object, put together as text, count, lines. kText and kTextBytes take the same
// place, so the key tells a reader whether the value is base64.
constexpr std::string_view kText = "{\"text\":";
constexpr std::string_view kTextBytes = "{\"text_bytes\":";
constexpr std::string_view kCount = ",\"count\":";
constexpr std::string_view kLines = ",\"lines\":[";
constexpr std::string_view kFileKey = "{\"file\":";
constexpr std::string_view kLineKey = ",\"line\":";
// The keys, the count and the brackets about a group's text and lines.
constexpr std::size_t kGroupFrame = 64;
// A comma and a line number.
constexpr std::size_t kLineRoom = 21;

char* put(char* out, std::string_view bytes) {
    if (!bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return out + bytes.size();
}

// The bytes a JSON string cannot hold as they stand, or that are UTF-8 past ASCII.
constexpr std::array<bool, 256> kNotPlain = [] {
    std::array<bool, 256> table{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        // DEL, 0x7F, counts as plain: JSON lets it stand in a string.
        table[byte] = byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
    }
    return table;
}();

std::size_t base64Room(std::string_view bytes) {
    // Four digits for each three bytes begun, and the quotes: 4 bytes take 4 * 2 + 2 = 10.
    return 4 * ((bytes.size() + 2) / 3) + 2;
}

// A text longer than this is measured for its room rather than taken at the worst: it may be
// most of the memory the listing has.
constexpr std::size_t kMeasuredText = 4096;

// What a byte may take in a string past itself: a control six in all, a quote or backslash
// two, and a byte past ASCII two, as U+2028 and U+2029 take six for three.
constexpr std::array<unsigned char, 256> kEscapeRoom = [] {
    std::array<unsigned char, 256> table{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        table[byte] = byte < 0x20 ? 5 : byte == '"' || byte == '\\' || byte >= 0x80 ? 1 : 0;
    }
    return table;
}();

std::size_t stringRoom(std::string_view bytes) {
    if (bytes.size() <= kMeasuredText) {
        return 6 * bytes.size() + 2;
    }
    std::size_t room = bytes.size() + 2;
    for (const char byte : bytes) {
        room += kEscapeRoom[static_cast<unsigned char>(byte)];
    }
    return room;
}

// The text as a string, or in base64 when it is not UTF-8: a long one is told which.
std::size_t textRoom(std::string_view text) {
    if (text.size() <= kMeasuredText) {
        return std::max(stringRoom(text), base64Room(text));
    }
    // The same test as in writeText(), so that the room is for the form that will be written; the
    // two must change together.
    return isUtf8(text) ? stringRoom(text) : base64Room(text);
}

// `utf8` as a JSON string, quotes included.
char* writeString(char* out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    const auto* byte = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = byte + utf8.size();
    while (byte != end) {
        // A run of plain bytes is copied at once; the byte that ends it is then handled by itself.
        const auto* plain = byte;
        while (plain != end && !kNotPlain[*plain]) {
            ++plain;
        }
        out =
            put(out, {reinterpret_cast<const char*>(byte), static_cast<std::size_t>(plain - byte)});
        byte = plain;
        if (byte == end) {
            break;
        }
        const unsigned char c = *byte++;
        // Bytes past ASCII are passed on without a check, so the caller must give valid UTF-8.
        if (c >= 0x80) {
            // U+2028 and U+2029 end lines in some readers of JSON as script.
            if (c == 0xE2 && end - byte >= 2 && byte[0] == 0x80 && (byte[1] & 0xFE) == 0xA8) {
                // The two are E2 80 A8 and E2 80 A9, which differ in the last bit that the mask
                // 0xFE drops. `c` is consumed already, so two more bytes finish the sequence.
                out = put(out, byte[1] == 0xA8 ? "\\u2028" : "\\u2029");
                byte += 2;
            } else {
                *out++ = static_cast<char>(c);
            }
            continue;
        }
        *out++ = '\\';
        switch (c) {
            case '"':
            case '\\':
                *out++ = static_cast<char>(c);
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                out = put(out, "u00");
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
        }
    }
    *out++ = '"';
    return out;
}

// `bytes` in base64 with padding, quotes included.
char* writeBase64(char* out, std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    *out++ = '"';
    const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= 3; left -= 3, byte += 3) {
        // Three bytes make 24 bits, cut into four digits of 6 bits, highest first: "Man" is 4D 61
        // 6E and gives TWFu.
        const unsigned value = (byte[0] << 16) | (byte[1] << 8) | byte[2];
        *out++ = kDigits[value >> 18];
        *out++ = kDigits[(value >> 12) & 63];
        *out++ = kDigits[(value >> 6) & 63];
        *out++ = kDigits[value & 63];
    }
    if (left > 0) {
        // Missing bytes count as zero bits, and '=' fills the four places: "M" gives TQ== and "Ma"
        // gives TWE=.
        const unsigned value = (byte[0] << 16) | (left == 2 ? byte[1] << 8 : 0);
        *out++ = kDigits[value >> 18];
        *out++ = kDigits[(value >> 12) & 63];
        *out++ = left == 2 ? kDigits[(value >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out++ = '"';
    return out;
}

// A file's name as a JSON string can hold it: a name that is not UTF-8 has no exact one, and
// its stray bytes become U+FFFD.
std::string replacingStrayBytes(std::string_view name) {
    std::string valid;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = 1;
        // Grows from one byte to four until the bytes are valid by themselves; the shortest that
        // are make one character.
        while (length <= 4 && at + length <= name.size() && !isUtf8(name.substr(at, length))) {
            ++length;
        }
        // No length worked, so one byte is replaced and the search goes on at the next. A sequence
        // cut short thus gives a mark for each of its bytes: E2 80 at the end of a name becomes
        // two.
        if (length > 4 || at + length > name.size()) {
            valid += "\xEF\xBF\xBD";
            ++at;
        } else {
            valid += name.substr(at, length);
            at += length;
        }
    }
    return valid;
}

char* writeText(char* out, std::string_view text) {
    if (isUtf8(text)) {
        return writeString(put(out, kText), text);
    }
    return writeBase64(put(out, kTextBytes), text);
}

}  // namespace

// Walks one sequence at a time, testing `left` before it reads past the first byte. The bounds on
// the second byte refuse overlong forms after E0 and F0, surrogates after ED, and values past
// U+10FFFF after F4. An empty text is valid.
bool isUtf8(std::string_view bytes) {
    const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = byte + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (byte != end) {
        const unsigned char c = *byte;
        if (c < 0x80) {
            ++byte;
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(end - byte);
        // Starts at C2, as C0 and C1 could only spell ASCII in two bytes.
        if (c >= 0xC2 && c <= 0xDF && left >= 2 && continuation(byte[1])) {
            byte += 2;
        } else if (c >= 0xE0 && c <= 0xEF && left >= 3 && continuation(byte[1]) &&
                   continuation(byte[2]) && (c != 0xE0 || byte[1] >= 0xA0) &&
                   (c != 0xED || byte[1] < 0xA0)) {
            byte += 3;
        } else if (c >= 0xF0 && c <= 0xF4 && left >= 4 && continuation(byte[1]) &&
                   continuation(byte[2]) && continuation(byte[3]) &&
                   (c != 0xF0 || byte[1] >= 0x90) && (c != 0xF4 || byte[1] < 0x90)) {
            byte += 4;
        } else {
            return false;
        }
    }
    return true;
}

JsonFormat::JsonFormat(ListedFiles files, char recordEnd)
    : ListingFormat(recordEnd), m_places(std::move(files.places)), m_named(files.names.size() > 1) {
    // Just `places` was moved out of `files`, so the names are still whole.
    for (const std::string& name : files.names) {
        const std::string valid = replacingStrayBytes(name);
        // Made at full room, written in place and cut to length. It holds what comes before the
        // number, as {"file":"a.txt","line": does, and writeLine() adds the number and the brace.
        std::string key(kFileKey.size() + stringRoom(valid) + kLineKey.size(), '\0');
        char* const end = put(writeString(put(key.data(), kFileKey), valid), kLineKey);
        key.resize(static_cast<std::size_t>(end - key.data()));
        m_longestKey = std::max(m_longestKey, key.size());
        m_fileKeys.push_back(std::move(key));
    }
}

std::size_t JsonFormat::room(const GroupPart& part) const {
    // The text is written by the part that opens the group, so a later part needs no room for it,
    // however long it is.
    const std::size_t opening = part.position.index == 0 ? kGroupFrame + textRoom(part.text) : 0;
    // The 3 is for the two closing brackets and the record end, the 1 for the brace after a named
    // line.
    return opening + 3 +
           static_cast<std::size_t>(part.last - part.first) * (kLineRoom + m_longestKey + 1);
}

char* JsonFormat::writeLine(char* out, std::uint64_t line) const {
    if (!m_named) {
        return result_entry_detail::writeDecimal(out, line + 1);
    }
    const LinePlace place = m_places.place(line);
    out = put(out, m_fileKeys[place.file]);
    out = result_entry_detail::writeDecimal(out, place.line + 1);
    *out++ = '}';
    return out;
}

char* JsonFormat::write(char* out, const GroupPart& part) const {
    // Counts within the group, not the part. A group of 3 cut into 2 and 1 opens at index 0, puts
    // a comma before index 1, and in the next part a comma before index 2, where 2 + 1 == 3 closes
    // it.
    std::uint64_t index = part.position.index;
    for (const std::uint64_t* line = part.first; line != part.last; ++line, ++index) {
        if (index == 0) {
            out = writeText(out, part.text);
            out = put(out, kCount);
            out = result_entry_detail::writeDecimal(out, part.position.size);
            out = put(out, kLines);
        } else {
            *out++ = ',';
        }
        out = writeLine(out, *line);
        if (index + 1 == part.position.size) {
            *out++ = ']';
            *out++ = '}';
            *out++ = recordEnd();
        }
    }
    return out;
}

void JsonFormat::appendGroup(std::string& out, std::uint64_t size, std::uint64_t firstLine,
                             std::string_view text) const {
    const std::size_t before = out.size();
    // Grows the string to the most the record may take, to be cut back at the end. The pointer is
    // taken after this, as resizing may move the bytes.
    out.resize(before + kGroupFrame + textRoom(text) + kLineRoom + m_longestKey + 4);
    char* end = put(writeText(out.data() + before, text), kCount);
    end = put(result_entry_detail::writeDecimal(end, size), kLines);
    // The array holds the first line alone, though the count is the whole group's.
    end = writeLine(end, firstLine);
    *end++ = ']';
    *end++ = '}';
    *end++ = recordEnd();
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace lintwin
