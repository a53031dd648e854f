#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lintwin {

// Hints that a large block is best backed by huge pages, where the system offers them: it
// spares hundreds of thousands of page faults when a big file's bytes are first touched.
void adviseHugePages(void* data, std::size_t bytes);

// Backs [data, data + bytes) with memory now, without writing to it, so that a thread
// writing there later takes no page faults; other threads may be writing there meanwhile.
// Only a hint: nothing happens where the system has no such call.
void faultInForWriting(void* data, std::size_t bytes);

// Gives the whole pages within [data, data + bytes) back to the system; reading them again
// gives zeros.
void releasePages(void* data, std::size_t bytes);

struct AlignedBytesDelete {
    std::align_val_t alignment;
    void operator()(char* bytes) const { ::operator delete[](bytes, alignment); }
};
using BulkBytes = std::unique_ptr<char[], AlignedBytesDelete>;

// Uninitialised bytes for a file's text. Large blocks start on a huge page boundary: the
// system copies file data into page-aligned memory several times faster, and all of the
// block can then be backed by huge pages.
BulkBytes allocateBulkBytes(std::size_t bytes);

// Leaves new elements uninitialised, so that sizing a table of millions of entries does not
// write it twice, nor fault it in on one thread: the threads that fill it do.
template <typename T>
class UninitializedAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };

    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

// Grows a zero-filled table by at most `piece` elements toward `size`; true once it is that
// size. Fresh memory is faulted in as it is first written, so a table of gigabytes sized in one
// go holds its caller for as long; grown a piece at a time, that cost is shared out over slices.
inline bool growZeroFilled(std::vector<std::uint64_t>& table, std::size_t size, std::size_t piece) {
    if (table.capacity() < size) {
        table.reserve(size);
    }
    if (table.size() < size) {
        table.resize(table.size() + std::min(piece, size - table.size()));
    }
    return table.size() == size;
}

}  // namespace lintwin
