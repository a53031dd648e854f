#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// Passes bytes on to a file being written; false once a write has failed.
using ByteWriter = std::function<bool(std::string_view bytes)>;

// What the main window's commands need from the window system.
class WindowPlatform {
public:
    virtual ~WindowPlatform() = default;

    // The open-file dialog titled "Select Text File"; nothing when cancelled or failed.
    virtual std::optional<std::string> chooseTextFile() = 0;

    // The save-file dialog, starting at `proposedPath`; nothing when cancelled or failed.
    virtual std::optional<std::string> chooseSaveFile(const std::string& proposedPath) = 0;
    // Whether to replace the file at `path`; `isOpenFile` when it is the file shown.
    virtual bool confirmReplace(const std::string& path, bool isOpenFile) = 0;
    // Whether the two paths name one file.
    virtual bool sameFile(const std::string& first, const std::string& second) = 0;
    // Writes the file at `path` with what `fill` writes, replacing any file there only once
    // all is written; `fill` returns false when it could not. The system's reason on failure.
    virtual std::optional<std::string> writeFileWhole(
        const std::string& path, const std::function<bool(const ByteWriter&)>& fill) = 0;

    // Asks the event loop to call MainWindowState::runSlice() once pending events have run.
    virtual void requestSlice() = 0;

    // Ends the program at once.
    virtual void endProgram() = 0;
};

}  // namespace lintwin
