#pragma once

#include "cli/command_option.h"

#include <span>
#include <string>
#include <string_view>

namespace lintwin {

// What --help prints: the usage, what the tool does, each option of `options` with its help
// wrapped to fit 80 columns, and the exit statuses.
std::string helpText(std::span<const CommandOption> options);

// The first line of the program's answer to --version.
std::string versionLine();

}  // namespace lintwin
