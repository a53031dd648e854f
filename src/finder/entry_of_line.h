#pragma once

#include "finder/scan_results.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lintwin {

// The first result entry that stands for source line `line` (0-based); nothing for a line
// that is not repeated. A pass over the entries, with no table kept beside them: ten million
// entries are read in a few milliseconds, while a table from line to entry would cost as much
// memory again as the results themselves.
std::optional<std::size_t> entryOfLine(const ScanResults& results, std::uint64_t line);

}  // namespace lintwin
