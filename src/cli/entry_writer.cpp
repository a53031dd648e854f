/*
 * Turns the groups of a finished scan into output text, cut into numbered pieces that writePieces
 * asks for. Two sources share the scheme: one cuts by entry, so a group may be split between
 * pieces, the other cuts by group. Both work out their pieces from the mean line length when
 * built, then fill a PieceBuffer for a given piece number, reading the text and results without
 * changing themselves. The two functions at the end write the format's header first, then hand the
 * matching source to writePieces.
 */
#include "cli/entry_writer.h"

#include "cli/piece_writer.h"
#include "finder/result_entry.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace lintwin {

namespace {

// With its LF.
constexpr std::size_t kEntryFrame = kResultEntryFrame + 1;
// Lines looked up this many entries or groups before they are formatted.
constexpr std::size_t kStartsAhead = 16;
// Smaller than kStartsAhead, so that once a loop is under way a line's start is asked for eight
// steps before its bytes are.
constexpr std::size_t kBytesAhead = 8;

// A group ends where the next one starts; the last has no next and ends at the entry count. With
// starts 0, 2, 5 and 9 entries, group 1 ends at 5 and group 2 at 9.
std::size_t groupEnd(const ScanResults& results, std::size_t group) {
    return group + 1 < results.groupCount() ? results.groupStarts[group + 1] : results.entryCount();
}

// Formats the entries of a held scan a piece at a time, any piece on any thread.
class EntryFormatter final : public PieceSource {
public:
    EntryFormatter(const LoadedText& text, const ScanResults& results, GroupText groupText,
                   const ListingFormat& format, std::size_t pieceBytes)
        : m_text(text), m_results(results), m_groupText(groupText), m_format(format) {
        m_entriesPerPiece = recordsPerPiece(meanLineBytes(text) + kEntryFrame, pieceBytes);
        // Rounds up, so that a short last piece is counted: 10 entries at 4 a piece make (10 + 3)
        // / 4 = 3 pieces. No entries make no pieces.
        m_pieceCount = (results.entryCount() + m_entriesPerPiece - 1) / m_entriesPerPiece;
        // An estimate from the mean line, not a limit: a piece of long lines takes more, and put()
        // reserves what each part needs.
        m_pieceBytes = m_entriesPerPiece * (meanLineBytes(text) + kEntryFrame);
    }

    std::size_t pieceCount() const override { return m_pieceCount; }
    std::uint64_t pieceBytes() const override { return m_pieceBytes; }

    // Works from the piece number and members fixed at construction, so pieces may be formatted in
    // whatever order, given a buffer each.
    void format(std::size_t piece, PieceBuffer& buffer) const override {
        buffer.clear();
        const std::size_t begin = piece * m_entriesPerPiece;
        // The last piece may be short: with 10 entries at 4 a piece, piece 2 covers entries 8 and
        // 9.
        const std::size_t end = std::min(begin + m_entriesPerPiece, m_results.entryCount());
        if (m_groupText == GroupText::Shared) {
            formatShared(begin, end, buffer);
        } else {
            formatPerLine(begin, end, buffer);
        }
    }

private:
    // upper_bound finds the first start past `entry`, and the group before it holds the entry:
    // with starts 0, 2, 5, entry 4 finds index 2 and so group 1. The starts must ascend from 0, or
    // an entry could come before the first group.
    std::size_t groupOf(std::size_t entry) const {
        const auto& starts = m_results.groupStarts;
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), entry) -
                                        starts.begin() - 1);
    }
    std::size_t groupEnd(std::size_t group) const { return lintwin::groupEnd(m_results, group); }

    void put(const GroupPart& part, PieceBuffer& buffer) const {
        // write() is given no limit, so room() must cover whatever it puts out; the end it returns
        // tells commit() how much was used.
        char* const out = buffer.reserve(m_format.room(part));
        buffer.commit(m_format.write(out, part));
    }

    // Every line of a group has the group's text: only the first line of each is looked up.
    void formatShared(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::size_t groupCount = m_results.groupCount();
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        // The piece may begin inside a group, so its first group is searched for; the later ones
        // follow by counting.
        std::size_t group = groupOf(begin);
        std::size_t entry = begin;
        while (entry < end) {
            if (group + kStartsAhead < groupCount) {
                m_text.prefetchLineStart(lines[starts[group + kStartsAhead]]);
            }
            if (group + kBytesAhead < groupCount) {
                m_text.prefetchLineBytes(lines[starts[group + kBytesAhead]]);
            }
            const std::size_t wholeEnd = groupEnd(group);
            // Cuts the group where the piece ends; the next piece takes up the rest at its own
            // `begin`.
            const std::size_t partEnd = std::min(end, wholeEnd);
            // The position holds the index and size within the whole group, so that a format can
            // tell a group's opening and close across pieces. A group of entries 5 to 8 in a piece
            // that ends at 7 gives a part of two lines with index 0 and size 4; the next piece
            // gives one with index 2 and size 4.
            put({m_text.line(lines[starts[group]]),
                 lines.data() + entry,
                 lines.data() + partEnd,
                 {entry - starts[group], wholeEnd - starts[group]},
                 textEnd},
                buffer);
            entry = partEnd;
            ++group;
        }
    }

    // Looks up the text of each entry, so a part is one line long and the lookahead counts entries
    // rather than groups.
    void formatPerLine(std::size_t begin, std::size_t end, PieceBuffer& buffer) const {
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        std::size_t group = groupOf(begin);
        std::size_t wholeEnd = groupEnd(group);
        for (std::size_t entry = begin; entry < end; ++entry) {
            if (entry + kStartsAhead < end) {
                m_text.prefetchLineStart(lines[entry + kStartsAhead]);
            }
            if (entry + kBytesAhead < end) {
                m_text.prefetchLineBytes(lines[entry + kBytesAhead]);
            }
            // Groups lie end to end, so the end of one is the start of the next. A single step is
            // enough as long as no group is empty.
            if (entry == wholeEnd) {
                wholeEnd = groupEnd(++group);
            }
            put({m_text.line(lines[entry]),
                 lines.data() + entry,
                 lines.data() + entry + 1,
                 {entry - starts[group], wholeEnd - starts[group]},
                 textEnd},
                buffer);
        }
    }

    // Held by reference: the text, the results and the format must outlive this object.
    const LoadedText& m_text;
    const ScanResults& m_results;
    const GroupText m_groupText;
    const ListingFormat& m_format;
    std::size_t m_entriesPerPiece;
    std::size_t m_pieceCount;
    std::uint64_t m_pieceBytes;
};

