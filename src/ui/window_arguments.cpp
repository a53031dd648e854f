/*
 * Turns the command line into one action: print the help, print the version, report wrong usage
 * or, failing those, keep the default action with an optional file. A single pass collects flags,
 * the first problem and the file, and only after it is their precedence settled. Toolkit options
 * are recognised from a table and stepped over, not stored.
 */
#include "ui/window_arguments.h"

#include "commands/terminal_messages.h"
#include "program_version.h"

#include <string_view>

namespace lintwin {

namespace {

constexpr std::string_view kProgram = "lintwin-zaru";
constexpr std::string_view kSynopsis = "[OPTION]... [FILE]";

constexpr std::string_view kHelp =
    "Usage: lintwin-zaru [OPTION]... [FILE]\n"
    "Finds the lines of a text file that occur more than once, in a window.\n"
    "FILE, when given, is opened at once.\n"
    "\n"
    "  -h, --help          show this help and exit\n"
    "  -V, -v, --version   show the version and exit\n"
    "\n"
    "The window also takes the options of the Qt toolkit, such as -platform NAME,\n"
    "-style NAME, -stylesheet FILE and -reverse.\n";

// The toolkit's own options, as its application object reads them: with one dash or two,
// a value either after '=' or as the next argument.
struct ToolkitOption {
    // Without leading dashes, which toolkitOptionLength() strips before it compares.
    std::string_view name;
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"dialogs", true},
    {"fontengine", true},      {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

// How many arguments from `at` on are one toolkit option and its value: 0 for none.
std::size_t toolkitOptionLength(const std::vector<std::string>& arguments, std::size_t at) {
    std::string_view word = arguments[at];
    if (!word.starts_with('-')) {
        return 0;
    }
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    const std::size_t equals = word.find('=');
    // Without '=' the position is npos, and substr() takes the whole word.
    const std::string_view name = word.substr(0, equals);
    for (const ToolkitOption& option : kToolkitOptions) {
        if (option.name == name) {
            if (equals != std::string_view::npos) {
                // "-style=x" is one argument. "-reverse=x" gives 0, since that option takes no
                // value, and so ends up reported as unknown.
                return option.takesValue ? 1 : 0;
            }
            // "-style x" counts as 2, but a final "-style" as 1, so the caller does not step past
            // the end.
            return option.takesValue && at + 1 < arguments.size() ? 2 : 1;
        }
    }
    return 0;
}

}  // namespace

// The first argument is skipped as the program's own name; with no others, the result has no file
// and the default action.
WindowArguments parseWindowArguments(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    std::string problem;
    std::optional<std::string> file;
    bool optionsEnded = false;
    // Help and version answer even a command line that is wrong otherwise.
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // A lone "-" is too short to be an option and is taken as FILE, as is any word after "--".
        const bool option = !optionsEnded && argument.size() > 1 && argument.front() == '-';
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (option && (argument == "-h" || argument == "--help")) {
            help = true;
        } else if (option && (argument == "-V" || argument == "-v" || argument == "--version")) {
            version = true;
        } else if (const std::size_t length = option ? toolkitOptionLength(arguments, at) : 0) {
            // The loop's own increment steps over the remaining one: for "-style x" at 1, the
            // length 2 moves to 2 and the loop goes on at 3.
            at += length - 1;
        } else if (option) {
            // The first problem is kept, and the scan goes on because a later help or version
            // option still overrides it.
            if (problem.empty()) {
                problem = "unknown option " + quotedName(argument);
            }
        } else if (file) {
            if (problem.empty()) {
                problem = "only one FILE can be opened";
            }
        } else {
            file = argument;
        }
    }

    WindowArguments result;
    // Help wins over version, and both win over a problem: "-V --help a b" prints the help.
    if (help) {
        result.action = WindowArguments::Action::PrintHelp;
        result.text = kHelp;
    } else if (version) {
        result.action = WindowArguments::Action::PrintVersion;
        result.text = std::string("Lintwin Zaru ") + kProgramVersion + "\n";
    } else if (!problem.empty()) {
        result.action = WindowArguments::Action::WrongUsage;
        result.text = wrongUsage(kProgram, kSynopsis, problem);
    } else {
        result.file = file;
    }
    return result;
}

}  // namespace lintwin
