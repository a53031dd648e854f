#pragma once

#include <optional>
#include <string>

namespace lintwin {

// What the main window's commands need from the window system.
class WindowPlatform {
public:
    virtual ~WindowPlatform() = default;

    // The open-file dialog titled "Select Text File"; nothing when cancelled or failed.
    virtual std::optional<std::string> chooseTextFile() = 0;

    // Asks the event loop to call MainWindowState::runSlice() once pending events have run.
    virtual void requestSlice() = 0;

    // Ends the program at once.
    virtual void endProgram() = 0;
};

}  // namespace lintwin
