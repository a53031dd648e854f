#include "finder/system_memory.h"

#include "finder/control_groups.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

namespace {

namespace fs = std::filesystem;

// The file names differ between the two kinds of control group; the meaning is the same.
struct GroupFiles {
    std::string_view limit;
    std::string_view usage;
    // Page cache the kernel takes back before it would end a program; counted in the usage.
    std::string_view reclaimableKey;
};
constexpr GroupFiles kUnifiedFiles{"memory.max", "memory.current", "inactive_file"};
constexpr GroupFiles kMemoryControllerFiles{"memory.limit_in_bytes", "memory.usage_in_bytes",
                                            "total_inactive_file"};

std::optional<std::uint64_t> readStat(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t value = 0;
        if (fields >> name >> value && name == key) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> meminfoAvailable(const fs::path& root) {
    const std::optional<std::uint64_t> kibibytes = readStat(root / "proc/meminfo", "MemAvailable:");
    if (!kibibytes) {
        return std::nullopt;
    }
    return *kibibytes * 1024;
}

// The room under the tightest limit from the group up to the top it can see.
std::optional<std::uint64_t> groupRoom(const ControlGroup& group) {
    const GroupFiles& files = group.unified ? kUnifiedFiles : kMemoryControllerFiles;
    std::optional<std::uint64_t> room;
    for (const fs::path& folder : group.foldersUp()) {
        const std::optional<std::uint64_t> limit = readNumber(folder / files.limit);
        const std::optional<std::uint64_t> usage = readNumber(folder / files.usage);
        if (limit && usage) {
            const std::uint64_t reclaimable =
                readStat(folder / "memory.stat", files.reclaimableKey).value_or(0);
            const std::uint64_t held = *usage - std::min(*usage, reclaimable);
            const std::uint64_t left = *limit - std::min(*limit, held);
            room = std::min(room.value_or(left), left);
        }
    }
    return room;
}

}  // namespace

std::optional<std::uint64_t> memoryAvailableUnder(const std::filesystem::path& root) {
    // Allocations are granted beyond what memory holds, and the kernel then ends programs
    // that touch too much; asking first turns that into a message.
    std::optional<std::uint64_t> available = meminfoAvailable(root);
    for (const ControlGroup& group : controlGroupsUnder(root, "memory")) {
        if (const std::optional<std::uint64_t> room = groupRoom(group)) {
            available = std::min(available.value_or(*room), *room);
        }
    }
    return available;
}

std::optional<std::uint64_t> systemMemoryAvailable() {
    return memoryAvailableUnder("/");
}

}  // namespace lintwin
