#pragma once

namespace lintwin {

// Where the main window's parts sit, in twips, inside the window or their frame. Left edges
// and the tops of the Action and Source frames never change; the resize rules set the rest.
struct MainWindowLayout {
    static constexpr float kActionLeft = 120;  // the action frame
    static constexpr float kActionTop = 120;
    static constexpr float kActionWidth = 1335;
    static constexpr float kMeterLeft = 240;  // the meter, inside the action frame
    static constexpr float kMeterTop = 3720;
    static constexpr float kMeterWidth = 855;
    static constexpr float kFramesLeft = 1680;  // the source and duplicates frames
    static constexpr float kSourceTop = 120;
    static constexpr float kListLeft = 240;  // the two lists, inside their frames
    static constexpr float kListTop = 360;

    float actionHeight = 5655;
    float meterHeight = 1815;
    float sourceWidth = 4815;  // the source frame
    float sourceHeight = 3255;
    float duplicatesTop = 3480;  // the duplicates frame
    float duplicatesWidth = 4815;
    float duplicatesHeight = 2295;
    float sourceListWidth = 4335;  // the source list
    float sourceListHeight = 2595;
    float resultListWidth = 4335;  // the results list
    float resultListHeight = 1620;

    bool operator==(const MainWindowLayout&) const = default;
};

// The layout for a window of the given outer size (frame and caption included), worked out
// from `current` in the fixed order of the resize rules. A size that would come out negative
// is left as it was, and the rules after it go on.
MainWindowLayout followWindowSize(const MainWindowLayout& current, float windowWidth,
                                  float windowHeight);

}  // namespace lintwin
