#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace lintwin {

// Whether two lines have the same bytes. Most texts the scan compares are equal and many are
// short: a call to compare a few bytes costs more than the bytes.
inline bool sameText(std::string_view left, std::string_view right) {
    constexpr std::size_t kShort = 16;
    if (left.size() != right.size()) {
        return false;
    }
    if (left.size() > kShort) {
        return std::memcmp(left.data(), right.data(), left.size()) == 0;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace lintwin
