#pragma once

#include "cli/command_option.h"

#include <span>

namespace lintwin {

// Every option of lintwin-zaru-cli, in the order the help lists them. This is the one place an
// option is declared: the arguments are read, and the help, the man page and the shell
// completions are written, from it. A new option is a row here and a branch in the loop of
// command_line.cpp that takes it by name (given->is("--name")).
std::span<const CommandOption> commandLineOptions();

}  // namespace lintwin
