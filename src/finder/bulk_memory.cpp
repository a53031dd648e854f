#include "bulk_memory.h"

#include <cstdint>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lintwin {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

BulkBytes allocateBulkBytes(std::size_t bytes) {
    const std::align_val_t alignment{bytes >= 2 * kHugePage ? kHugePage : 64};
    BulkBytes block(static_cast<char*>(::operator new[](bytes, alignment)),
                    AlignedBytesDelete{alignment});
    adviseHugePages(block.get(), bytes);
    return block;
}

std::optional<std::uint64_t> systemMemoryAvailable() {
    // Allocations are granted beyond what memory holds, and the kernel then ends programs
    // that touch too much; asking first turns that into a message.
    std::ifstream info("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (info >> key >> kibibytes >> unit) {
        if (key == "MemAvailable:") {
            return kibibytes * 1024;
        }
    }
    return std::nullopt;
}

void adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t mask = kHugePage - 1;
    const std::uintptr_t first = (begin + mask) & ~mask;
    const std::uintptr_t last = (begin + bytes) & ~mask;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

}  // namespace lintwin
