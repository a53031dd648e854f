/*
 * Works out how many threads are worth running, as the smaller of two counts. One is the CPUs the
 * affinity mask allows; the other comes from walking each control group's folders upwards and
 * keeping the smallest quota found. A quota that is missing or unreadable sets no limit, so the
 * affinity count then stands.
 */
#include "finder/system_cpus.h"

#include "finder/control_groups.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lintwin {

namespace {

namespace fs = std::filesystem;

// quota ÷ period, rounded up: a quota of 1.5 CPUs keeps two threads busy part of the time.
std::optional<std::size_t> cpusOf(std::optional<std::uint64_t> quota,
                                  std::optional<std::uint64_t> period) {
    if (!quota || !period || *period == 0) {
        return std::nullopt;
    }
    // 150000 over 100000 gives 249999 / 100000 = 2; a quota of 0 would give 0 and is raised to 1.
    return static_cast<std::size_t>(std::max<std::uint64_t>((*quota + *period - 1) / *period, 1));
}

std::optional<std::size_t> groupQuota(const fs::path& folder, bool unified) {
    if (!unified) {
        // -1 when there is no quota.
        std::ifstream in(folder / "cpu.cfs_quota_us");
        long long quota = -1;
        // Negative values must stop here, since the cast below would turn -1 into a huge quota.
        if (!(in >> quota) || quota <= 0) {
            return std::nullopt;
        }
        return cpusOf(static_cast<std::uint64_t>(quota), readNumber(folder / "cpu.cfs_period_us"));
    }
    // "QUOTA PERIOD", or "max PERIOD" for none.
    std::ifstream in(folder / "cpu.max");
    std::string quota;
    std::uint64_t period = 0;
    if (!(in >> quota >> period) || quota == "max") {
        return std::nullopt;
    }
    // The quota is read as text because it may be a word; stoull throws on anything not a number
    // or too large.
    try {
        return cpusOf(std::stoull(quota), period);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::size_t affinityCpus() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&allowed), 1));
    }
#endif
    // Also reached when the mask cannot be read; hardware_concurrency() may return 0 when the
    // count is unknown.
    return std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
}

}  // namespace

std::optional<std::size_t> cpuQuotaUnder(const fs::path& root) {
    std::optional<std::size_t> tightest;
    for (const ControlGroup& group : controlGroupsUnder(root, "cpu")) {
        for (const fs::path& folder : group.foldersUp()) {
            if (const std::optional<std::size_t> cpus = groupQuota(folder, group.unified)) {
                tightest = std::min(tightest.value_or(*cpus), *cpus);
            }
        }
    }
    return tightest;
}

std::size_t systemCpusUsable() {
    const std::size_t cpus = affinityCpus();
    return std::min(cpus, cpuQuotaUnder("/").value_or(cpus));
}

}  // namespace lintwin
