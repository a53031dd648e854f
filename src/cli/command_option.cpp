/*
 * Matches an option name as written, dashes included, against the short or long name of one row.
 */
#include "cli/command_option.h"

namespace lintwin {

bool CommandOption::is(std::string_view name) const {
    if (name.size() == 2 && name[0] == '-' && name[1] != '-') {
        // A row without a short name holds '\0', which must not match even a NUL after the dash.
        return shortName != '\0' && name[1] == shortName;
    }
    return name.starts_with("--") && !longName.empty() && name.substr(2) == longName;
}

}  // namespace lintwin
