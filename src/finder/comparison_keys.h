#pragma once

#include "finder/case_folder.h"
#include "finder/comparison.h"
#include "finder/comparison_key_pieces.h"
#include "finder/loaded_text.h"
#include "finder/system_memory.h"

#include <atomic>
#include <string>
#include <string_view>

namespace lintwin {

// What making keys line by line reuses from one line to the next.
struct KeyScratch {
    CaseFolder folder;
    ComparisonKeyPieces pieces;
};

// Appends the key of one line to `key`: the pieces ComparisonKeyPieces takes, then folded.
void appendComparisonKey(std::string_view line, const Comparison& comparison, KeyScratch& scratch,
                         std::string& key);
void appendComparisonKey(std::string_view line, const Comparison& comparison, CaseFolder& folder,
                         std::string& key);

// One key per line of `text`, line for line, such that two lines compare equal exactly
// when their keys are equal: scanning the keys finds the lines. Lines of any length are
// made a bounded piece at a time, so the keys take about as much memory as the text.
// `workers` threads make them (none: as many as there are processors). Throws
// NotEnoughMemory when they would not fit in what `memoryAvailable` says is free, or when,
// folded longer than the lines, they would take more than `mostBytes` in all. Once `stop`
// is set the keys end where they stand, a unit of work later at most.
LoadedText comparisonKeys(const LoadedText& text, Comparison comparison,
                          const MemoryProbe& memoryAvailable = systemMemoryAvailable,
                          std::uint64_t mostBytes = UINT64_MAX, std::size_t workers = 0,
                          const std::atomic<bool>* stop = nullptr);

}  // namespace lintwin
