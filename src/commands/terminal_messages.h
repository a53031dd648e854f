#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// A file name (or any argument) as a message on a terminal shows it: as it is when it is
// plain, in single quotes when it holds blanks or shell punctuation, and as $'...' with
// \e, \n, \xff escapes when it holds anything a terminal would act on or cannot show.
// Either form can be pasted back into a shell.
std::string quotedName(std::string_view name);

// A file name as the window shows it: as it is, blanks and punctuation too, unless it holds
// something that would break the line or cannot be shown; then in the $'...' form above. A
// name quotedName() gave comes back as it is.
std::string shownName(std::string_view name);

// The answer to a wrong command line: what is wrong, the synopsis and where to learn more.
std::string wrongUsage(std::string_view program, std::string_view synopsis,
                       std::string_view problem);

}  // namespace lintwin
