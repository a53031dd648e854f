#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lintwin {

// What the window's command line asks for: a file to open at once, or an answer on the
// terminal instead of a window.
struct WindowArguments {
    enum class Action { ShowWindow, PrintHelp, PrintVersion, WrongUsage };

    Action action = Action::ShowWindow;
    // The help or version text, or the message for wrong usage, as bytes for the terminal.
    std::string text;
    // The file named on the command line, as the system spells its name.
    std::optional<std::string> file;
};

// `arguments` as the program received them, its name first. Qt's own options (-platform,
// -style X, -reverse, ...) are passed over, with their values, whether or not Qt has taken
// them out yet, so that the answer is the same before and after it starts.
WindowArguments parseWindowArguments(const std::vector<std::string>& arguments);

}  // namespace lintwin
