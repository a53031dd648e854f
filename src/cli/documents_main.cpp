// Writes the man page and the shell completions of lintwin-zaru-cli from its table of
// options, at build time, so that they name what the program reads.
// Usage: lintwin-zaru-cli-documents man TEMPLATE OUT | bash OUT | zsh OUT | fish OUT

#include "cli/command_line_options.h"
#include "cli/man_page.h"
#include "cli/shell_completions.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Gives nothing when the file cannot be opened or read. An empty file counts as unreadable too,
// because inserting a stream buffer that yields no characters sets the fail bit of `text`.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in && text ? std::optional(text.str()) : std::nullopt;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, because buffered bytes may reach the file only now and a full disk
    // would otherwise go unnoticed.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and the range stays empty instead of running
    // backwards.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto options = lintwin::commandLineOptions();
    std::optional<std::string> text;
    std::string out;
    if (arguments.size() == 3 && arguments[0] == "man") {
        const std::optional<std::string> pageTemplate = readFile(arguments[1]);
        if (!pageTemplate) {
            std::cerr << "lintwin-zaru-cli-documents: cannot read " << arguments[1] << "\n";
            return 1;
        }
        text = lintwin::manPage(*pageTemplate, options);
        out = arguments[2];
    } else if (arguments.size() == 2 && arguments[0] == "bash") {
        text = lintwin::bashCompletion(options);
    } else if (arguments.size() == 2 && arguments[0] == "zsh") {
        text = lintwin::zshCompletion(options);
    } else if (arguments.size() == 2 && arguments[0] == "fish") {
        text = lintwin::fishCompletion(options);
    }
    // An unknown document name or a wrong number of arguments leaves `text` empty. That exits with
    // 2, while a file that cannot be read or written exits with 1.
    if (!text) {
        std::cerr << "Usage: lintwin-zaru-cli-documents man TEMPLATE OUT | bash OUT | zsh OUT | "
                     "fish OUT\n";
        return 2;
    }
    // The man branch has already taken OUT from the third argument; for the shells it is the
    // second.
    if (out.empty()) {
        out = arguments[1];
    }
    if (!writeFile(out, *text)) {
        std::cerr << "lintwin-zaru-cli-documents: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
