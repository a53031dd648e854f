/*
 * Recomputes the window's layout as plain arithmetic in twips, touching no widget. The rules run
 * on one working copy, and later rules read what earlier ones stored there, so their order
 * matters: outer frames come before the meter and lists inside them.
 */
#include "ui/main_window_layout.h"

namespace lintwin {

namespace {

// Right and bottom margins: the bottom one leaves room for the status line.
constexpr float kRightMargin = 300;
constexpr float kBottomMargin = 900;
constexpr float kMeterBottomMargin = 100;
constexpr float kFrameGap = 150;
constexpr float kListWidthInset = 450;
constexpr float kListHeightInset = 500;

// Zero is accepted; only a negative value keeps the old size.
void assignSize(float& size, float value) {
    if (value >= 0) {
        size = value;
    }
}

}  // namespace

MainWindowLayout followWindowSize(const MainWindowLayout& current, float windowWidth,
                                  float windowHeight) {
    using L = MainWindowLayout;
    MainWindowLayout next = current;
    assignSize(next.sourceWidth, windowWidth - L::kFramesLeft - kRightMargin);
    assignSize(next.duplicatesWidth, windowWidth - L::kFramesLeft - kRightMargin);
    assignSize(next.actionHeight, windowHeight - L::kActionTop - kBottomMargin);
    // Reads the action height just settled, which may be the old one kept. At window height 6675
    // that is 5655, giving a meter of 1835.
    assignSize(next.meterHeight, next.actionHeight - L::kMeterTop - kMeterBottomMargin);
    assignSize(next.sourceHeight, (windowHeight - L::kSourceTop) * 0.5F);
    // Set without the guard, since it follows from whichever source height stands: at height 6675,
    // 120 + 3277.5 + 150 = 3547.5. The next rule needs it.
    next.duplicatesTop = L::kSourceTop + next.sourceHeight + kFrameGap;
    assignSize(next.duplicatesHeight, windowHeight - next.duplicatesTop - kBottomMargin);
    assignSize(next.resultListHeight, next.duplicatesHeight - kListHeightInset);
    assignSize(next.sourceListHeight, next.sourceHeight - kListHeightInset);
    assignSize(next.resultListWidth, next.duplicatesWidth - kListWidthInset);
    assignSize(next.sourceListWidth, next.sourceWidth - kListWidthInset);
    return next;
}

}  // namespace lintwin
