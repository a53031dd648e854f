/*
 * Builds the short texts about the shown file, its groups and the memory to order them. Counts
 * pass through groupedNumber, so their thousands are parted by commas, while memory sizes are
 * written by status::memorySize. No state is kept between calls.
 */
#include "commands/detail_texts.h"

#include "commands/status_texts.h"

namespace lintwin::detail_text {

namespace {

constexpr std::string_view kSeparator = " \u00B7 ";

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    std::string text = groupedNumber(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

}  // namespace

std::string groupedNumber(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t at = 0; at < digits.size(); ++at) {
        // A comma goes where the digits left, this one included, are a multiple of three: in
        // "20000" that is index 2, with three left. Index 0 is passed over, so "200" gets no
        // leading comma.
        if (at > 0 && (digits.size() - at) % 3 == 0) {
            text += ',';
        }
        text += digits[at];
    }
    return text;
}

// The result is a view into `path` and lasts no longer than that text. A path that ends in a slash
// gives an empty name.
std::string_view fileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string fileDetails(const FileFacts& facts) {
    std::string text(fileName(facts.path));
    text += kSeparator;
    text += counted(facts.lineCount, "line", "lines");
    // A count of zero is still told, as "0 groups"; an unset one is left out.
    if (facts.groupCount) {
        text += kSeparator;
        text += counted(*facts.groupCount, "group", "groups");
    }
    if (!facts.encoding.empty()) {
        text += kSeparator;
        text += facts.encoding;
    }
    return text;
}

std::string groupPlace(std::uint64_t size, std::uint64_t place, std::uint64_t groupCount) {
    return counted(size, "occurrence", "occurrences") + ", group " + groupedNumber(place) + " of " +
           groupedNumber(groupCount);
}

std::string groupSizeMark(std::uint64_t size) {
    return "\u00D7" + groupedNumber(size);
}

std::string noMemoryToOrder(std::uint64_t needed, std::optional<std::uint64_t> available) {
    // Rounded up, so that a need is never shown as none.
    constexpr std::uint64_t kKilobyte = 1 << 10;
    constexpr std::uint64_t kMegabyte = 1 << 20;
    const std::uint64_t unit = needed >= kMegabyte ? kMegabyte : kKilobyte;
    std::string text = "Not enough memory to order the groups: it needs about ";
    // A need of 1.5 megabytes becomes 2, and a need of 1 byte becomes 1 kilobyte. The free amount
    // below is passed on as it is.
    text += status::memorySize((needed + unit - 1) / unit * unit);
    if (available) {
        text += " and ";
        text += status::memorySize(*available);
        text += " are free";
    }
    return text;
}

}  // namespace lintwin::detail_text
