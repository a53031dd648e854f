#include "finder/scan_keys.h"

#include "finder/comparison_key_pieces.h"
#include "finder/comparison_keys.h"
#include "finder/memory_need.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lintwin {

namespace {

// Whether every line is short enough for a span to say where its key lies. A stop ends the
// look, the keys then being dropped unscanned.
bool spansReach(const LoadedText& text, const std::atomic<bool>* stop) {
    constexpr std::uint64_t kMostSpanned = std::numeric_limits<std::uint32_t>::max();
    constexpr std::size_t kLinesBetweenStops = 1 << 20;
    if (text.linesEnd() <= kMostSpanned) {
        return true;
    }
    for (std::size_t line = 0; line < text.lineCount(); ++line) {
        if (line % kLinesBetweenStops == 0 && stop != nullptr &&
            stop->load(std::memory_order_relaxed)) {
            return true;
        }
        if (text.lineStart(line + 1) - text.lineStart(line) > kMostSpanned) {
            return false;
        }
    }
    return true;
}

}  // namespace

memory_need::HeldKeys heldKeysFor(const Comparison& comparison) {
    using memory_need::HeldKeys;
    return comparison.exact()             ? HeldKeys::None
           : keysAreStretches(comparison) ? HeldKeys::Spans
                                          : HeldKeys::Copies;
}

ScanKeys keysForScan(const LoadedText& text, const Comparison& comparison,
                     const MemoryProbe& memoryAvailable, std::size_t workers,
                     const std::atomic<bool>* stop) {
    if (keysAreStretches(comparison) && spansReach(text, stop)) {
        const std::uint64_t spans = std::uint64_t{text.lineCount()} * sizeof(KeySpan);
        requireMemory(MemoryUse::PrepareComparison, spans, memoryAvailable);
        return ScanKeys(text, comparison, ScanKeys::SpanTable(text.lineCount()));
    }
    const std::uint64_t scan =
        text.lineCount() * memory_need::scanBytesPerLine(memory_need::HeldKeys::None);
    const std::uint64_t free = memoryAvailable().value_or(UINT64_MAX);
    return ScanKeys(text, comparisonKeys(text, comparison, memoryAvailable,
                                         free > scan ? free - scan : 0, workers, stop));
}

}  // namespace lintwin
