#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace lintwin::bench {

// A whole command-line argument as a number; false when it is not one, or not all of it is.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc{} && stop == end;
}

}  // namespace lintwin::bench
