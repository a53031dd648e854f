#pragma once

#include "cli/command_option.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lintwin {

// One option, with its value, or one FILE, as the arguments give them; or why they are wrong.
struct GivenArgument {
    const CommandOption* option = nullptr;  // null for a FILE and for a problem
    std::string_view value;  // the option's value (empty when none was given), or the FILE
    std::optional<std::string> problem;  // wrong usage, said for a person

    bool isFile() const { return option == nullptr && !problem; }
    // Whether this is the option `name` ("-f" or "--skip-fields").
    bool is(std::string_view name) const { return option != nullptr && option->is(name); }
};

// Reads arguments one option at a time, in order, so that an answer (--help) or a problem
// comes where it stands. A long option may be shortened to any prefix that names one option
// alone, and takes its value as --name=VALUE or as the next argument; short options group
// (-0S1M is -0 -S 1M), one that takes a value taking the rest of its group or else the next
// argument. "--" ends the options, and "-" is a FILE.
class OptionReader {
public:
    OptionReader(std::span<const std::string_view> arguments,
                 std::span<const CommandOption> options);

    // The next option or FILE, or nothing once the arguments are read.
    std::optional<GivenArgument> next();

private:
    GivenArgument readLong(std::string_view argument);
    GivenArgument readShort(std::string_view argument);
    // The next whole argument as a value, empty when there is none.
    std::string_view followingValue();

    std::span<const std::string_view> m_arguments;
    std::span<const CommandOption> m_options;
    std::size_t m_index = 0;
    std::size_t m_inGroup = 0;  // the place of the next short option in a group; 0 between
    bool m_optionsEnded = false;
};

}  // namespace lintwin
