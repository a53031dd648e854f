/*
 * Takes the smaller of the limits that are known and sets the views' share aside, so 100 MB and 80
 * MB leave 16 MB.
 */
#include "ui/window_memory.h"

#include "finder/process_memory.h"
#include "finder/system_memory.h"

#include <algorithm>

namespace lintwin {

std::optional<std::uint64_t> memoryForCommands(std::optional<std::uint64_t> system,
                                               std::optional<std::uint64_t> addressRoom) {
    std::optional<std::uint64_t> room = system;
    if (addressRoom) {
        room = room ? std::min(*room, *addressRoom) : *addressRoom;
    }
    if (!room) {
        return std::nullopt;
    }
    // Compared first, since the unsigned subtraction would wrap round to a huge number below 64
    // MB.
    return *room > kViewsMemory ? *room - kViewsMemory : 0;
}

std::optional<std::uint64_t> windowMemoryAvailable() {
    return memoryForCommands(systemMemoryAvailable(), addressSpaceRoom());
}

}  // namespace lintwin
