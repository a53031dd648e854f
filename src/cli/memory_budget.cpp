/*
 * Works out a memory limit in bytes, either from a size written as text or from what the system
 * reports as available, and gives nothing where neither yields one.
 */
#include "cli/memory_budget.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace lintwin {

std::optional<std::uint64_t> parseMemorySize(std::string_view text) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars skips no blanks and takes no plus sign, and for an unsigned number no minus; a
    // number past 64 bits comes back as an error.
    if (error != std::errc() || end == text.data() || number == 0) {
        return std::nullopt;
    }
    const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    unsigned shift = 0;
    if (suffix.empty()) {
        shift = 10;
    } else if (suffix.size() != 1) {
        return std::nullopt;
    } else {
        switch (suffix.front()) {
            case 'b':
                shift = 0;
                break;
            case 'k':
            case 'K':
                shift = 10;
                break;
            case 'm':
            case 'M':
                shift = 20;
                break;
            case 'g':
            case 'G':
                shift = 30;
                break;
            case 't':
            case 'T':
                shift = 40;
                break;
            default:
                return std::nullopt;
        }
    }
    // This comes before the shift, which would silently drop high bits: with T the largest number
    // is 2^24 - 1, so 16777216T is refused.
    if (number > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
        return std::nullopt;
    }
    return number << shift;
}

std::optional<std::uint64_t> defaultMemoryBudget(const MemoryProbe& available) {
    const std::optional<std::uint64_t> free = available();
    if (!free) {
        return std::nullopt;
    }
    constexpr std::uint64_t kLeastMargin = std::uint64_t{64} << 20;
    // Below 128 MiB half is left over; from there on an eighth, but at least 64 MiB. Both rules
    // give 64 MiB at 128 MiB, and 1 GiB gives 896 MiB.
    if (*free < 2 * kLeastMargin) {
        return *free / 2;
    }
    return *free - std::max(*free / 8, kLeastMargin);
}

}  // namespace lintwin
