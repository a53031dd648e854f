#include "bulk_memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lintwin {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

}  // namespace

BulkBytes allocateBulkBytes(std::size_t bytes) {
    const std::align_val_t alignment{bytes >= 2 * kHugePage ? kHugePage : 64};
    BulkBytes block(static_cast<char*>(::operator new[](bytes, alignment)),
                    AlignedBytesDelete{alignment});
    adviseHugePages(block.get(), bytes);
    return block;
}

void faultInForWriting([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, from Linux 5.14
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t mask = kPage - 1;
    const std::uintptr_t first = begin & ~mask;
    const std::uintptr_t last = (begin + bytes + mask) & ~mask;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, kPopulateWrite);
    }
#endif
}

void releasePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t mask = kPage - 1;
    const std::uintptr_t first = (begin + mask) & ~mask;
    const std::uintptr_t last = (begin + bytes) & ~mask;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
#endif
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
