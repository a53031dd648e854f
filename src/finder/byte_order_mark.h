#pragma once

#include <cstddef>
#include <string_view>

namespace lintwin {

// What the first bytes of a text say about how it is to be read.
enum class ByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian, Utf32 };

// The longest mark: a text shorter than this is told only once it has ended.
inline constexpr std::size_t kLongestByteOrderMark = 4;

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
inline constexpr std::size_t kUtf8ByteOrderMarkSize = kUtf8ByteOrderMark.size();
inline constexpr std::size_t kUtf16ByteOrderMarkSize = 2;

// The mark `head` starts with, from kLongestByteOrderMark bytes or a whole shorter text.
// FF FE 00 00 is also UTF-16 with a NUL first; a file that starts so is UTF-32.
inline ByteOrderMark byteOrderMarkOf(std::string_view head) {
    using namespace std::string_view_literals;
    if (head.starts_with("\xFF\xFE\0\0"sv) || head.starts_with("\0\0\xFE\xFF"sv)) {
        return ByteOrderMark::Utf32;
    }
    if (head.starts_with(kUtf8ByteOrderMark)) {
        return ByteOrderMark::Utf8;
    }
    if (head.starts_with("\xFF\xFE"sv)) {
        return ByteOrderMark::Utf16LittleEndian;
    }
    if (head.starts_with("\xFE\xFF"sv)) {
        return ByteOrderMark::Utf16BigEndian;
    }
    return ByteOrderMark::None;
}

}  // namespace lintwin
