#pragma once

#include <QRect>
#include <QSize>

class QScreen;

namespace lintwin {

// Positions and sizes are designed in twips (1/1440 inch); this turns them into the
// screen's logical pixels and back.
class TwipScale {
public:
    TwipScale(float twipsPerPixelX, float twipsPerPixelY)
        : m_perPixelX(twipsPerPixelX), m_perPixelY(twipsPerPixelY) {}

    // 1440 twips per logical inch of `screen`; 15 (96 dpi) when there is none.
    static TwipScale forScreen(const QScreen* screen);

    int pixelsX(float twips) const;
    int pixelsY(float twips) const;
    float twipsX(int pixels) const { return static_cast<float>(pixels) * m_perPixelX; }
    float twipsY(int pixels) const { return static_cast<float>(pixels) * m_perPixelY; }

    QSize pixels(float widthTwips, float heightTwips) const;
    QRect pixels(float left, float top, float width, float height) const;

private:
    float m_perPixelX;
    float m_perPixelY;
};

}  // namespace lintwin
