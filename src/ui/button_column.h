#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace lintwin {

// Buttons designed one below another at `designed`, top to bottom: they keep those places
// while `needed` fits in them. Otherwise each grows to `needed`, across about its designed
// centre (never left of `leftmost`) and downwards, and the ones below move down by as much,
// keeping the designed gaps.
std::vector<QRect> placeButtonColumn(const std::vector<QRect>& designed, QSize needed,
                                     int leftmost = 0);

}  // namespace lintwin
