#pragma once

#include "cli/command_option.h"

#include <span>
#include <string>
#include <string_view>

namespace lintwin {

// The man page made from `pageTemplate`: the line "@OPTIONS@" becomes one item for each of
// `options`, with the help --help shows, and "@PROJECT_VERSION@" the program's version.
std::string manPage(std::string_view pageTemplate, std::span<const CommandOption> options);

// Plain text as roff shows it: dashes as minus signs, a backslash as itself, each character
// that is not ASCII by its code point, and no line read as a request.
std::string roffText(std::string_view text);

}  // namespace lintwin
