#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace lintwin {

// What this process can still take without swapping or being ended by the kernel: the
// smaller of the memory the system has available and the room its control group's limit
// leaves (its own and those of the groups above it). Nothing when neither can be read.
std::optional<std::uint64_t> systemMemoryAvailable();

// The same, reading proc/ and sys/ under `root` instead of under the real root.
std::optional<std::uint64_t> memoryAvailableUnder(const std::filesystem::path& root);

// Asked before a large allocation; a caller may hand in a budget of its own, and tests
// fixed answers or a fake root.
using MemoryProbe = std::function<std::optional<std::uint64_t>()>;

}  // namespace lintwin
