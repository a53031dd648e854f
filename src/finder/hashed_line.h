#pragma once

#include <cstdint>

namespace lintwin {

// A line of a partition: the line's number and one more word, which the scan reuses as it
// goes rather than give every line a word for each job. In the order the scan writes it:
//
//   partitioned            hash()           the line's hash
//   numbered (grouping)    groupNumber()    its group in the partition, and opensGroup() on
//                                           the group's first line
//   placed in place        place()          where it goes in the partition
//   grouped                groupSize()      on a repeated group's first line only; the
//                                           group's other lines keep what they had
//
// The line's number has a mark of its own, from sifting until numbering: the line has the
// partition's common text (see common_text_sifting.h). line() reads past it.
class HashedLine {
public:
    HashedLine() = default;  // left unset: the partitions' table is written before it is read
    HashedLine(std::uint64_t line, std::uint64_t hash) : m_line(line), m_word(hash) {}

    std::uint64_t line() const { return m_line & ~kCommonText; }
    void setLine(std::uint64_t line) { m_line = line; }

    bool hasCommonText() const { return (m_line & kCommonText) != 0; }
    void markCommonText() { m_line |= kCommonText; }
    void clearCommonText() { m_line &= ~kCommonText; }

    std::uint64_t hash() const { return m_word; }

    std::uint64_t groupNumber() const { return m_word & ~kOpensGroup; }
    bool opensGroup() const { return (m_word & kOpensGroup) != 0; }
    void openGroup(std::uint64_t group) { m_word = group | kOpensGroup; }
    void joinGroup(std::uint64_t group) { m_word = group; }

    std::uint64_t place() const { return m_word; }
    void setPlace(std::uint64_t place) { m_word = place; }

    std::uint64_t groupSize() const { return m_word; }
    void setGroupSize(std::uint64_t size) { m_word = size; }

private:
    // Line numbers and group numbers stay far below these bits (a scan refuses 2^40 lines).
    static constexpr std::uint64_t kCommonText = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kOpensGroup = std::uint64_t{1} << 63;

    std::uint64_t m_line;
    std::uint64_t m_word;
};

}  // namespace lintwin
