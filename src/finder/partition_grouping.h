#pragma once

#include "line_hash.h"
#include "loaded_text.h"
#include "sliced_merge_sort.h"

#include <cstdint>
#include <vector>

namespace lintwin {

struct HashedLine {
    std::uint64_t line;
    std::uint64_t hash;
};

// A group of two or more equal lines of one partition.
struct GroupSpan {
    std::uint64_t firstLine;
    std::uint64_t begin;  // where the group's lines were put among all partitions' lines
    std::uint64_t size;
    std::uint64_t entriesBefore;  // of the partition's earlier groups
};

// Groups the lines of one partition by their text, a slice at a time, in three jobs:
// number the lines into groups of equal hash through a table, split the groups whose
// texts differ although their hashes agree by sorting them by their bytes, and gather the
// lines of the repeated groups in runs at the partition's front. Linear for lines whose
// hashes differ, O(n log n) however many texts share one hash.
// Holds its tables from one partition to the next, so that they are allocated rarely.
class PartitionGrouping {
public:
    // One unit of work for every line handled, and one for every so many bytes compared.
    static constexpr std::uint64_t kBytesPerWork = 256;
    // Group numbers take 40 bits of a table slot: 2^40 lines would take a terabyte or more.
    static constexpr unsigned kGroupBits = 40;
    static constexpr std::uint64_t kMaxLines = (std::uint64_t{1} << kGroupBits) - 1;

    PartitionGrouping(const LoadedText& text, const LineHasher& hasher)
        : m_text(text), m_hasher(hasher) {}

    // `lines` are the partition's lines in line order; `place` is where the first of them
    // lies among all partitions' lines.
    void start(HashedLine* lines, std::uint64_t count, std::uint64_t place);

    // Works until `work` is spent or the partition is grouped; true once it is. A single
    // line can take it below zero.
    bool advance(std::int64_t& work);

    // Once grouped: the repeated groups in the order of their first lines, and how many
    // different texts the partition holds.
    std::vector<GroupSpan> takeSpans() { return std::move(m_spans); }
    std::uint64_t distinctTexts() const { return m_groupFirstLine.size(); }

private:
    enum class Job {
        SizingTables,
        Numbering,
        GatheringShared,
        SortingShared,
        SplittingShared,
        SizingPlaced,
        Placing,
        CopyingBack,
        Done
    };

    template <typename Body>
    bool runItems(std::int64_t& work, Body body);
    void beginJob(Job job, std::uint64_t count);
    void beginPlacing();
    bool grow(std::vector<std::uint64_t>& table, std::uint64_t size, std::int64_t& work);
    void numberLine(std::uint64_t k, std::int64_t& work);
    void gatherShared(std::uint64_t k);
    bool sortedBefore(std::uint64_t left, std::uint64_t right, std::int64_t& work) const;
    void splitShared(std::uint64_t k, std::int64_t& work);
    void placeLine(std::uint64_t k);
    std::string_view textOf(std::uint64_t k) const { return m_text.line(m_lines[k].line); }
    std::uint64_t groupOf(std::uint64_t k) const;

    const LoadedText& m_text;
    const LineHasher& m_hasher;
    HashedLine* m_lines = nullptr;
    std::uint64_t m_count = 0;
    std::uint64_t m_place = 0;

    Job m_job = Job::Done;
    std::uint64_t m_next = 0;  // the next item of the job
    std::uint64_t m_jobCount = 0;

    std::vector<std::uint64_t> m_slots;
    std::uint64_t m_slotCount = 0;
    std::vector<std::uint64_t> m_groupOf;  // per line: its group, marked on the group's first
    std::vector<std::uint64_t> m_groupFirstLine;
    std::vector<std::uint64_t> m_groupSize;  // marked while texts share its hash
    std::uint64_t m_sharedGroups = 0;
    std::vector<std::uint64_t> m_shared;  // lines of such groups, by their place in the partition
    SlicedMergeSort m_sort;
    // While splitting: the current run of equal texts, and the group it came from.
    std::uint64_t m_runFirst = 0;
    std::uint64_t m_runFrom = 0;
    std::uint64_t m_runGroup = 0;
    std::uint64_t m_runSize = 0;
    std::vector<std::uint64_t> m_placed;
    std::uint64_t m_placedCount = 0;
    std::vector<GroupSpan> m_spans;
};

}  // namespace lintwin
