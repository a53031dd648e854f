#include "finder/comparison_keys.h"

#include "finder/bulk_memory.h"
#include "finder/memory_need.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <cstring>

namespace lintwin {

namespace {

// A unit of work holds at most this many lines and bytes, so that the keys made at once stay
// small beside the text; a longer line is a unit of its own.
constexpr std::size_t kUnitLines = 1 << 14;
constexpr std::size_t kUnitBytes = 1 << 20;

void appendPieces(const std::vector<std::string_view>& pieces, const Comparison& comparison,
                  CaseFolder& folder, std::string& key) {
    for (const std::string_view piece : pieces) {
        if (comparison.ignoreCase) {
            folder.appendFolded(piece, key);
        } else {
            key += piece;
        }
    }
}

// Where a line starts, as a place in the text; where the lines end for lineCount().
std::uint64_t startOf(const LoadedText& text, std::size_t line) {
    return line < text.lineCount() ? text.lineStart(line) : text.linesEnd();
}

// The first line of each unit, then lineCount(): whole lines, none of them longer than a
// unit unless it is a unit of its own.
std::vector<std::size_t> unitStarts(const LoadedText& text) {
    std::vector<std::size_t> starts;
    std::size_t line = 0;
    while (line < text.lineCount()) {
        starts.push_back(line);
        std::size_t low = line + 1;  // a line is always taken
        std::size_t high = std::min(line + kUnitLines, text.lineCount());
        const std::uint64_t start = text.lineStart(line);
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (startOf(text, middle) - start <= kUnitBytes) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        line = low;
    }
    starts.push_back(text.lineCount());
    return starts;
}

}  // namespace

void appendComparisonKey(std::string_view line, const Comparison& comparison, KeyScratch& scratch,
                         std::string& key) {
    appendPieces(scratch.pieces.of(line, comparison), comparison, scratch.folder, key);
}

CopiedKeys comparisonKeys(const LoadedText& text, const Comparison& comparison,
                          const MemoryProbe& memoryAvailable, std::uint64_t mostBytes,
                          std::size_t workers, const std::atomic<bool>* stop) {
    const std::size_t lineCount = text.lineCount();
    const std::vector<std::size_t> starts = unitStarts(text);
    const std::size_t units = starts.size() - 1;
    WorkerPool pool(units < 4 ? 1 : workers == 0 ? WorkerPool::defaultWorkerCount() : workers);
    // The keys are about as long as the lines; each worker's scratch may take three times a
    // unit's bytes while it folds.
    const std::uint64_t folding = pool.workerCount() * 4 * kUnitBytes;
    const std::uint64_t need = memory_need::copiedKeys(text.linesEnd(), lineCount) + folding;
    requireMemory(MemoryUse::PrepareComparison, need, memoryAvailable);
    if (need > mostBytes) {
        throw NotEnoughMemory(MemoryShortage{MemoryUse::PrepareComparison, need, mostBytes});
    }
    CopiedKeys keys;
    keys.m_keys.resize(lineCount);
    keys.m_blocks.resize(units);
    // A unit's keys go where its lines stand, when they fit there, as they do unless folded
    // longer: one block of memory, faulted in by the workers that fill it.
    keys.m_arena = allocateBulkBytes(static_cast<std::size_t>(text.linesEnd()));
    // Keys that fold longer than their lines are counted as they grow.
    std::atomic<std::uint64_t> grown = need - folding;
    std::atomic<bool> tooLarge = false;
    std::atomic<bool> stopped = false;
    std::vector<KeyScratch> scratch(pool.workerCount());
    std::vector<std::vector<std::size_t>> ends(pool.workerCount());
    std::vector<std::string> unitKeys(pool.workerCount());  // a unit's keys, on each worker
    pool.run(0, units, [&](std::size_t unit, std::size_t worker) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            stopped.store(true, std::memory_order_relaxed);
            return;
        }
        if (tooLarge.load(std::memory_order_relaxed)) {
            return;
        }
        const std::size_t first = starts[unit];
        const std::size_t last = starts[unit + 1];
        std::string& made = unitKeys[worker];
        made.clear();
        std::vector<std::size_t>& lineEnds = ends[worker];
        lineEnds.clear();
        for (std::size_t line = first; line < last; ++line) {
            appendComparisonKey(text.line(line), comparison, scratch[worker], made);
            lineEnds.push_back(made.size());
        }
        const std::uint64_t at = text.lineStart(first);
        const std::uint64_t lines = startOf(text, last) - at;
        const char* place = keys.m_arena.get() + at;
        if (made.size() <= lines) {
            if (!made.empty()) {
                std::memcpy(keys.m_arena.get() + at, made.data(), made.size());
            }
        } else {
            if (grown.fetch_add(made.size() - lines, std::memory_order_relaxed) + folding +
                    (made.size() - lines) >
                mostBytes) {
                tooLarge.store(true, std::memory_order_relaxed);
                return;
            }
            keys.m_blocks[unit] = made;
            place = keys.m_blocks[unit].data();
        }
        std::size_t start = 0;
        for (std::size_t line = first; line < last; ++line) {
            const std::size_t end = lineEnds[line - first];
            keys.m_keys[line] = std::string_view(place + start, end - start);
            start = end;
        }
    });
    if (tooLarge.load(std::memory_order_relaxed)) {
        throw NotEnoughMemory(MemoryShortage{MemoryUse::PrepareComparison,
                                             grown.load(std::memory_order_relaxed) + folding,
                                             mostBytes});
    }
    keys.m_stopped = stopped.load(std::memory_order_relaxed);
    return keys;
}

}  // namespace lintwin
