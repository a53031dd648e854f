#include "finder/scan_keys.h"

#include "finder/ascii_fold.h"
#include "finder/comparison_key_pieces.h"
#include "finder/comparison_keys.h"
#include "finder/memory_need.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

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

// Whether every byte of `text`'s lines is ASCII, looked at on `workers` threads a piece at a
// time. A stop ends the look, the keys then being dropped unscanned.
bool isAsciiText(const LoadedText& text, std::size_t workers, const std::atomic<bool>* stop) {
    constexpr std::uint64_t kPieceBytes = 1 << 20;
    // From the first line on: a byte order mark before it is no line's.
    const std::uint64_t first = text.empty() ? 0 : text.lineStart(0);
    const std::uint64_t bytes = text.linesEnd() - first;
    const std::uint64_t pieces = (bytes + kPieceBytes - 1) / kPieceBytes;
    WorkerPool pool(pieces < 4 ? 1 : workers == 0 ? WorkerPool::defaultWorkerCount() : workers);
    std::atomic<bool> ascii = true;
    pool.run(0, static_cast<std::size_t>(pieces), [&](std::size_t piece, std::size_t) {
        if (!ascii.load(std::memory_order_relaxed) ||
            (stop != nullptr && stop->load(std::memory_order_relaxed))) {
            return;
        }
        const std::uint64_t from = piece * kPieceBytes;
        const std::string_view part(text.data() + first + from,
                                    static_cast<std::size_t>(std::min(kPieceBytes, bytes - from)));
        if (!ascii_fold::isAscii(part)) {
            ascii.store(false, std::memory_order_relaxed);
        }
    });
    return ascii.load(std::memory_order_relaxed);
}

// Whether `comparison` compares whole lines, only ignoring case.
bool comparesWholeLines(const Comparison& comparison) {
    Comparison exactly = comparison;
    exactly.ignoreCase = false;
    return exactly.exact();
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
    // Most texts are ASCII: their keys fold as they are read, and need no copies.
    const bool stretches = keysAreStretchesBeforeFolding(comparison) &&
                           (!comparison.ignoreCase || isAsciiText(text, workers, stop));
    if (stretches && comparison.ignoreCase && comparesWholeLines(comparison)) {
        return ScanKeys::wholeLinesFolded(text);
    }
    if (stretches && spansReach(text, stop)) {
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
