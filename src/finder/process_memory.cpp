/*
 * Turns the kernel's figures for this process, from /proc and getrlimit, into byte counts of what
 * it holds and may still take. An empty answer stands for no limit or an unreadable figure, while
 * zero room means none is left. Room is measured in address space, but a budget is charged by
 * growth in resident pages.
 */
#include "finder/process_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

namespace lintwin {

namespace {

std::optional<std::uint64_t> virtualBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string field; status >> field;) {
        // Counts address space, untouched mappings included, as RLIMIT_AS does, in units of 1024
        // bytes.
        if (field == "VmSize:") {
            std::uint64_t kilobytes = 0;
            if (status >> kilobytes) {
                return kilobytes * 1024;
            }
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> addressSpaceRoom() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> used = virtualBytes();
    if (!used) {
        return std::nullopt;
    }
    // The limit can be lowered below what is already mapped, and the unsigned difference would
    // then wrap.
    return limit.rlim_cur > *used ? limit.rlim_cur - *used : 0;
}

std::optional<std::uint64_t> processMemoryAvailable() {
    std::optional<std::uint64_t> available = systemMemoryAvailable();
    if (const std::optional<std::uint64_t> room = addressSpaceRoom()) {
        available = std::min(available.value_or(*room), *room);
    }
    return available;
}

std::optional<std::uint64_t> residentBytes() {
    // The second field of statm: resident pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    if (!(statm >> size >> resident)) {
        return std::nullopt;
    }
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void configureHeapForCountedWork() {
    constexpr int kReturnedBlockBytes = 256 << 10;
    // Setting the threshold also stops glibc from raising it by itself as larger mapped blocks are
    // freed.
    mallopt(M_MMAP_THRESHOLD, kReturnedBlockBytes);
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        mallopt(M_ARENA_MAX, 2);
    }
}

MemoryProbe budgetedMemory(std::uint64_t budget, MemoryProbe available) {
    const std::uint64_t start = residentBytes().value_or(0);
    return [budget, start, available = std::move(available)]() -> std::optional<std::uint64_t> {
        const std::uint64_t now = residentBytes().value_or(start);
        // With a budget of 100, a start of 30 and 50 now, 80 is left; shrinking below the start
        // adds nothing.
        const std::uint64_t held = now > start ? now - start : 0;
        std::uint64_t left = budget > held ? budget - held : 0;
        if (const std::optional<std::uint64_t> system = available()) {
            left = std::min(left, *system);
        }
        return left;
    };
}

}  // namespace lintwin
