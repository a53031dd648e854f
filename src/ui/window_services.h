#pragma once

#include "commands/main_window_state.h"
#include "ui/window_memory.h"

#include <functional>

namespace lintwin {

class FileAccess;
class LinkOpener;
class SaveFileChooser;
class TextFileChooser;

// What the main window uses from outside: the program passes the real ones, tests their own.
struct WindowServices {
    const FileAccess& files;
    TextFileChooser& chooser;
    SaveFileChooser& saveChooser;
    LinkOpener& links;
    std::function<void()> endProgram;  // Quit while idle
    WorkPacing pacing{};
    // What the window's commands may plan with; tests may give less.
    MemoryProbe memoryAvailable = windowMemoryAvailable;
};

}  // namespace lintwin
