#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace lintwin {

// Line starts, one offset a line, grown only at its end; growing leaves the new places
// unwritten. A large table lies in memory of its own, which the system grows by moving its
// pages rather than by copying its bytes where it can: growing a table of a gigabyte then holds
// its caller no longer than growing one of a megabyte, and the old table and the new are never
// held side by side.
class LineStartTable {
public:
    LineStartTable() = default;
    ~LineStartTable() { release(); }
    LineStartTable(LineStartTable&& other) noexcept
        : m_begin(std::exchange(other.m_begin, nullptr)),
          m_end(std::exchange(other.m_end, nullptr)),
          m_capacityEnd(std::exchange(other.m_capacityEnd, nullptr)) {}
    LineStartTable& operator=(LineStartTable&& other) noexcept {
        LineStartTable taken(std::move(other));
        swap(taken);
        return *this;
    }
    LineStartTable(const LineStartTable&) = delete;
    LineStartTable& operator=(const LineStartTable&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(m_end - m_begin); }
    std::size_t capacity() const { return static_cast<std::size_t>(m_capacityEnd - m_begin); }
    bool empty() const { return m_end == m_begin; }

    std::uint64_t* data() { return m_begin; }
    const std::uint64_t* data() const { return m_begin; }
    std::uint64_t* begin() { return m_begin; }
    const std::uint64_t* begin() const { return m_begin; }
    std::uint64_t* end() { return m_end; }
    const std::uint64_t* end() const { return m_end; }
    std::uint64_t& operator[](std::size_t index) { return m_begin[index]; }
    const std::uint64_t& operator[](std::size_t index) const { return m_begin[index]; }
    std::uint64_t front() const { return *m_begin; }
    std::uint64_t back() const { return m_end[-1]; }

    void push_back(std::uint64_t start) {
        if (m_end == m_capacityEnd) [[unlikely]] {
            growFor(size() + 1);
        }
        *m_end++ = start;
    }
    // Places past the old size are left unwritten.
    void resize(std::size_t size) {
        if (size > capacity()) {
            growFor(size);
        }
        m_end = m_begin + size;
    }
    // Room for at least `capacity` entries; throws std::bad_alloc when there is none.
    void reserve(std::size_t capacity) {
        if (capacity > this->capacity()) {
            growTo(capacity);
        }
    }
    void clear() { m_end = m_begin; }
    void swap(LineStartTable& other) noexcept {
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_capacityEnd, other.m_capacityEnd);
    }

private:
    // Doubles at least, as a table grown an entry at a time must.
    void growFor(std::size_t size);
    void growTo(std::size_t capacity);
    void release() noexcept;

    // Pointers rather than counts, as the entries are of the counts' type: a write to an entry
    // then cannot be taken to change them, and the loops that fill the table keep them in
    // registers.
    std::uint64_t* m_begin = nullptr;
    std::uint64_t* m_end = nullptr;
    std::uint64_t* m_capacityEnd = nullptr;
};

}  // namespace lintwin
