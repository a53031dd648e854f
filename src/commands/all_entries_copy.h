#pragma once

#include "commands/copied_line_text.h"
#include "finder/loaded_text.h"
#include "finder/scan_results.h"
#include "finder/slice_budget.h"

#include <cstddef>
#include <cstdint>

namespace lintwin {

// The text Copy All Entries puts on the clipboard, made a slice at a time: every result entry
// as the list shows it but with its whole line, one entry a line. The text is measured whole
// before any of it is written, so that its memory is known before it is taken; it is then
// written into room of exactly its size. When all entries of a group have the same line, each
// group's line is read and converted once in each pass, and copied from there.
class AllEntriesCopy {
public:
    // A unit of work is this many entries, or fewer whose lines reach kUnitBytes; a longer
    // line is copied in pieces of that size, one a unit.
    static constexpr std::size_t kUnitEntries = 256;
    static constexpr std::uint64_t kUnitBytes = std::uint64_t{1} << 16;

    // `results` come from a scan of `text`; they, the text and `lines` must stay as they are
    // while the copy lives. `sameLines`: the scan compared lines byte for byte, so the lines
    // of a group are the same; else each entry's own line is copied.
    AllEntriesCopy(const LoadedText& text, const ScanResults& results, const CopiedLineText& lines,
                   bool sameLines = true);

    std::size_t entryCount() const { return m_results.entryCount(); }

    // Measures entries until the budget is spent; false once all are measured.
    bool measure(SliceBudget& budget);
    // Once all are measured: the text's bytes, and the memory it needs in all.
    std::uint64_t textBytes() const { return m_size.utf8Bytes; }
    std::uint64_t memoryNeed() const;
    // The most that converting one line took, beside the text, while it is written.
    std::uint64_t conversionBytes() const { return m_size.conversionBytes; }

    // Once all are measured, writes entries into `out`, the same room of textBytes() bytes at
    // every call, until the budget is spent; false once the text is whole.
    bool write(SliceBudget& budget, char* out);

    // Entries measured and written, for a meter that goes to twice entryCount().
    std::uint64_t workDone() const { return m_measured + m_writing.entry; }

private:
    // Where writing stands: the entry, and the part of its line still to copy.
    struct Writing {
        std::size_t entry = 0;
        bool begun = false;            // the entry's head is written
        const char* source = nullptr;  // the group's line, as it stands or as written first
        std::uint64_t lineAt = 0;      // where the group's line was written first
        std::uint64_t lineBytes = 0;
        std::uint64_t lineLeft = 0;  // of the entry's line, still to copy
    };
    // Where a pass over the groups stands: the next group begins at `groupEnd`.
    struct Groups {
        std::size_t next = 0;
        std::size_t groupEnd = 0;
    };

    // When `groups` have come to the first entry of a group, or to any entry when the lines
    // of a group differ: its line, with the next ones' lines asked for.
    std::string_view beginGroup(Groups& groups, std::size_t entry) const;
    // Writes the entry's head, and its line when that is converted rather than copied.
    void beginEntry(char* out);

    const LoadedText& m_text;
    const ScanResults& m_results;
    const CopiedLineText& m_lines;
    const bool m_sameLines;
    std::size_t m_measured = 0;
    Groups m_measuredGroups;
    CopiedLineText::Size m_groupLine;  // the size of the line of the group being measured
    CopiedLineText::Size m_size;       // of the entries measured, the conversion the largest
    Writing m_writing;
    Groups m_writtenGroups;
    std::uint64_t m_writtenBytes = 0;
};

}  // namespace lintwin
