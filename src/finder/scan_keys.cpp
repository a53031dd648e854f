#include "finder/scan_keys.h"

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

// Lines a unit of work finds the keys of; below a few units one thread is quicker.
constexpr std::size_t kUnitLines = 1 << 15;
constexpr std::size_t kUnitsForThreads = 4;

// The spans of every line's key, or none when a line is too long for a span, which is then
// left to a copy.
std::optional<ScanKeys::SpanTable> keySpans(const LoadedText& text, const Comparison& comparison,
                                            const MemoryProbe& memoryAvailable, std::size_t workers,
                                            const std::atomic<bool>* stop) {
    const std::size_t lineCount = text.lineCount();
    requireMemory(MemoryUse::PrepareComparison, std::uint64_t{lineCount} * sizeof(KeySpan),
                  memoryAvailable);
    ScanKeys::SpanTable spans(lineCount);
    const std::size_t units = (lineCount + kUnitLines - 1) / kUnitLines;
    WorkerPool pool(units < kUnitsForThreads ? 1
                    : workers == 0           ? WorkerPool::defaultWorkerCount()
                                             : workers);
    std::vector<ComparisonKeyPieces> pieces(pool.workerCount());
    std::atomic<bool> tooLong = false;
    // Each unit writes its own spans, so that the table's memory is first touched in parallel.
    pool.run(0, units, [&](std::size_t unit, std::size_t worker) {
        if ((stop != nullptr && stop->load(std::memory_order_relaxed)) ||
            tooLong.load(std::memory_order_relaxed)) {
            return;
        }
        const std::size_t end = std::min(lineCount, (unit + 1) * kUnitLines);
        for (std::size_t line = unit * kUnitLines; line < end; ++line) {
            const std::string_view whole = text.line(line);
            if (whole.size() > std::numeric_limits<std::uint32_t>::max()) {
                tooLong.store(true, std::memory_order_relaxed);
                return;
            }
            const auto& key = pieces[worker].of(whole, comparison);
            spans[line] = key.empty()
                              ? KeySpan{}
                              : KeySpan{static_cast<std::uint32_t>(key[0].data() - whole.data()),
                                        static_cast<std::uint32_t>(key[0].size())};
        }
    });
    if (tooLong.load(std::memory_order_relaxed)) {
        return std::nullopt;
    }
    return spans;
}

}  // namespace

bool keysAreStretches(const Comparison& comparison) {
    return !comparison.ignoreCase && comparison.keyFields.size() <= 1;
}

ScanKeys keysForScan(const LoadedText& text, const Comparison& comparison,
                     const MemoryProbe& memoryAvailable, std::size_t workers,
                     const std::atomic<bool>* stop) {
    if (keysAreStretches(comparison)) {
        if (std::optional<ScanKeys::SpanTable> spans =
                keySpans(text, comparison, memoryAvailable, workers, stop)) {
            return ScanKeys(text, std::move(*spans));
        }
    }
    const std::uint64_t scan = text.lineCount() * memory_need::scanBytesPerLine(false);
    const std::uint64_t free = memoryAvailable().value_or(UINT64_MAX);
    return ScanKeys(comparisonKeys(text, comparison, memoryAvailable, free > scan ? free - scan : 0,
                                   workers, stop));
}

}  // namespace lintwin
