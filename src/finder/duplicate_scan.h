#pragma once

#include "loaded_text.h"
#include "scan_results.h"
#include "slice_budget.h"

#include <cstdint>
#include <vector>

namespace lintwin {

// Finds every non-empty line that occurs more than once, a slice at a time.
//
// Lines are grouped through a hash table keyed by their text, in one pass over the lines,
// then every group of two or more is listed. Steps are counted as one per distinct
// non-empty text and one per empty line.
class DuplicateScan {
public:
    enum class Phase { Grouping, Linking, Listing, Done };

    // Allocates the working tables; throws std::bad_alloc when memory is short.
    explicit DuplicateScan(const LoadedText& text);

    // Works until the budget is spent or the scan is complete; false once it is complete.
    bool step(SliceBudget& budget);

    // Ends the scan early, keeping only the groups already listed in full.
    void stop();

    Phase phase() const { return m_phase; }
    std::uint64_t lineCount() const { return m_lineCount; }
    std::uint64_t linesGrouped() const { return m_grouped; }
    std::uint64_t stepsDone() const { return m_steps; }

    const ScanResults& results() const { return m_results; }
    ScanResults takeResults() { return std::move(m_results); }

private:
    static constexpr std::uint64_t kNoLine = ~std::uint64_t{0};
    static constexpr std::size_t kBatch = 16;
    static constexpr std::uint64_t kLinesPerUnit = 1 << 14;

    void groupBatch(std::uint64_t first, std::uint64_t count);
    void groupLine(std::uint64_t line, std::uint64_t hash);
    void linkRange(std::uint64_t first, std::uint64_t end);
    bool listGroups(SliceBudget& budget);
    bool isGroupEnd(std::uint64_t line) const;
    void beginListing();

    const LoadedText& m_text;
    std::uint64_t m_lineCount;
    Phase m_phase = Phase::Grouping;
    std::uint64_t m_grouped = 0;
    std::uint64_t m_linked = 0;
    std::uint64_t m_steps = 0;

    // Open-addressing table of the last line seen with each text, packed with a hash tag.
    std::vector<std::uint64_t> m_slots;
    std::uint64_t m_slotMask = 0;
    // While grouping: the previous line with the same text. After linking: the next one
    // where it is greater than the line itself, otherwise the line ends its group.
    std::vector<std::uint64_t> m_sameText;
    // One bit per line: the line is the first of a group of two or more.
    std::vector<std::uint64_t> m_groupHeads;

    // Listing position: the next head-bit word to look at and the group being listed.
    std::size_t m_headWord = 0;
    std::uint64_t m_listCursor = kNoLine;

    ScanResults m_results;
};

}  // namespace lintwin
