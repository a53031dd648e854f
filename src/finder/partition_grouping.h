#pragma once

#include "finder/bulk_memory.h"
#include "finder/compared_lines.h"
#include "finder/hashed_line.h"
#include "finder/line_hash.h"
#include "finder/memory_need.h"
#include "finder/repeated_run.h"
#include "finder/sliced_merge_sort.h"
#include "finder/system_memory.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lintwin {

// Groups the lines of one partition by their text, a slice at a time, in a few jobs:
// number the lines into groups of equal hash through a table, compare each later line's
// text with its group's first (a batch of lines at a time, between numbering them), split
// the groups whose texts differ although their hashes agree by sorting them by their bytes,
// give every line its place, move the lines of the repeated groups there, at the
// partition's front, and mark where each group begins. Linear for lines whose hashes
// differ, O(n log n) however many texts share one hash. The table grows with the texts
// found, not the lines, so a partition of one text repeated millions of times takes no
// more than a small one.
// Holds its tables from one partition to the next, so that they are allocated rarely.
class PartitionGrouping {
public:
    // One unit of work for every line handled, and one for every so many bytes compared.
    static constexpr std::uint64_t kBytesPerWork = 256;
    // Group numbers take 40 bits of a table slot: 2^40 lines would take a terabyte or more.
    static constexpr unsigned kGroupBits = 40;
    static constexpr std::uint64_t kMaxLines = (std::uint64_t{1} << kGroupBits) - 1;

    PartitionGrouping(const ComparedLines& text, const LineHasher& hasher,
                      const MemoryProbe& memoryAvailable)
        : m_text(text), m_hasher(hasher), m_memoryAvailable(memoryAvailable) {}

    // `lines` are the partition's lines in line order.
    void start(HashedLine* lines, std::uint64_t count);

    // Works until `work` is spent or the partition is grouped; true once it is. A single
    // line can take it below zero. Throws NotEnoughMemory before a table would outgrow
    // the memory left.
    bool advance(std::int64_t& work);

    // Once grouped: the repeated groups, where each of them begins in their run, and how
    // many different texts the partition holds.
    RepeatedRun repeated() const { return {m_lines, m_placedCount, m_groupStarts.size()}; }
    const std::vector<std::uint64_t>& groupStarts() const { return m_groupStarts; }
    std::uint64_t distinctTexts() const { return m_groups.size(); }

private:
    enum class Job {
        SizingTable,
        Numbering,
        Verifying,
        SizingGrown,
        Rehashing,
        GatheringShared,
        SortingShared,
        SplittingShared,
        Placing,
        Moving,
        Marking,
        Done
    };

    template <typename Body>
    bool runItems(std::int64_t& work, Body body);
    void beginJob(Job job, std::uint64_t count);
    bool grow(std::vector<std::uint64_t>& table, std::uint64_t size, std::int64_t& work);
    bool numberLines(std::int64_t& work);
    void numberLine(std::uint64_t k, std::int64_t& work);
    void numberCommonLine(HashedLine& entry);
    bool verifyLines(std::int64_t& work);
    void beginGrowing();
    void rehash(std::uint64_t group);
    void afterNumbering();
    void gatherShared(std::uint64_t k);
    bool sortedBefore(std::uint64_t left, std::uint64_t right, std::int64_t& work) const;
    void splitShared(std::uint64_t k, std::int64_t& work);
    void beginPlacing();
    void placeLine(std::uint64_t k);
    bool moveLines(std::int64_t& work);
    void markLine(std::uint64_t k);
    std::string_view textOf(std::uint64_t k) const { return m_text.line(m_lines[k].line()); }
    std::uint64_t groupOf(std::uint64_t k) const;

    const ComparedLines m_text;
    const LineHasher& m_hasher;
    const MemoryProbe& m_memoryAvailable;
    HashedLine* m_lines = nullptr;
    std::uint64_t m_count = 0;

    Job m_job = Job::Done;
    std::uint64_t m_next = 0;  // the next item of the job
    std::uint64_t m_jobCount = 0;

    std::vector<std::uint64_t> m_slots;
    std::uint64_t m_slotCount = 0;
    std::vector<std::uint64_t> m_grown;  // the larger table while the groups move into it
    std::uint64_t m_numbered = 0;        // lines numbered before the table grew
    // Later lines numbered into groups whose texts are not known to be equal, by their
    // place in the partition, and how many of them have been compared.
    std::vector<std::uint64_t> m_uncompared;
    std::size_t m_compared = 0;
    std::uint64_t m_exactHashBit = 0;  // set in hashes that stand for one text only
    // What numbering, comparing and placing read of a group, side by side: a line that joins
    // one reads them from one place, not from three lists. Its last word is its size until
    // the group is placed, marked while its lines share its hash but not all one text; once
    // its first line is placed, where its next line goes, or that it is not repeated.
    class TextGroup {
    public:
        // `hash` is none for the groups split off by sorting.
        TextGroup(std::uint64_t firstLine, std::uint64_t hash, std::uint64_t size)
            : m_firstLine(firstLine), m_hash(hash), m_sizeOrPlace(size) {}

        std::uint64_t firstLine() const { return m_firstLine; }
        std::uint64_t hash() const { return m_hash; }

        std::uint64_t size() const { return m_sizeOrPlace & ~kMixedTexts; }
        void addLine() { ++m_sizeOrPlace; }
        void setSize(std::uint64_t size) { m_sizeOrPlace = size; }
        bool mixesTexts() const { return (m_sizeOrPlace & kMixedTexts) != 0; }
        void markMixedTexts() { m_sizeOrPlace |= kMixedTexts; }

        void placeFrom(std::uint64_t place) { m_sizeOrPlace = place; }
        void leaveUnplaced() { m_sizeOrPlace = kUnplaced; }
        bool isPlaced() const { return m_sizeOrPlace != kUnplaced; }
        std::uint64_t takePlace() { return m_sizeOrPlace++; }

    private:
        static constexpr std::uint64_t kMixedTexts = std::uint64_t{1} << 63;
        static constexpr std::uint64_t kUnplaced = ~std::uint64_t{0};

        std::uint64_t m_firstLine;
        std::uint64_t m_hash;
        std::uint64_t m_sizeOrPlace;
    };
    std::vector<TextGroup> m_groups;
    std::uint64_t m_commonGroup = 0;  // of the lines marked with the common text, once met
    std::uint64_t m_sharedGroups = 0;
    std::uint64_t m_sharedLines = 0;      // in those groups
    std::vector<std::uint64_t> m_shared;  // lines of such groups, by their place in the partition
    SlicedMergeSort m_sort;
    // While splitting: the current run of equal texts, and the group it came from.
    std::uint64_t m_runFirst = 0;
    std::uint64_t m_runFrom = 0;
    std::uint64_t m_runGroup = 0;
    std::uint64_t m_runSize = 0;
    bool m_inPlace = false;
    // The lines in their places, unless moved in place. Every place is written before it is
    // read, so it is never filled.
    std::vector<std::uint64_t, UninitializedAllocator<std::uint64_t>> m_placed;
    std::uint64_t m_placedCount = 0;
    std::uint64_t m_unrepeatedCount = 0;
    std::vector<std::uint64_t> m_groupStarts;  // of the repeated groups, in the run
    std::uint64_t m_markedGroups = 0;
};

}  // namespace lintwin
