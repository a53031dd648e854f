#pragma once

#include "system_memory.h"

#include <cstdint>
#include <optional>

namespace lintwin {

// The room left under the soft limit on address space, as `ulimit -v` sets it: allocations
// fail there long before memory runs short. Nothing when there is no limit.
std::optional<std::uint64_t> addressSpaceRoom();

// What this process can take: the system's answer, no more than the room under its
// address-space limit.
std::optional<std::uint64_t> processMemoryAvailable();

// The memory this process holds now: its resident pages, its own and those it maps.
std::optional<std::uint64_t> residentBytes();

// A probe that answers with at most what is left of `budget`: the budget less what the
// process has come to hold since the probe was made, and never more than `available` says.
MemoryProbe budgetedMemory(std::uint64_t budget, MemoryProbe available);

}  // namespace lintwin
