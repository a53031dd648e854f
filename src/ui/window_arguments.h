#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace lintwin {

// What the window's command line asks for: a file to open at once, or an answer on the
// terminal instead of a window.
struct WindowArguments {
    enum class Action { ShowWindow, PrintHelp, PrintVersion, WrongUsage };

    Action action = Action::ShowWindow;
    // The help or version text, or the message for wrong usage.
    QString text;
    // The file named on the command line, as the system spells its name.
    std::optional<std::string> file;
};

// `arguments` as the program received them, its name first, without Qt's own options.
WindowArguments parseWindowArguments(const std::vector<std::string>& arguments);

}  // namespace lintwin
