#pragma once

#include <string>
#include <string_view>

namespace lintwin {

// Where a copy without repeats of the file at `path` is proposed to go: in its folder, its
// name with " (no repeats)" before the extension ("notes.txt" gives "notes (no repeats).txt").
std::string copyWithoutRepeatsPath(std::string_view path);

// Where Save Entries As proposes the entries go: "notes.txt" gives "notes (entries).txt".
std::string entriesPath(std::string_view path);

}  // namespace lintwin
