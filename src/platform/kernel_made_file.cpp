#include "platform/kernel_made_file.h"

#include <linux/magic.h>
#include <sys/vfs.h>

namespace lintwin {

bool isKernelMadeFile(int fd) {
    // Told by the file system rather than by reads that disagree with the size: a regular
    // file cut short by another program looks just the same, and that one has changed.
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) {
        return false;
    }
    switch (system.f_type) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
            return true;
        default:
            return false;
    }
}

}  // namespace lintwin
