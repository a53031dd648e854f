/*
 * Lays out a column of buttons in a single pass, adding each one's growth to the offset of those
 * below.
 */
#include "ui/button_column.h"

#include <algorithm>

namespace lintwin {

std::vector<QRect> placeButtonColumn(const std::vector<QRect>& designed, QSize needed,
                                     int leftmost) {
    std::vector<QRect> placed;
    placed.reserve(designed.size());
    int pushedDown = 0;
    for (const QRect& design : designed) {
        const QSize size = design.size().expandedTo(needed);
        // QRect's centre rounds down, hence the + 1: 80 wide at 10, growing to 100, gives 49 + 1 -
        // 50 = 0.
        const int left = std::max(leftmost, design.center().x() + 1 - (size.width() + 1) / 2);
        placed.emplace_back(design.width() >= size.width() ? design.left() : left,
                            design.top() + pushedDown, size.width(), size.height());
        pushedDown += size.height() - design.height();
    }
    return placed;
}

}  // namespace lintwin
