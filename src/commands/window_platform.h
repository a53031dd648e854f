#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lintwin {

// A file being written whole: whatever was at its path stays until commit() has succeeded,
// and stays for good when the writing is dropped without it.
class WholeFileWriting {
public:
    virtual ~WholeFileWriting() = default;
    // False once a write has failed; error() then says why.
    virtual bool write(std::string_view bytes) = 0;
    // Puts the file in place; the system's reason when it could not.
    virtual std::optional<std::string> commit() = 0;
    virtual std::string error() const = 0;
};

struct WholeFileStart {
    std::unique_ptr<WholeFileWriting> writing;
    std::string error;  // the system's reason when writing could not begin
};

// A text on its way to the clipboard: the clipboard keeps what it holds until put().
class ClipboardText {
public:
    virtual ~ClipboardText() = default;
    // Room for the text's bytes, as many as it was begun with, to be written in place.
    virtual char* bytes() = 0;
    // Puts the bytes on the clipboard as UTF-8 text, in place of what it held.
    virtual void put() = 0;
};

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
    // Begins writing the file at `path`, through a temporary file that replaces it on commit.
    virtual WholeFileStart beginWholeFile(const std::string& path) = 0;

    // Room for a clipboard text of `size` bytes; nothing when that memory cannot be had.
    virtual std::unique_ptr<ClipboardText> beginClipboardText(std::uint64_t size) = 0;

    // Asks the event loop to call MainWindowState::runSlice() once pending events have run.
    virtual void requestSlice() = 0;

    // Ends the program at once.
    virtual void endProgram() = 0;
};

}  // namespace lintwin
