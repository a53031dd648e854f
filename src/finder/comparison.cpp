/*
 * Turns the text of a field list into ranges, or into a message about the first item that cannot
 * be read. parseFieldList() cuts the list at its commas and each item at its first dash, and
 * boundOf() reads either side. No state outlives a call.
 */
#include "finder/comparison.h"

#include <charconv>

namespace lintwin {

namespace {

constexpr std::string_view kLast = "last";

// A field number of LIST, or "last"; nothing for anything else.
std::optional<FieldBound> boundOf(std::string_view text) {
    if (text == kLast) {
        return FieldBound{1, true};
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be digits: "3x" stops early, "2-3-4" leaves "3-4" as its second bound,
    // and both fail.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0) {
        return std::nullopt;
    }
    return FieldBound{number, false};
}

}  // namespace

std::variant<std::vector<FieldRange>, std::string> parseFieldList(std::string_view list) {
    if (list.empty()) {
        return std::string("the field list is empty");
    }
    std::vector<FieldRange> fields;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::size_t dash = item.find('-');
        std::optional<FieldBound> first;
        std::optional<FieldBound> last;
        if (dash == std::string_view::npos) {
            first = last = boundOf(item);
        } else if (item.size() > 1) {
            // An open side gets a default: "3-" runs to the last field, "-2" from field 1. A lone
            // "-" leaves both bounds unset and is refused.
            const std::string_view from = item.substr(0, dash);
            const std::string_view to = item.substr(dash + 1);
            first = from.empty() ? FieldBound{1, false} : boundOf(from);
            last = to.empty() ? FieldBound{1, true} : boundOf(to);
        }
        if (!first || !last) {
            return "invalid field list item '" + std::string(item) + "'";
        }
        // Only bounds of one kind can be told to be out of order before a line is seen.
        if (first->fromEnd == last->fromEnd &&
            (first->fromEnd ? first->number < last->number : first->number > last->number)) {
            return "field range '" + std::string(item) + "' is in decreasing order";
        }
        if (first->fromEnd && !last->fromEnd) {
            return "field range '" + std::string(item) + "' is in decreasing order";
        }
        fields.push_back(FieldRange{*first, *last});
        if (comma == std::string_view::npos) {
            return fields;
        }
        // After a trailing comma the list is empty, so the next round refuses an empty item.
        list.remove_prefix(comma + 1);
    }
}

}  // namespace lintwin
