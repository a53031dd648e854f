#pragma once

#include "cli/option_spec.h"

#include <span>

namespace lintwin {

// Every option of lintwin-zaru-cli, in the order the help lists them. This is the one place an
// option is declared: the arguments are read, and the help, the man page and the shell
// completions are written, from it.
std::span<const OptionSpec> commandLineOptions();

}  // namespace lintwin
