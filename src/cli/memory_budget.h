#pragma once

#include "finder/system_memory.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace lintwin {

// A size as -S takes it: a whole number with K, M, G or T (powers of 1024), b for
// bytes, or no suffix for kibibytes. Nothing for anything else, or for zero.
std::optional<std::uint64_t> parseMemorySize(std::string_view text);

// What the tool may take when no size is given: what the system lets this process have,
// less a margin for everything else. Nothing when the system does not say.
std::optional<std::uint64_t> defaultMemoryBudget(
    const MemoryProbe& available = systemMemoryAvailable);

}  // namespace lintwin
