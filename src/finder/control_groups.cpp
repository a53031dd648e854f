/*
 * Finds the folders of the process's control groups by joining two tables under proc/self:
 * mountinfo tells where each hierarchy is mounted and which group shows at its top, cgroup tells
 * which group the process is in. controlGroupsUnder() reads the mounts first, then has groupAt()
 * turn each matching cgroup line into a folder. From there foldersUp() climbs to the mount's top.
 * A table that cannot be opened yields no lines, so missing mounts fall back to defaults and
 * missing groups give an empty list.
 */
#include "finder/control_groups.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace lintwin {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> parts;
    for (std::string part; in >> part;) {
        parts.push_back(part);
    }
    return parts;
}

// Compares whole items, so "cpu" is not found in "cpuset,cpuacct".
bool listHas(std::string_view list, std::string_view item) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == item) {
            return true;
        }
        // Without the npos case, comma + 1 would wrap to 0 and the loop would never end.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return false;
}

struct Mount {
    std::string root;   // the group the mount shows at its top
    std::string point;  // where it is mounted
};

// Where the unified hierarchy and the controller's own are mounted, when the mount table
// says so.
void findMounts(const fs::path& root, std::string_view controller, std::optional<Mount>& unified,
                std::optional<Mount>& own) {
    std::ifstream in(root / "proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> parts = fields(line);
        // The number of fields before the "-" varies, so type and options are counted from it,
        // while root and mount point have fixed places.
        const auto separator = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || separator == parts.end() || parts.end() - separator < 4) {
            continue;
        }
        const std::string& type = separator[1];
        const std::string& options = separator[3];
        if (type == "cgroup2" && !unified) {
            unified = Mount{parts[3], parts[4]};
        } else if (type == "cgroup" && listHas(options, controller) && !own) {
            own = Mount{parts[3], parts[4]};
        }
    }
}

ControlGroup groupAt(const fs::path& root, const Mount& mount, const std::string& groupPath,
                     bool unified) {
    // relative_path() drops the leading slash: joining an absolute path would discard `root`.
    const fs::path top = root / fs::path(mount.point).relative_path();
    // A group outside what the mount shows (another namespace) is seen as its top.
    fs::path below;
    if (groupPath.starts_with(mount.root)) {
        below = fs::path(groupPath.substr(mount.root.size())).relative_path();
    }
    return ControlGroup{(top / below).lexically_normal(), top.lexically_normal(), unified};
}

}  // namespace

std::vector<fs::path> ControlGroup::foldersUp() const {
    std::vector<fs::path> folders;
    for (fs::path at = folder;; at = at.parent_path()) {
        folders.push_back(at);
        // The last two tests end the climb even when `folder` does not lie below `mountRoot`.
        if (at == mountRoot || !at.has_relative_path() || at.parent_path() == at) {
            return folders;
        }
    }
}

std::vector<ControlGroup> controlGroupsUnder(const fs::path& root, std::string_view controller) {
    std::optional<Mount> unified;
    std::optional<Mount> own;
    findMounts(root, controller, unified, own);
    std::vector<ControlGroup> groups;
    std::ifstream in(root / "proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        // Only the first two colons split the line, so a group path may hold more:
        // "4:cpu,cpuacct:/a" gives "cpu,cpuacct" and "/a".
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string_view controllers =
            std::string_view(line).substr(first + 1, second - first - 1);
        const std::string groupPath = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) {
            groups.push_back(
                groupAt(root, unified.value_or(Mount{"/", "/sys/fs/cgroup"}), groupPath, true));
        } else if (listHas(controllers, controller)) {
            // Used only when no mount was found; the folder is then named after the whole list, as
            // in "cpu,cpuacct".
            const std::string point = "/sys/fs/cgroup/" + std::string(controllers);
            groups.push_back(groupAt(root, own.value_or(Mount{"/", point}), groupPath, false));
        }
    }
    return groups;
}

std::optional<std::uint64_t> readNumber(const fs::path& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (in >> value) {
        return value;
    }
    return std::nullopt;
}

}  // namespace lintwin
