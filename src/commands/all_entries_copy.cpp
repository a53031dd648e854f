/*
 * Builds the clipboard text in two passes over the entries, each of which can pause when its
 * budget is spent and go on from there. The first adds up the exact sizes, and the second fills
 * room of that size, so the first must have finished before it begins. Both fetch lines group by
 * group, each with a cursor of its own. The writing pass takes a group's repeated line from the
 * output it has already filled.
 */
#include "commands/all_entries_copy.h"

#include "finder/memory_need.h"
#include "finder/result_entry.h"

#include <algorithm>
#include <cstring>

namespace lintwin {

namespace {

// How many groups ahead the next lines are asked for: their starts, then their bytes.
constexpr std::size_t kStartsAhead = 16;
constexpr std::size_t kBytesAhead = 8;

// An entry's text before its line, "[" number "]" TAB, at `head`; returns its length. Made
// apart from the text, since it is written a few bytes longer than it is.
std::size_t writeHead(char (&head)[kResultEntryFrame], std::uint64_t line) {
    // Lines are stored counted from 0 and shown from 1: a stored 41 gives [42] and a tab, 5 bytes.
    return static_cast<std::size_t>(writeResultEntryHead(head, line + 1) - head);
}

}  // namespace

AllEntriesCopy::AllEntriesCopy(const LoadedText& text, const ScanResults& results,
                               const CopiedLineText& lines, bool sameLines)
    : m_text(text), m_results(results), m_lines(lines), m_sameLines(sameLines) {}

std::string_view AllEntriesCopy::beginGroup(Groups& groups, std::size_t entry) const {
    const auto& lines = m_results.entryLines;
    if (!m_sameLines) {
        // Each entry a group of its own; the entries' lines lie anywhere in the text.
        groups.groupEnd = entry + 1;
        // The start is asked for at the longer distance, so that it is likely at hand when the
        // shorter one needs it to find the bytes.
        if (entry + kStartsAhead < lines.size()) {
            m_text.prefetchLineStart(lines[entry + kStartsAhead]);
        }
        if (entry + kBytesAhead < lines.size()) {
            m_text.prefetchLineBytes(lines[entry + kBytesAhead]);
        }
        return m_text.line(lines[entry]);
    }
    // Taken once for each group and in order: this counter, not `entry`, says which group begins.
    const std::size_t group = groups.next++;
    groups.groupEnd = m_results.groupEnd(group);
    const auto& starts = m_results.groupStarts;
    // The groups' first lines lie anywhere in the text.
    if (group + kStartsAhead < starts.size()) {
        m_text.prefetchLineStart(lines[starts[group + kStartsAhead]]);
    }
    if (group + kBytesAhead < starts.size()) {
        m_text.prefetchLineBytes(lines[starts[group + kBytesAhead]]);
    }
    return m_text.line(lines[entry]);
}

bool AllEntriesCopy::measure(SliceBudget& budget) {
    while (m_measured < entryCount()) {
        const std::size_t end = std::min(entryCount(), m_measured + kUnitEntries);
        std::uint64_t read = 0;
        for (; m_measured < end && read < kUnitBytes; ++m_measured) {
            if (m_measured == m_measuredGroups.groupEnd) {
                const std::string_view line = beginGroup(m_measuredGroups, m_measured);
                // Kept in a member, since a slice may end inside a group and the next one goes on
                // without measuring the line again.
                m_groupLine = m_lines.measure(line);
                // Lines are converted one at a time, so the largest need counts, not the sum.
                m_size.conversionBytes =
                    std::max(m_size.conversionBytes, m_groupLine.conversionBytes);
                read += line.size();
            }
            char head[kResultEntryFrame];
            // One more for the LF. Head and LF are ASCII and count alike in both encodings: [42],
            // its tab and LF make 6, and with the line abc the entry takes 9.
            const std::uint64_t frame = writeHead(head, m_results.entryLines[m_measured]) + 1;
            m_size.utf8Bytes += frame + m_groupLine.utf8Bytes;
            m_size.utf16Units += frame + m_groupLine.utf16Units;
        }
        if (budget.spend()) {
            break;
        }
    }
    return m_measured < entryCount();
}

std::uint64_t AllEntriesCopy::memoryNeed() const {
    return memory_need::clipboardText(m_size.utf8Bytes, m_size.utf16Units, m_size.conversionBytes);
}

void AllEntriesCopy::beginEntry(char* out) {
    Writing& at = m_writing;
    char head[kResultEntryFrame];
    const std::size_t headBytes = writeHead(head, m_results.entryLines[at.entry]);
    std::memcpy(out + m_writtenBytes, head, headBytes);
    m_writtenBytes += headBytes;
    at.begun = true;
    if (at.entry != m_writtenGroups.groupEnd) {
        at.source = out + at.lineAt;  // a later entry of the group
        at.lineLeft = at.lineBytes;
        return;
    }
    const std::string_view line = beginGroup(m_writtenGroups, at.entry);
    at.lineAt = m_writtenBytes;
    if (m_lines.keepsBytes(line)) {
        // Only the group's first entry copies from the text. Later ones copy from `lineAt`, where
        // the line is whole by then, as each entry is finished before the next begins.
        at.source = line.data();
        at.lineBytes = line.size();
        at.lineLeft = line.size();
        return;
    }
    char* const end = m_lines.write(line, out + m_writtenBytes);
    at.lineBytes = static_cast<std::uint64_t>(end - out) - m_writtenBytes;
    // The converted line is already in place, so write() has only its LF to add.
    at.lineLeft = 0;
    m_writtenBytes += at.lineBytes;
}

bool AllEntriesCopy::write(SliceBudget& budget, char* out) {
    Writing& at = m_writing;
    while (at.entry < entryCount()) {
        std::size_t entries = 0;
        std::uint64_t copied = 0;
        while (at.entry < entryCount() && entries < kUnitEntries && copied < kUnitBytes) {
            if (!at.begun) {
                beginEntry(out);
                // Counts a line just converted, which was written in one go; for a line still to
                // copy the difference is 0.
                copied += at.lineBytes - at.lineLeft;
            }
            const std::uint64_t room = copied < kUnitBytes ? kUnitBytes - copied : 0;
            // A line of 150000 bytes begun with a fresh unit goes in pieces of 65536, 65536 and
            // 18928. `begun` stays set between them, so the head is not written again.
            const std::uint64_t piece = std::min(at.lineLeft, room);
            if (piece > 0) {
                std::memcpy(out + m_writtenBytes, at.source + (at.lineBytes - at.lineLeft), piece);
                m_writtenBytes += piece;
                at.lineLeft -= piece;
                copied += piece;
            }
            if (at.lineLeft == 0) {
                out[m_writtenBytes++] = '\n';
                at.begun = false;
                ++at.entry;
                ++entries;
            }
        }
        if (budget.spend()) {
            break;
        }
    }
    return at.entry < entryCount();
}

}  // namespace lintwin
