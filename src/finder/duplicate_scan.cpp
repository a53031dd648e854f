#include "duplicate_scan.h"

#include "line_hash.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace lintwin {

namespace {

// A slot packs a tag from the hash's high bits over (line index + 1), 0 meaning empty.
// 2^40 lines would need a file of at least a terabyte, so 40 bits of index are plenty.
constexpr unsigned kIndexBits = 40;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;

std::uint64_t packSlot(std::uint64_t hash, std::uint64_t line) {
    return (hash >> kIndexBits << kIndexBits) | (line + 1);
}

std::uint64_t tableSizeFor(std::uint64_t lines) {
    // At most two thirds full even when every line is distinct.
    return std::bit_ceil(std::max<std::uint64_t>(16, lines + lines / 2));
}

template <typename T>
void release(std::vector<T>& storage) {
    std::vector<T>().swap(storage);
}

}  // namespace

DuplicateScan::DuplicateScan(const LoadedText& text)
    : m_text(text), m_lineCount(text.lineCount()) {
    if (m_lineCount >= kIndexMask) {
        throw std::length_error("The file has too many lines to scan");
    }
    m_slots.assign(tableSizeFor(m_lineCount), 0);
    m_slotMask = m_slots.size() - 1;
    m_sameText.assign(m_lineCount, kNoLine);
    m_groupHeads.assign((m_lineCount + 63) / 64, 0);
    if (m_lineCount == 0) {
        beginListing();
    }
}

bool DuplicateScan::step(SliceBudget& budget) {
    while (m_phase != Phase::Done) {
        switch (m_phase) {
            case Phase::Grouping: {
                const std::uint64_t end = std::min(m_grouped + kLinesPerUnit, m_lineCount);
                for (std::uint64_t first = m_grouped; first < end; first += kBatch) {
                    groupBatch(first, std::min<std::uint64_t>(kBatch, end - first));
                }
                m_grouped = end;
                if (m_grouped == m_lineCount) {
                    release(m_slots);
                    m_phase = Phase::Linking;
                }
                break;
            }
            case Phase::Linking: {
                const std::uint64_t end = std::min(m_linked + kLinesPerUnit, m_lineCount);
                linkRange(m_linked, end);
                m_linked = end;
                if (m_linked == m_lineCount) {
                    beginListing();
                }
                break;
            }
            case Phase::Listing:
                if (listGroups(budget)) {
                    return true;
                }
                release(m_sameText);
                release(m_groupHeads);
                m_phase = Phase::Done;
                return false;
            case Phase::Done:
                return false;
        }
        if (budget.spend()) {
            return m_phase != Phase::Done;
        }
    }
    return false;
}

void DuplicateScan::stop() {
    if (m_phase == Phase::Done) {
        return;
    }
    if (m_phase == Phase::Listing && m_listCursor != kNoLine) {
        // Drop the group that was only partly listed.
        m_results.entryLines.resize(m_results.groupStarts.back());
        m_results.groupStarts.pop_back();
    }
    release(m_slots);
    release(m_sameText);
    release(m_groupHeads);
    m_phase = Phase::Done;
}

void DuplicateScan::groupBatch(std::uint64_t first, std::uint64_t count) {
    // Hash a few lines ahead and prefetch their slots, so the table's cache misses overlap.
    std::uint64_t hashes[kBatch];
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::string_view line = m_text.line(first + k);
        hashes[k] = line.empty() ? 0 : hashLine(line);
        __builtin_prefetch(&m_slots[hashes[k] & m_slotMask]);
    }
    for (std::uint64_t k = 0; k < count; ++k) {
        groupLine(first + k, hashes[k]);
    }
}

void DuplicateScan::groupLine(std::uint64_t line, std::uint64_t hash) {
    const std::string_view text = m_text.line(line);
    if (text.empty()) {
        ++m_steps;  // empty lines are never compared, but each counts as a step
        return;
    }
    const std::uint64_t tag = hash >> kIndexBits;
    for (std::uint64_t pos = hash & m_slotMask;; pos = (pos + 1) & m_slotMask) {
        const std::uint64_t slot = m_slots[pos];
        if (slot == 0) {
            m_slots[pos] = packSlot(hash, line);
            ++m_steps;
            return;
        }
        if (slot >> kIndexBits != tag) {
            continue;
        }
        const std::uint64_t previous = (slot & kIndexMask) - 1;
        if (m_text.line(previous) != text) {
            continue;
        }
        if (m_sameText[previous] == kNoLine) {
            m_groupHeads[previous / 64] |= std::uint64_t{1} << (previous % 64);
        }
        m_sameText[line] = previous;
        m_slots[pos] = packSlot(hash, line);
        return;
    }
}

void DuplicateScan::linkRange(std::uint64_t first, std::uint64_t end) {
    // Turns each "previous" link into a "next" link in place: the previous line's slot was
    // already read, since it comes earlier.
    for (std::uint64_t line = first; line < end; ++line) {
        const std::uint64_t previous = m_sameText[line];
        if (previous != kNoLine) {
            m_sameText[previous] = line;
        }
    }
}

bool DuplicateScan::isGroupEnd(std::uint64_t line) const {
    const std::uint64_t next = m_sameText[line];
    return next == kNoLine || next <= line;
}

void DuplicateScan::beginListing() {
    m_grouped = m_lineCount;
    m_linked = m_lineCount;
    release(m_slots);
    m_phase = Phase::Listing;
}

bool DuplicateScan::listGroups(SliceBudget& budget) {
    auto& entries = m_results.entryLines;
    std::uint64_t sinceSpend = 0;
    for (;;) {
        if (m_listCursor == kNoLine) {
            while (m_headWord < m_groupHeads.size() && m_groupHeads[m_headWord] == 0) {
                ++m_headWord;
            }
            if (m_headWord == m_groupHeads.size()) {
                return false;
            }
            std::uint64_t& word = m_groupHeads[m_headWord];
            m_listCursor = m_headWord * 64 + static_cast<unsigned>(std::countr_zero(word));
            word &= word - 1;
            m_results.groupStarts.push_back(entries.size());
        }
        do {
            const std::uint64_t line = m_listCursor;
            entries.push_back(line);
            m_listCursor = isGroupEnd(line) ? kNoLine : m_sameText[line];
            if (++sinceSpend == kLinesPerUnit) {
                sinceSpend = 0;
                if (budget.spend()) {
                    return true;
                }
            }
        } while (m_listCursor != kNoLine);
    }
}

}  // namespace lintwin
