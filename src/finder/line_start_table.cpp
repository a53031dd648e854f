/*
 * Allocates, grows and frees the storage of a table of offsets, on the heap while small and, on
 * Linux, in an anonymous mapping from 2 MiB on. Which of the two holds the entries is not stored
 * but derived from the capacity, so growTo() and release() must agree on the bound and the
 * capacity must match what was allocated.
 */
#include "finder/line_start_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lintwin {

namespace {

constexpr std::size_t kEntryBytes = sizeof(std::uint64_t);
constexpr std::size_t kLeastCapacity = 16;

// An empty table's m_begin is null, which memcpy must not be given even for zero bytes.
void copyEntries(std::uint64_t* to, const std::uint64_t* from, std::size_t count) {
    if (count > 0) {
        std::memcpy(to, from, count * kEntryBytes);
    }
}

#if defined(__linux__)
// From a huge page on, a table has a mapping of its own, a whole number of huge pages long:
// the system then places it on a huge page boundary, and keeps it there as it moves it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = kHugePage;
#endif

}  // namespace

void LineStartTable::growFor(std::size_t size) {
    // A full table of 16 entries asked for 17 gets 32; asked for 100 it gets 100.
    growTo(std::max({size, 2 * capacity(), kLeastCapacity}));
}

void LineStartTable::growTo(std::size_t capacity) {
    // Tested before the multiplication, which could otherwise wrap to a small byte count.
    if (capacity > PTRDIFF_MAX / kEntryBytes) {
        throw std::length_error("line start table too long");
    }
    const std::size_t size = this->size();
    std::size_t bytes = capacity * kEntryBytes;
#if defined(__linux__)
    if (bytes >= kMappedFrom) {
        // 262145 entries need 2097160 bytes and get 4 MiB, a capacity of 524288; release() later
        // unmaps that rounded length.
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        const std::size_t heldBytes = this->capacity() * kEntryBytes;
        void* grown = nullptr;
        if (heldBytes >= kMappedFrom) {
            grown = ::mremap(m_begin, heldBytes, bytes, MREMAP_MAYMOVE);
        } else {
            grown =
                ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown != MAP_FAILED) {
                copyEntries(static_cast<std::uint64_t*>(grown), m_begin, size);
                ::operator delete(m_begin);
            }
        }
        if (grown == MAP_FAILED) {
            throw std::bad_alloc();  // the table is as it was
        }
        // The mapping may have moved, so pointers into the table taken before growing no longer
        // hold.
        m_begin = static_cast<std::uint64_t*>(grown);
        m_end = m_begin + size;
        m_capacityEnd = m_begin + bytes / kEntryBytes;
        return;
    }
#endif
    auto* const grown = static_cast<std::uint64_t*>(::operator new(bytes));
    copyEntries(grown, m_begin, size);
    ::operator delete(m_begin);
    m_begin = grown;
    m_end = m_begin + size;
    m_capacityEnd = m_begin + capacity;
}

// The pointers keep their old values, so the table must not be used afterwards.
void LineStartTable::release() noexcept {
    if (m_begin == nullptr) {
        return;
    }
#if defined(__linux__)
    if (const std::size_t bytes = capacity() * kEntryBytes; bytes >= kMappedFrom) {
        ::munmap(m_begin, bytes);
        return;
    }
#endif
    ::operator delete(m_begin);
}

}  // namespace lintwin
