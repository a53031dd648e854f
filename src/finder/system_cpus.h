#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace lintwin {

// How many CPUs this process may use at once: those its affinity mask allows, fewer when
// its control group's CPU quota (its own or one above it) grants less. At least 1.
std::size_t systemCpusUsable();

// The CPUs the tightest CPU quota grants, reading proc/ and sys/ under `root`, rounded up;
// nothing when no quota is set.
std::optional<std::size_t> cpuQuotaUnder(const std::filesystem::path& root);

}  // namespace lintwin
