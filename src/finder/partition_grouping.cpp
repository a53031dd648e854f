#include "partition_grouping.h"

#include "bulk_memory.h"

#include <algorithm>
#include <bit>

namespace lintwin {

namespace {

// A table slot packs a tag from the hash over (group number + 1), 0 meaning empty.
constexpr std::uint64_t kGroupMask = PartitionGrouping::kMaxLines;
// On a line: it is its group's first. On a group's size: its lines share a hash, not a text.
constexpr std::uint64_t kMark = std::uint64_t{1} << 63;
constexpr std::uint64_t kNotRepeated = ~std::uint64_t{0};
// Tables are zero-filled this many slots at a time (32 KiB).
constexpr std::uint64_t kSizingPiece = 4096;

// Tag bits are taken from the middle of the hash: the top bits choose the partition and
// the low bits the slot.
std::uint64_t tagOf(std::uint64_t hash) {
    return (hash >> 20) & 0xFFFFFF;
}

std::int64_t workFor(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes / PartitionGrouping::kBytesPerWork);
}

}  // namespace

void PartitionGrouping::start(HashedLine* lines, std::uint64_t count, std::uint64_t place) {
    m_lines = lines;
    m_count = count;
    m_place = place;
    m_groupFirstLine.clear();
    m_groupSize.clear();
    m_sharedGroups = 0;
    m_spans.clear();
    m_placedCount = 0;
    m_runSize = 0;
    if (count == 0) {
        beginJob(Job::Done, 0);
        return;
    }
    m_slotCount = std::bit_ceil(std::max<std::uint64_t>(16, count + count / 2));
    m_slots.clear();
    m_groupOf.clear();
    beginJob(Job::SizingTables, 0);
}

void PartitionGrouping::beginJob(Job job, std::uint64_t count) {
    m_job = job;
    m_next = 0;
    m_jobCount = count;
}

void PartitionGrouping::beginPlacing() {
    m_placed.clear();
    beginJob(Job::SizingPlaced, 0);
}

bool PartitionGrouping::grow(std::vector<std::uint64_t>& table, std::uint64_t size,
                             std::int64_t& work) {
    // A partition of most of a file's lines has tables of gigabytes: sized in one go, they
    // would hold a slice for as long as the system takes to fault them in.
    while (work > 0 && !growZeroFilled(table, size, kSizingPiece)) {
        work -= workFor(kSizingPiece * sizeof(std::uint64_t));
    }
    return table.size() == size;
}

template <typename Body>
bool PartitionGrouping::runItems(std::int64_t& work, Body body) {
    for (; m_next < m_jobCount && work > 0; ++m_next) {
        --work;
        body(m_next);
    }
    return m_next == m_jobCount;
}

bool PartitionGrouping::advance(std::int64_t& work) {
    while (m_job != Job::Done && work > 0) {
        switch (m_job) {
            case Job::SizingTables:
                if (grow(m_slots, m_slotCount, work) && grow(m_groupOf, m_count, work)) {
                    beginJob(Job::Numbering, m_count);
                }
                break;
            case Job::Numbering:
                if (runItems(work, [&](std::uint64_t k) { numberLine(k, work); })) {
                    if (m_sharedGroups > 0) {
                        m_shared.clear();
                        beginJob(Job::GatheringShared, m_count);
                    } else {
                        beginPlacing();
                    }
                }
                break;
            case Job::GatheringShared:
                if (runItems(work, [&](std::uint64_t k) { gatherShared(k); })) {
                    m_sort.start(std::move(m_shared));
                    beginJob(Job::SortingShared, 0);
                }
                break;
            case Job::SortingShared:
                if (m_sort.advance(work, [&](std::uint64_t left, std::uint64_t right) {
                        return sortedBefore(left, right, work);
                    })) {
                    m_shared = m_sort.takeItems();
                    beginJob(Job::SplittingShared, m_shared.size());
                }
                break;
            case Job::SplittingShared:
                if (runItems(work, [&](std::uint64_t i) { splitShared(m_shared[i], work); })) {
                    beginPlacing();
                }
                break;
            case Job::SizingPlaced:
                if (grow(m_placed, m_count, work)) {
                    beginJob(Job::Placing, m_count);
                }
                break;
            case Job::Placing:
                if (runItems(work, [&](std::uint64_t k) { placeLine(k); })) {
                    beginJob(Job::CopyingBack, m_placedCount);
                }
                break;
            case Job::CopyingBack:
                if (runItems(work, [&](std::uint64_t k) { m_lines[k].line = m_placed[k]; })) {
                    beginJob(Job::Done, 0);
                }
                break;
            case Job::Done:
                break;
        }
    }
    return m_job == Job::Done;
}

