#include "system_memory.h"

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

struct MemoryGroup {
    fs::path folder;     // the process's own group
    fs::path mountRoot;  // the highest group that can be seen
    GroupFiles files;
};

std::optional<std::uint64_t> readNumber(const fs::path& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (in >> value) {
        return value;
    }
    return std::nullopt;  // missing, or "max": no limit
}

// The number after `key` at the start of a line, as in "key 123" or "key: 123 kB".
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

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> parts;
    for (std::string part; in >> part;) {
        parts.push_back(part);
    }
    return parts;
}

bool listHas(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == item) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

struct Mount {
    std::string root;   // the group the mount shows at its top
    std::string point;  // where it is mounted
};

// Where the unified hierarchy and the memory controller are mounted, when the mount table
// says so.
void findMounts(const fs::path& root, std::optional<Mount>& unified, std::optional<Mount>& memory) {
    std::ifstream in(root / "proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> parts = fields(line);
        const auto separator = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || separator == parts.end() || parts.end() - separator < 4) {
            continue;
        }
        const std::string& type = separator[1];
        const std::string& options = separator[3];
        if (type == "cgroup2" && !unified) {
            unified = Mount{parts[3], parts[4]};
        } else if (type == "cgroup" && listHas(options, "memory") && !memory) {
            memory = Mount{parts[3], parts[4]};
        }
    }
}

MemoryGroup groupAt(const fs::path& root, const Mount& mount, const std::string& groupPath,
                    const GroupFiles& files) {
    const fs::path top = root / fs::path(mount.point).relative_path();
    // A group outside what the mount shows (another namespace) is seen as its top.
    fs::path below;
    if (groupPath.starts_with(mount.root)) {
        below = fs::path(groupPath.substr(mount.root.size())).relative_path();
    }
    return MemoryGroup{(top / below).lexically_normal(), top.lexically_normal(), files};
}

std::vector<MemoryGroup> memoryGroups(const fs::path& root) {
    std::optional<Mount> unified;
    std::optional<Mount> memory;
    findMounts(root, unified, memory);
    std::vector<MemoryGroup> groups;
    std::ifstream in(root / "proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string_view controllers =
            std::string_view(line).substr(first + 1, second - first - 1);
        const std::string groupPath = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) {
            groups.push_back(groupAt(root, unified.value_or(Mount{"/", "/sys/fs/cgroup"}),
                                     groupPath, kUnifiedFiles));
        } else if (listHas(controllers, "memory")) {
            groups.push_back(groupAt(root, memory.value_or(Mount{"/", "/sys/fs/cgroup/memory"}),
                                     groupPath, kMemoryControllerFiles));
        }
    }
    return groups;
}

// The room under the tightest limit from the group up to the top it can see.
std::optional<std::uint64_t> groupRoom(const MemoryGroup& group) {
    std::optional<std::uint64_t> room;
    fs::path folder = group.folder;
    for (;;) {
        const std::optional<std::uint64_t> limit = readNumber(folder / group.files.limit);
        const std::optional<std::uint64_t> usage = readNumber(folder / group.files.usage);
        if (limit && usage) {
            const std::uint64_t reclaimable =
                readStat(folder / "memory.stat", group.files.reclaimableKey).value_or(0);
            const std::uint64_t held = *usage - std::min(*usage, reclaimable);
            const std::uint64_t left = *limit - std::min(*limit, held);
            room = std::min(room.value_or(left), left);
        }
        if (folder == group.mountRoot || !folder.has_relative_path() ||
            folder.parent_path() == folder) {
            return room;
        }
        folder = folder.parent_path();
    }
}

}  // namespace

std::optional<std::uint64_t> memoryAvailableUnder(const std::filesystem::path& root) {
    // Allocations are granted beyond what memory holds, and the kernel then ends programs
    // that touch too much; asking first turns that into a message.
    std::optional<std::uint64_t> available = meminfoAvailable(root);
    for (const MemoryGroup& group : memoryGroups(root)) {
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
