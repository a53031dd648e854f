#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lintwin {

// The buttons a command enables and disables; Quit-or-Stop stays enabled throughout.
enum class Button { Open, Scan };

// The main window's display elements as the commands drive them. The two visible lists
// read the loaded text and the scan's results themselves; these calls only say that they
// changed.
class WindowDisplay {
public:
    virtual ~WindowDisplay() = default;

    virtual void setButtonEnabled(Button button, bool enabled) = 0;
    virtual void setQuitCaption(std::string_view caption) = 0;
    virtual void setBusyPointer(bool busy) = 0;
    virtual void setStatusText(std::string_view text) = 0;

    // The progress meter; the maximum is always at least the minimum plus one.
    virtual void setMeterRange(std::uint64_t minimum, std::uint64_t maximum) = 0;
    virtual void setMeterValue(std::uint64_t value) = 0;

    // The source list: emptied, or grown to `lineCount` lines.
    virtual void sourceLinesReset() = 0;
    virtual void sourceLinesAdded(std::size_t lineCount) = 0;
    // The results list: emptied, or grown to `entryCount` entries.
    virtual void resultsReset() = 0;
    virtual void resultsAdded(std::size_t entryCount) = 0;
};

}  // namespace lintwin