// Formats one record a group, groups cut into pieces at group boundaries.
class GroupCountFormatter final : public PieceSource {
public:
    GroupCountFormatter(const LoadedText& text, const ScanResults& results,
                        const ListingFormat& format, std::size_t pieceBytes)
        : m_text(text), m_results(results), m_format(format) {
        // The unit is a group here, so no piece starts inside one and no search for the first
        // group is needed.
        m_groupsPerPiece = recordsPerPiece(meanLineBytes(text) + kGroupFrame, pieceBytes);
        m_pieceCount = (results.groupCount() + m_groupsPerPiece - 1) / m_groupsPerPiece;
        m_pieceBytes = m_groupsPerPiece * (meanLineBytes(text) + kGroupFrame);
    }

    std::size_t pieceCount() const override { return m_pieceCount; }
    std::uint64_t pieceBytes() const override { return m_pieceBytes; }

    void format(std::size_t piece, PieceBuffer& buffer) const override {
        buffer.clear();
        const auto& starts = m_results.groupStarts;
        const auto& lines = m_results.entryLines;
        const std::size_t groupCount = m_results.groupCount();
        const std::size_t begin = piece * m_groupsPerPiece;
        const std::size_t end = std::min(begin + m_groupsPerPiece, groupCount);
        const std::string_view held = m_text.bytes(0, m_text.byteCount());
        const char* const textEnd = held.data() + held.size();
        for (std::size_t group = begin; group < end; ++group) {
            if (group + kStartsAhead < end) {
                m_text.prefetchLineStart(lines[starts[group + kStartsAhead]]);
            }
            if (group + kBytesAhead < end) {
                m_text.prefetchLineBytes(lines[starts[group + kBytesAhead]]);
            }
            const std::uint64_t* const firstLine = &lines[starts[group]];
            // The size comes from the group starts alone; of the group's lines just the first is
            // read.
            const std::uint64_t size = groupEnd(m_results, group) - starts[group];
            const std::string_view text = m_text.line(*firstLine);
            // A group's record is its first entry with a count besides.
            std::string& record = buffer.record(
                m_format.room({text, firstLine, firstLine + 1, {0, size}, textEnd}) + kGroupFrame);
            m_format.appendGroup(record, size, *firstLine, text);
            buffer.append(record);
        }
    }

private:
    // A count, a line number and their separators, about.
    static constexpr std::size_t kGroupFrame = 24;

    const LoadedText& m_text;
    const ScanResults& m_results;
    const ListingFormat& m_format;
    std::size_t m_groupsPerPiece;
    std::size_t m_pieceCount;
    std::uint64_t m_pieceBytes;
};

}  // namespace

void writeEntries(const LoadedText& text, const ScanResults& results, GroupText groupText,
                  const ListingFormat& format, OutputStream& out, std::size_t workers,
                  PieceMemory* memory) {
    // If the header cannot be written, no piece is formatted, so entries do not follow a missing
    // header.
    if (!format.header().empty() && !out.write(format.header())) {
        return;
    }
    // pieceBytes() is called with the pointer as an argument, not through it, as `memory` may be
    // null.
    writePieces(EntryFormatter(text, results, groupText, format, PieceMemory::pieceBytes(memory)),
                out, workers, memory);
}

void writeGroupCounts(const LoadedText& text, const ScanResults& results,
                      const ListingFormat& format, OutputStream& out, std::size_t workers,
                      PieceMemory* memory) {
    if (!format.header().empty() && !out.write(format.header())) {
        return;
    }
    writePieces(GroupCountFormatter(text, results, format, PieceMemory::pieceBytes(memory)), out,
                workers, memory);
}

}  // namespace lintwin