std::uint64_t PartitionGrouping::groupOf(std::uint64_t k) const {
    return m_groupOf[k] & ~kMark;
}

void PartitionGrouping::numberLine(std::uint64_t k, std::int64_t& work) {
    // The lines of a partition lie far apart in the file: fetch where a line starts, then
    // its bytes, a few lines before it may be compared.
    constexpr std::uint64_t kStartsAhead = 16;
    constexpr std::uint64_t kBytesAhead = 8;
    if (k + kStartsAhead < m_count) {
        m_text.prefetchLineStart(m_lines[k + kStartsAhead].line);
    }
    if (k + kBytesAhead < m_count) {
        m_text.prefetchLineBytes(m_lines[k + kBytesAhead].line);
    }
    const HashedLine entry = m_lines[k];
    const std::uint64_t tag = tagOf(entry.hash);
    const std::uint64_t mask = m_slots.size() - 1;
    for (std::uint64_t pos = entry.hash & mask;; pos = (pos + 1) & mask, --work) {
        const std::uint64_t slot = m_slots[pos];
        if (slot == 0) {
            const std::uint64_t group = m_groupFirstLine.size();
            m_groupFirstLine.push_back(entry.line);
            m_groupSize.push_back(1);
            m_slots[pos] = (tag << kGroupBits) | (group + 1);
            m_groupOf[k] = group | kMark;
            return;
        }
        if (slot >> kGroupBits != tag) {
            continue;
        }
        const std::uint64_t group = (slot & kGroupMask) - 1;
        const std::string_view first = m_text.line(m_groupFirstLine[group]);
        const std::string_view text = m_text.line(entry.line);
        work -= workFor(text.size());
        if (first != text) {
            // Different texts with one hash share a group until sorting splits it, so that
            // however many there are, each line is still placed in one probe.
            work -= workFor(first.size());
            if (m_hasher(first) != entry.hash) {
                continue;
            }
            if ((m_groupSize[group] & kMark) == 0) {
                m_groupSize[group] |= kMark;
                ++m_sharedGroups;
            }
        }
        ++m_groupSize[group];
        m_groupOf[k] = group;
        return;
    }
}

void PartitionGrouping::gatherShared(std::uint64_t k) {
    if ((m_groupSize[groupOf(k)] & kMark) != 0) {
        m_shared.push_back(k);
    }
}

bool PartitionGrouping::sortedBefore(std::uint64_t left, std::uint64_t right,
                                     std::int64_t& work) const {
    const std::uint64_t leftGroup = groupOf(left);
    const std::uint64_t rightGroup = groupOf(right);
    if (leftGroup != rightGroup) {
        return leftGroup < rightGroup;
    }
    const std::string_view leftText = textOf(left);
    const std::string_view rightText = textOf(right);
    work -= workFor(std::min(leftText.size(), rightText.size()));
    return leftText < rightText;
}

void PartitionGrouping::splitShared(std::uint64_t k, std::int64_t& work) {
    // The shared lines come sorted by group, then text, then line: each run of one text is
    // a group of its own, first seen at its first line. The run holding the group's first
    // line keeps the group's number.
    const std::uint64_t from = groupOf(k);
    bool sameRun = m_runSize > 0 && from == m_runFrom;
    if (sameRun) {
        const std::string_view first = textOf(m_runFirst);
        work -= workFor(first.size());
        sameRun = first == textOf(k);
    }
    if (!sameRun) {
        m_runFirst = k;
        m_runFrom = from;
        m_runSize = 0;
        if ((m_groupOf[k] & kMark) != 0) {
            m_runGroup = from;
        } else {
            m_runGroup = m_groupFirstLine.size();
            m_groupFirstLine.push_back(m_lines[k].line);
            m_groupSize.push_back(0);
            m_groupOf[k] = m_runGroup | kMark;
        }
    } else {
        m_groupOf[k] = m_runGroup;
    }
    m_groupSize[m_runGroup] = ++m_runSize;
}

void PartitionGrouping::placeLine(std::uint64_t k) {
    // Lines come in line order, so a group's first line comes before its others: that is
    // where the group is given its run of places, in the order of first lines.
    const std::uint64_t value = m_groupOf[k];
    std::uint64_t& next = m_groupSize[value & ~kMark];  // becomes the group's next place
    if ((value & kMark) != 0) {
        const std::uint64_t size = next;
        if (size < 2) {
            next = kNotRepeated;
            return;
        }
        m_spans.push_back({m_lines[k].line, m_place + m_placedCount, size, m_placedCount});
        next = m_placedCount;
        m_placedCount += size;
    }
    if (next != kNotRepeated) {
        m_placed[next++] = m_lines[k].line;
    }
}

}  // namespace lintwin
