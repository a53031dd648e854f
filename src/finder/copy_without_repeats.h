#pragma once

#include "finder/loaded_text.h"
#include "finder/removal_rule.h"
#include "finder/scan_results.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// A text's file with the occurrences of its repeated lines that a RemovalRule names taken out,
// each together with its terminator: by default every later occurrence. What stays keeps file
// order with its own bytes and terminators; a byte order mark stays, and a last line without
// terminator stays without one. The lines taken out are among the scan's entries (by default
// all but each group's first), so the results list shows what goes. A UTF-16 file's bytes are
// copied as they stand too, whatever they decode to: its lines are placed in them by counting what
// the decoder read for each.
class CopyWithoutRepeats {
public:
    // Receives the copy a piece at a time, in order; returns false when it cannot take more.
    using Writer = std::function<bool(std::string_view bytes)>;

    // `results` come from a complete scan of `text`, or of keys made line for line from it;
    // both must outlive this copy. A text decoded from UTF-16 holds its file's bytes.
    CopyWithoutRepeats(const LoadedText& text, const ScanResults& results, RemovalRule rule = {});

    std::uint64_t removedLineCount() const { return m_removedCount; }
    // The lines the rule counts as repeats, those it keeps among them too: the scan's entries,
    // or for adjacentOnly those in runs.
    std::uint64_t repeatedLineCount() const { return m_repeatedCount; }

    // Writes the copy. False as soon as `write` refuses a piece.
    bool writeTo(const Writer& write) const;

    // The same a part at a time, parts in order, for a writer that returns to an event loop
    // in between: each part is a run of at most kLinesPerPart lines, and there is at least one.
    static constexpr std::size_t kLinesPerPart = std::size_t{1} << 16;
    std::size_t partCount() const;
    bool writePart(std::size_t part, const Writer& write) const;

    // Whether writeLines() can copy the text: its bytes are its file's.
    bool copiesLines() const { return !m_text.decodedFromUtf16(); }
    // Calls `write` with each run of kept bytes of lines [firstLine, endLine) as the text holds
    // them, gathering nothing, so any lines may be written on any thread at once. Both are
    // multiples of kLinesPerWord, or `endLine` is past the last line; line 0 starts at the
    // first byte held.
    static constexpr std::size_t kLinesPerWord = 64;
    bool writeLines(std::size_t firstLine, std::size_t endLine, const Writer& write) const;

private:
    void removeGroup(std::span<const std::uint64_t> lines, RemovalRule::Kept kept);
    void remove(std::span<const std::uint64_t> lines);
    template <typename Emit>
    bool forEachKeptRange(std::size_t firstLine, std::size_t endLine, const Emit& emit) const;
    bool writeBytes(std::size_t part, const Writer& write) const;
    bool writeUtf16(std::size_t part, const Writer& write) const;

    const LoadedText& m_text;
    std::vector<std::uint64_t> m_removed;  // one bit per line, set for the lines taken out
    std::uint64_t m_removedCount = 0;
    std::uint64_t m_repeatedCount = 0;
    // For a UTF-16 file: where in it each part's first line starts.
    std::vector<std::uint64_t> m_partFileStarts;
    mutable std::string m_piece;  // what is gathered for the writer, part after part
};

}  // namespace lintwin
