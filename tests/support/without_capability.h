#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lintwin::testing {

// Root's power `capability` (CAP_CHOWN, CAP_DAC_OVERRIDE, ...) given up by the calling
// thread while this lives, so that a test run as root meets what any other user meets.
// Without the power to begin with, nothing changes.
class WithoutCapability {
public:
    explicit WithoutCapability(int capability) {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutCapability() {
        if (m_dropped) {
            syscall(SYS_capset, &m_header, m_saved);
        }
    }
    WithoutCapability(const WithoutCapability&) = delete;
    WithoutCapability& operator=(const WithoutCapability&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

}  // namespace lintwin::testing
