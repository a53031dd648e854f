/*
 * Converts twips to whole pixels, with a separate factor for each axis taken from the screen's
 * logical dots per inch.
 */
#include "ui/twip_scale.h"

#include <QScreen>

#include <cmath>

namespace lintwin {

namespace {

constexpr float kTwipsPerInch = 1440.0F;
constexpr float kFallbackDotsPerInch = 96.0F;

// A density of zero or less counts as 96, so the result can always be divided by: 1440 / 96 gives
// 15 twips a pixel, 1440 / 144 gives 10.
float twipsPerPixel(qreal dotsPerInch) {
    return kTwipsPerInch /
           (dotsPerInch > 0 ? static_cast<float>(dotsPerInch) : kFallbackDotsPerInch);
}

}  // namespace

TwipScale TwipScale::forScreen(const QScreen* screen) {
    if (screen == nullptr) {
        return {twipsPerPixel(0), twipsPerPixel(0)};
    }
    return {twipsPerPixel(screen->logicalDotsPerInchX()),
            twipsPerPixel(screen->logicalDotsPerInchY())};
}

int TwipScale::pixelsX(float twips) const {
    return static_cast<int>(std::lround(twips / m_perPixelX));
}

int TwipScale::pixelsY(float twips) const {
    return static_cast<int>(std::lround(twips / m_perPixelY));
}

QSize TwipScale::pixels(float widthTwips, float heightTwips) const {
    return {pixelsX(widthTwips), pixelsY(heightTwips)};
}

QRect TwipScale::pixels(float left, float top, float width, float height) const {
    // Edges are rounded, not sizes, so that neighbours designed to touch still touch.
    const int x = pixelsX(left);
    const int y = pixelsY(top);
    // At 15 twips a pixel, left 20 and width 20 give edges 1 and 3, so 2 pixels, though 20 twips
    // alone round to 1. A neighbour starting at 40 begins at 3, without a gap.
    return {x, y, pixelsX(left + width) - x, pixelsY(top + height) - y};
}

}  // namespace lintwin
