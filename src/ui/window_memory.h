#pragma once

#include <cstdint>
#include <optional>

namespace lintwin {

// What the views themselves need beside the engine's tables. They keep nothing per row:
// this is the buffers the window paints into, the rows in view and room for the toolkit.
inline constexpr std::uint64_t kViewsMemory = std::uint64_t{64} << 20;

// The memory the window's commands may plan with: what the system has available, no more
// than the room left under the process's address-space limit, less what the views need.
// Nothing when neither can be told.
std::optional<std::uint64_t> windowMemoryAvailable();

// The same from its parts: `system` as the system reports it, `addressRoom` the room under
// the address-space limit (nothing when there is no limit).
std::optional<std::uint64_t> memoryForCommands(std::optional<std::uint64_t> system,
                                               std::optional<std::uint64_t> addressRoom);

}  // namespace lintwin
