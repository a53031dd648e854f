#include "window_memory.h"

#include "system_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace lintwin {

namespace {

// The room left under the soft limit on address space, as `ulimit -v` sets it. Allocations
// fail there long before memory runs short, and a failure inside the toolkit ends the
// program, so the window plans with this room too.
std::optional<std::uint64_t> addressSpaceRoom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    std::ifstream status("/proc/self/status");
    for (std::string field; status >> field;) {
        if (field == "VmSize:") {
            std::uint64_t kilobytes = 0;
            if (!(status >> kilobytes)) {
                break;
            }
            const std::uint64_t used = kilobytes * 1024;
            return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> memoryForCommands(std::optional<std::uint64_t> system,
                                               std::optional<std::uint64_t> addressRoom) {
    std::optional<std::uint64_t> room = system;
    if (addressRoom) {
        room = room ? std::min(*room, *addressRoom) : *addressRoom;
    }
    if (!room) {
        return std::nullopt;
    }
    return *room > kViewsMemory ? *room - kViewsMemory : 0;
}

std::optional<std::uint64_t> windowMemoryAvailable() {
    return memoryForCommands(systemMemoryAvailable(), addressSpaceRoom());
}

}  // namespace lintwin
