#pragma once

#include "finder/system_memory.h"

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

// Sets the heap up for work whose memory is counted: blocks of a quarter megabyte and more
// go back to the system when freed, rather than staying with the thread that freed them, and
// under an address-space limit the threads share a couple of heaps, each of which would
// otherwise reserve tens of megabytes of it. Called once, before any thread starts.
void configureHeapForCountedWork();

// A probe that answers with at most what is left of `budget`: the budget less what the
// process has come to hold since the probe was made, and never more than `available` says.
MemoryProbe budgetedMemory(std::uint64_t budget, MemoryProbe available);

}  // namespace lintwin
