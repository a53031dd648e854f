/*
 * Turns what a person typed into a 0-based line index, or into a sentence that says why no line
 * matches and which lines exist.
 */
#include "commands/navigation_texts.h"

#include <charconv>
#include <cstdint>

namespace lintwin::navigation_text {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string range(std::size_t lineCount) {
    return lineCount == 1 ? std::string("The source has line 1 only.")
                          : "The source has lines 1 to " + std::to_string(lineCount) + ".";
}

}  // namespace

std::variant<std::size_t, std::string> lineAskedFor(std::string_view typed, std::size_t lineCount) {
    if (lineCount == 0) {
        return std::string(kNoLines);
    }
    const std::string_view digits = trimmed(typed);
    std::uint64_t number = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Parsing stops at the first character that is no digit, so "12a" fails the end test, and "-3"
    // or "+3" is no unsigned number.
    if (digits.empty() || fault == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        return "Type a line number. " + range(lineCount);
    }
    // Zero is refused here, before the subtraction below could wrap. Of 5 lines, "5" gives 4 and
    // "6" is refused.
    if (fault == std::errc::result_out_of_range || number == 0 || number > lineCount) {
        return "There is no line " + std::string(digits) + ". " + range(lineCount);
    }
    return static_cast<std::size_t>(number - 1);
}

}  // namespace lintwin::navigation_text
