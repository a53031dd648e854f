#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <vector>

namespace lintwin {

// The pixel rows, top to bottom, at which a groove `height` pixels high from `top` shows
// `lines` (ascending) of a list of `rowCount` rows: each line at the middle of its share of
// the groove. One binary search per row drawn, so the cost is bounded by the groove's height
// whatever the number of lines.
template <std::ranges::random_access_range Lines>
std::vector<int> strokePixelRows(const Lines& lines, std::uint64_t rowCount, int top, int height) {
    std::vector<int> rows;
    if (rowCount == 0 || height <= 0) {
        return rows;
    }
    const auto pixelOf = [rowCount, top, height](std::uint64_t line) {
        const double place = (static_cast<double>(line) + 0.5) / static_cast<double>(rowCount);
        return top + static_cast<int>(place * height);
    };
    auto next = std::ranges::begin(lines);
    const auto end =
        std::ranges::lower_bound(next, std::ranges::end(lines), rowCount, std::less<>{});
    while (next != end) {
        const int y = pixelOf(static_cast<std::uint64_t>(*next));
        rows.push_back(y);
        // The place only grows with the line, so the lines on this row come next.
        next = std::ranges::partition_point(
            next, end, [&](auto line) { return pixelOf(static_cast<std::uint64_t>(line)) <= y; });
    }
    return rows;
}

}  // namespace lintwin
