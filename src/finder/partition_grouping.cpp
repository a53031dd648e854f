#include "finder/partition_grouping.h"

#include "finder/release_vector.h"

#include <algorithm>
#include <utility>

namespace lintwin {

namespace {

// Tables are zero-filled this many slots at a time (32 KiB).
constexpr std::uint64_t kSizingPiece = 4096;
// The common text's group before its first line is met.
constexpr std::uint64_t kNoGroup = ~std::uint64_t{0};

// Tag bits are taken from the middle of the hash: the top bits choose the partition and
// the low bits the slot.
std::uint64_t tagOf(std::uint64_t hash) {
    return (hash >> 20) & 0xFFFFFF;
}

// A table slot packs a tag from the hash over (group number + 1), 0 meaning empty.
constexpr std::uint64_t kEmptySlot = 0;
std::uint64_t slotOf(std::uint64_t tag, std::uint64_t group) {
    return (tag << PartitionGrouping::kGroupBits) | (group + 1);
}
std::uint64_t tagInSlot(std::uint64_t slot) {
    return slot >> PartitionGrouping::kGroupBits;
}
std::uint64_t groupInSlot(std::uint64_t slot) {
    return (slot & PartitionGrouping::kMaxLines) - 1;
}

std::int64_t workFor(std::size_t bytes) {
    return static_cast<std::int64_t>(bytes / PartitionGrouping::kBytesPerWork);
}

}  // namespace

void PartitionGrouping::start(HashedLine* lines, std::uint64_t count) {
    m_lines = lines;
    m_count = count;
    m_groups.clear();
    m_sharedGroups = 0;
    m_sharedLines = 0;
    m_placedCount = 0;
    m_unrepeatedCount = 0;
    m_groupStarts.clear();
    m_runSize = 0;
    m_numbered = 0;
    m_uncompared.clear();
    m_uncompared.reserve(memory_need::kComparedBatchLines);
    m_compared = 0;
    // Short lines with one hash have one text.
    m_exactHashBit = m_hasher.hashesShortLinesExactly() ? kExactHashBit : 0;
    m_commonGroup = kNoGroup;
    if (count == 0) {
        beginJob(Job::Done, 0);
        return;
    }
    m_slotCount = memory_need::firstGroupingSlots(count);
    m_slots.clear();
    beginJob(Job::SizingTable, 0);
}

void PartitionGrouping::beginJob(Job job, std::uint64_t count) {
    m_job = job;
    m_next = 0;
    m_jobCount = count;
}

bool PartitionGrouping::grow(std::vector<std::uint64_t>& table, std::uint64_t size,
                             std::int64_t& work) {
    // A table of gigabytes, sized in one go, would hold a slice for as long as the system
    // takes to fault it in.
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
            case Job::SizingTable:
                if (grow(m_slots, m_slotCount, work)) {
                    beginJob(Job::Numbering, m_count);
                }
                break;
            case Job::Numbering:
                if (numberLines(work)) {
                    m_job = Job::Verifying;  // numbering goes on from m_next after it
                }
                break;
            case Job::Verifying:
                if (verifyLines(work)) {
                    m_uncompared.clear();
                    m_compared = 0;
                    if (m_next == m_count) {
                        afterNumbering();
                    } else {
                        m_job = Job::Numbering;
                    }
                }
                break;
            case Job::SizingGrown:
                if (grow(m_grown, 2 * m_slotCount, work)) {
                    m_slotCount *= 2;
                    beginJob(Job::Rehashing, m_groups.size());
                }
                break;
            case Job::Rehashing:
                if (runItems(work, [&](std::uint64_t group) { rehash(group); })) {
                    m_slots.swap(m_grown);
                    releaseVector(m_grown);
                    beginJob(Job::Numbering, m_count);
                    m_next = m_numbered;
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
            case Job::Placing:
                if (runItems(work, [&](std::uint64_t k) { placeLine(k); })) {
                    beginJob(m_inPlace ? Job::Moving : Job::Marking, m_placedCount);
                    m_markedGroups = 0;
                }
                break;
            case Job::Moving:
                if (moveLines(work)) {
                    beginJob(Job::Marking, m_placedCount);
                    m_markedGroups = 0;
                }
                break;
            case Job::Marking:
                if (runItems(work, [&](std::uint64_t k) { markLine(k); })) {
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
    return m_lines[k].groupNumber();
}

bool PartitionGrouping::numberLines(std::int64_t& work) {
    for (; m_next < m_count && work > 0; ++m_next) {
        --work;
        numberLine(m_next, work);
        // At most two thirds full, so that a probe ends soon.
        if (3 * m_groups.size() > 2 * m_slotCount) {
            ++m_next;
            beginGrowing();
            return false;
        }
        if (m_uncompared.size() >= memory_need::kComparedBatchLines) {
            ++m_next;
            return true;
        }
    }
    return m_next == m_count;
}

void PartitionGrouping::numberCommonLine(HashedLine& entry) {
    // The common text's group is kept out of the table: every line of that text is marked,
    // so a line that is not has another text, whatever its hash.
    entry.clearCommonText();
    if (m_commonGroup == kNoGroup) {
        m_commonGroup = m_groups.size();
        m_groups.push_back({entry.line(), entry.hash(), 1});
        entry.openGroup(m_commonGroup);
    } else {
        m_groups[m_commonGroup].addLine();
        entry.joinGroup(m_commonGroup);
    }
}

// The jobs' loops call this, placeLine and markLine once a line; left to itself the compiler
// keeps them as calls.
[[gnu::always_inline]] inline void PartitionGrouping::numberLine(std::uint64_t k,
                                                                 std::int64_t& work) {
    // Numbering reads only the lines' hashes: their texts, which lie far apart in the file,
    // are compared afterwards, when each line's group is known and both texts can be
    // fetched ahead.
    HashedLine& entry = m_lines[k];
    if (entry.hasCommonText()) {
        numberCommonLine(entry);
        return;
    }
    const std::uint64_t hash = entry.hash();
    const std::uint64_t tag = tagOf(hash);
    const std::uint64_t mask = m_slotCount - 1;
    for (std::uint64_t pos = hash & mask;; pos = (pos + 1) & mask, --work) {
        const std::uint64_t slot = m_slots[pos];
        if (slot == kEmptySlot) {
            const std::uint64_t group = m_groups.size();
            m_groups.push_back({entry.line(), hash, 1});
            m_slots[pos] = slotOf(tag, group);
            entry.openGroup(group);
            return;
        }
        if (tagInSlot(slot) != tag) {
            continue;
        }
        const std::uint64_t group = groupInSlot(slot);
        TextGroup& found = m_groups[group];
        if (found.hash() != hash) {
            continue;
        }
        found.addLine();
        entry.joinGroup(group);
        if (found.mixesTexts()) {
            ++m_sharedLines;  // its texts differ already
        } else if ((hash & m_exactHashBit) == 0) {
            m_uncompared.push_back(k);
        }
        return;
    }
}

bool PartitionGrouping::verifyLines(std::int64_t& work) {
    // Each line is compared with its group's first: where the first's line start lies is
    // fetched well ahead, both texts a little later.
    constexpr std::size_t kStartsAhead = 24;
    constexpr std::size_t kBytesAhead = 12;
    const std::size_t count = m_uncompared.size();
    for (; m_compared < count && work > 0; ++m_compared) {
        --work;
        const std::size_t i = m_compared;
        if (i + kStartsAhead < count) {
            const HashedLine& ahead = m_lines[m_uncompared[i + kStartsAhead]];
            m_text.prefetchLineStart(ahead.line());
            m_text.prefetchLineStart(m_groups[ahead.groupNumber()].firstLine());
        }
        if (i + kBytesAhead < count) {
            const HashedLine& ahead = m_lines[m_uncompared[i + kBytesAhead]];
            m_text.prefetchLineBytes(ahead.line());
            m_text.prefetchLineBytes(m_groups[ahead.groupNumber()].firstLine());
        }
        const std::uint64_t k = m_uncompared[i];
        TextGroup& compared = m_groups[m_lines[k].groupNumber()];
        if (compared.mixesTexts()) {
            continue;
        }
        const std::string_view text = textOf(k);
        work -= workFor(text.size());
        if (!m_text.sameKey(m_text.line(compared.firstLine()), text)) {
            // Different texts with one hash share a group until sorting splits it, so that
            // however many there are, each line is still placed in one probe.
            m_sharedLines += compared.size();
            compared.markMixedTexts();
            ++m_sharedGroups;
        }
    }
    return m_compared == count;
}

void PartitionGrouping::beginGrowing() {
    // Every text found so far moves to a table twice the size; the groups' own lists are
    // made room for up to its fill, so that what the growth takes is known before it starts.
    m_numbered = m_next;
    const std::uint64_t slots = 2 * m_slotCount;
    requireMemory(MemoryUse::ScanFile, memory_need::groupingGrowth(slots), m_memoryAvailable);
    const std::uint64_t groups = slots / 3 * 2 + 1;
    m_groups.reserve(groups);
    m_groupStarts.reserve(groups);
    m_grown.clear();
    beginJob(Job::SizingGrown, 0);
}

void PartitionGrouping::rehash(std::uint64_t group) {
    if (group == m_commonGroup) {
        return;
    }
    const std::uint64_t hash = m_groups[group].hash();
    const std::uint64_t mask = m_slotCount - 1;
    std::uint64_t pos = hash & mask;
    while (m_grown[pos] != kEmptySlot) {
        pos = (pos + 1) & mask;
    }
    m_grown[pos] = slotOf(tagOf(hash), group);
}

void PartitionGrouping::afterNumbering() {
    if (m_sharedGroups == 0) {
        beginPlacing();
        return;
    }
    requireMemory(MemoryUse::ScanFile, memory_need::sortedSharedLines(m_sharedLines),
                  m_memoryAvailable);
    m_shared.clear();
    m_shared.reserve(m_sharedLines);
    beginJob(Job::GatheringShared, m_count);
}

void PartitionGrouping::beginPlacing() {
    // A partition of a usual size is placed through a list of its own; a larger one, of a few
    // texts repeated many times, is not given a list of its size.
    m_inPlace = m_count > memory_need::kPlacedListLines;
    if (!m_inPlace) {
        m_placed.clear();  // nothing is copied when it grows
        m_placed.resize(m_count);
    }
    beginJob(Job::Placing, m_count);
}

void PartitionGrouping::gatherShared(std::uint64_t k) {
    if (m_groups[groupOf(k)].mixesTexts()) {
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
    return m_text.keyBefore(leftText, rightText);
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
        sameRun = m_text.sameKey(first, textOf(k));
    }
    if (!sameRun) {
        m_runFirst = k;
        m_runFrom = from;
        m_runSize = 0;
        if (m_lines[k].opensGroup()) {
            m_runGroup = from;
        } else {
            m_runGroup = m_groups.size();
            m_groups.push_back({m_lines[k].line(), 0, 0});
            m_lines[k].openGroup(m_runGroup);
        }
    } else {
        m_lines[k].joinGroup(m_runGroup);
    }
    m_groups[m_runGroup].setSize(++m_runSize);
}

[[gnu::always_inline]] inline void PartitionGrouping::placeLine(std::uint64_t k) {
    // Lines come in line order, so a group's first line comes before its others: that is
    // where the group is given its run of places, in the order of first lines. The lines
    // seen once take the places at the back.
    HashedLine& entry = m_lines[k];
    TextGroup& group = m_groups[entry.groupNumber()];
    if (entry.opensGroup()) {
        const std::uint64_t size = group.size();
        if (size < 2) {
            group.leaveUnplaced();
        } else {
            m_groupStarts.push_back(m_placedCount);
            group.placeFrom(m_placedCount);
            m_placedCount += size;
        }
    }
    if (!m_inPlace) {
        if (group.isPlaced()) {
            m_placed[group.takePlace()] = entry.line();
        }
        return;
    }
    entry.setPlace(group.isPlaced() ? group.takePlace() : m_count - 1 - m_unrepeatedCount++);
}

bool PartitionGrouping::moveLines(std::int64_t& work) {
    // Each swap puts one line where it belongs, so the front's places are filled in at
    // most one swap a line; the lines seen once are only moved out of the way.
    while (m_next < m_placedCount && work > 0) {
        --work;
        const std::uint64_t place = m_lines[m_next].place();
        if (place == m_next) {
            ++m_next;
        } else {
            std::swap(m_lines[m_next], m_lines[place]);
        }
    }
    return m_next == m_placedCount;
}

[[gnu::always_inline]] inline void PartitionGrouping::markLine(std::uint64_t k) {
    if (!m_inPlace) {
        m_lines[k].setLine(m_placed[k]);
    }
    if (m_markedGroups < m_groupStarts.size() && m_groupStarts[m_markedGroups] == k) {
        ++m_markedGroups;
        const std::uint64_t end =
            m_markedGroups < m_groupStarts.size() ? m_groupStarts[m_markedGroups] : m_placedCount;
        m_lines[k].setGroupSize(end - k);
    }
}

}  // namespace lintwin
