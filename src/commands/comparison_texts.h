#pragma once

#include "finder/comparison.h"

#include <string>
#include <string_view>
#include <variant>

// The texts of the choices of how lines are compared, and the reading of what a person typed
// for them in the window.
namespace lintwin::comparison_text {

inline constexpr std::string_view kMenuEntry = "Compare...";
inline constexpr std::string_view kDialogTitle = "Compare Lines";
inline constexpr std::string_view kIgnoreCase = "Ignore &case";
inline constexpr std::string_view kIgnoreSpace = "Ignore &blanks at the start and end";
inline constexpr std::string_view kSkipFields = "Skip &fields:";
inline constexpr std::string_view kSkipChars = "Skip c&haracters:";
inline constexpr std::string_view kCheckChars = "Compare at &most:";
inline constexpr std::string_view kAllCharacters = "all characters";
inline constexpr std::string_view kKeyFields = "&Key fields:";
inline constexpr std::string_view kKeyFieldsHint = "2 or 2-4 or 1,3 or 2-last";
inline constexpr std::string_view kSeparator = "Field &separator:";
inline constexpr std::string_view kTab = "Tab";
inline constexpr std::string_view kChoicesKept = "The choices stay until the window is closed.";

// What a person typed for the key fields and their separator; empty text means none, and a
// tab, in that order.
struct KeyFieldEntries {
    std::string list;
    std::string separator;
};

// `comparison` with the key fields `entries` give, or why they cannot be read.
std::variant<Comparison, std::string> withKeyFields(Comparison comparison,
                                                    const KeyFieldEntries& entries);

// The key fields as they are typed, "2-4,last"; empty when there are none.
std::string keyFieldList(const Comparison& comparison);

// The separator as it is typed, empty for a tab.
std::string separatorEntry(const Comparison& comparison);

// "Comparing: ignore case, skip 1 field" for a comparison that is not byte for byte; empty
// for one that is.
std::string comparingLine(const Comparison& comparison);

}  // namespace lintwin::comparison_text
