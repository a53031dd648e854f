#pragma once

#include "finder/bulk_memory.h"
#include "finder/case_folder.h"
#include "finder/compared_lines.h"
#include "finder/comparison.h"
#include "finder/comparison_key_pieces.h"
#include "finder/loaded_text.h"
#include "finder/system_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

// What making keys line by line reuses from one line to the next.
struct KeyScratch {
    CaseFolder folder;
    ComparisonKeyPieces pieces;
};

// Appends the key of one line to `key`: the pieces ComparisonKeyPieces takes, then folded.
void appendComparisonKey(std::string_view line, const Comparison& comparison, KeyScratch& scratch,
                         std::string& key);

// The keys of a text's lines made as copies, folded or joined from pieces, each unit of lines
// by one worker, and one view a line into them.
class CopiedKeys {
public:
    using KeyTable = std::vector<std::string_view, UninitializedAllocator<std::string_view>>;

    CopiedKeys() = default;
    CopiedKeys(CopiedKeys&&) noexcept = default;
    CopiedKeys& operator=(CopiedKeys&&) noexcept = default;

    // The keys, line for line, of `text`, for a scan of them; both must outlive the lines.
    ComparedLines lines(const LoadedText& text) const {
        return ComparedLines(text, m_keys.data(), m_foldsAscii);
    }
    std::size_t lineCount() const { return m_keys.size(); }
    // The key of `line` as it is compared.
    std::string key(std::size_t line) const;
    // True when a stop ended their making: some keys are missing, and they are not scanned.
    bool stopped() const { return m_stopped; }

private:
    friend CopiedKeys comparisonKeys(const LoadedText&, const Comparison&, const MemoryProbe&,
                                     std::uint64_t, std::size_t, const std::atomic<bool>*);

    BulkBytes m_arena;                  // each unit's keys where its lines stand in the text
    std::vector<std::string> m_blocks;  // a unit's keys folded longer than its lines
    KeyTable m_keys;
    // Keys of ASCII stretches are left in their lines, unfolded: the lines compare them folded.
    bool m_foldsAscii = false;
    bool m_stopped = false;
};

// One key per line of `text`, such that two lines compare equal exactly when their keys do,
// as lines() compares them: scanning the keys finds the lines. `workers` threads make them,
// a unit of lines at a time (none: as many as there are processors). Throws NotEnoughMemory
// when they would not fit in what `memoryAvailable` says is free, or when, folded longer
// than the lines, they would take more than `mostBytes` in all. Once `stop` is set the keys
// end where they stand, a unit of work later at most. Keys may be read in `text`, which
// must outlive them.
CopiedKeys comparisonKeys(const LoadedText& text, const Comparison& comparison,
                          const MemoryProbe& memoryAvailable = systemMemoryAvailable,
                          std::uint64_t mostBytes = UINT64_MAX, std::size_t workers = 0,
                          const std::atomic<bool>* stop = nullptr);
CopiedKeys comparisonKeys(const LoadedText&& text, const Comparison& comparison,
                          const MemoryProbe& memoryAvailable = systemMemoryAvailable,
                          std::uint64_t mostBytes = UINT64_MAX, std::size_t workers = 0,
                          const std::atomic<bool>* stop = nullptr) = delete;

}  // namespace lintwin
