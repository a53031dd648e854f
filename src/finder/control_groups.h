#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace lintwin {

// A control group this process belongs to, as seen under a root folder.
struct ControlGroup {
    std::filesystem::path folder;     // the process's own group
    std::filesystem::path mountRoot;  // the highest group that can be seen
    bool unified = true;              // the unified hierarchy, or a controller's own

    // The group's folder, then those above it up to the highest that can be seen.
    std::vector<std::filesystem::path> foldersUp() const;
};

// The process's groups in the unified hierarchy and in the hierarchy of `controller`
// ("memory", "cpu"), read from proc/ under `root`.
std::vector<ControlGroup> controlGroupsUnder(const std::filesystem::path& root,
                                             std::string_view controller);

// The first number in `file`; nothing when it is missing or starts otherwise ("max").
std::optional<std::uint64_t> readNumber(const std::filesystem::path& file);

}  // namespace lintwin
