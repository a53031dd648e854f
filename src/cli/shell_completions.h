#pragma once

#include "cli/command_option.h"

#include <span>
#include <string>

namespace lintwin {

// Scripts that let bash, zsh and fish complete the names of `options`, the values some of
// them take (directories, a fixed set of words), and FILE, for lintwin-zaru-cli.
std::string bashCompletion(std::span<const CommandOption> options);
std::string zshCompletion(std::span<const CommandOption> options);
std::string fishCompletion(std::span<const CommandOption> options);

}  // namespace lintwin
