/*
 * Rounds address ranges to page boundaries and hands them to madvise as hints whose result is
 * ignored; on systems other than Linux only the aligned allocation has any effect.
 */
#include "finder/bulk_memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lintwin {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

#if defined(__linux__)
enum class Pages { Touched, WhollyInside };

// Gives `advice` for the pages of size `page` that [data, data + bytes) touches, or for those
// wholly inside it.
void advisePages(void* data, std::size_t bytes, std::uintptr_t page, Pages which, int advice) {
    const bool touched = which == Pages::Touched;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t mask = page - 1;
    // With 4096-byte pages, 5000 bytes at address 5000 end at 10000: the touched pages span 4096
    // to 12288, while the wholly inside range is 8192 to 8192, empty, so no call is made.
    const std::uintptr_t first = touched ? begin & ~mask : (begin + mask) & ~mask;
    const std::uintptr_t last = touched ? (begin + bytes + mask) & ~mask : (begin + bytes) & ~mask;
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, advice);
    }
}
#endif

}  // namespace

BulkBytes allocateBulkBytes(std::size_t bytes) {
    const std::align_val_t alignment{bytes >= 2 * kHugePage ? kHugePage : 64};
    // The deleter carries the alignment because aligned delete must be given the same value as the
    // allocation.
    BulkBytes block(static_cast<char*>(::operator new[](bytes, alignment)),
                    AlignedBytesDelete{alignment});
    adviseHugePages(block.get(), bytes);
    return block;
}

void faultInForWriting([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
    constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, from Linux 5.14
    advisePages(data, bytes, kPage, Pages::Touched, kPopulateWrite);
#endif
}

void releasePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
    // Rounding inwards matters here: the advice discards contents, so an edge page shared with a
    // neighbour would lose the neighbour's bytes.
    advisePages(data, bytes, kPage, Pages::WhollyInside, MADV_DONTNEED);
#endif
}

void adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    advisePages(data, bytes, kHugePage, Pages::WhollyInside, MADV_HUGEPAGE);
#endif
}

}  // namespace lintwin
