#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// The texts of finding in a list and of going to a source line, and the reading of the line
// number a person typed.
namespace lintwin::navigation_text {

// Before the list's own name, for assistive technology.
inline constexpr std::string_view kFindIn = "Find in ";
inline constexpr std::string_view kFindHint = "Find (F3 next, Shift+F3 previous, Esc closes)";
inline constexpr std::string_view kSearching = "Searching...";
inline constexpr std::string_view kNotFound = "Not found";
inline constexpr std::string_view kWrapped = "From the other end";

inline constexpr std::string_view kGoToTitle = "Go to Line";
inline constexpr std::string_view kGoToCaption = "&Line number:";
inline constexpr std::string_view kNoLines = "The source has no lines yet.";

// The 0-based line a person asked for with `typed`, in a source of `lineCount` lines, or why
// there is no such line. A number past the end is refused, never taken as the last line.
std::variant<std::size_t, std::string> lineAskedFor(std::string_view typed, std::size_t lineCount);

}  // namespace lintwin::navigation_text
