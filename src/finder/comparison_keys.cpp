#include "finder/comparison_keys.h"

#include "finder/ascii_fold.h"
#include "finder/bulk_memory.h"
#include "finder/memory_need.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lintwin {

namespace {

// A unit of work holds at most this many lines and bytes, so that the keys made at once stay
// small beside the text; a longer line is a unit of its own.
constexpr std::size_t kUnitLines = 1 << 14;
constexpr std::size_t kUnitBytes = 1 << 20;
// A line whose key is read where it stands, not copied.
constexpr std::size_t kInPlace = SIZE_MAX;

// Hands the key made of `pieces` of a line to `put` a part at a time, each a piece or at most
// a unit's bytes of it folded, so that a key of any length is made in bounded room; false as
// soon as `put` is.
template <typename Put>
bool putKey(const std::vector<std::string_view>& pieces, const Comparison& comparison,
            CaseFolder& folder, std::string& folded, const Put& put) {
    for (std::string_view piece : pieces) {
        if (!comparison.ignoreCase) {
            if (!put(piece)) {
                return false;
            }
            continue;
        }
        while (!piece.empty()) {
            const std::size_t cut =
                piece.size() <= kUnitBytes ? piece.size() : CaseFolder::cutAfter(piece, kUnitBytes);
            folded.clear();
            folder.appendFolded(piece.substr(0, cut), folded);
            if (!put(std::string_view(folded))) {
                return false;
            }
            piece.remove_prefix(cut);
        }
    }
    return true;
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
    if (!comparison.ignoreCase) {
        for (const std::string_view piece : scratch.pieces.of(line, comparison)) {
            key += piece;
        }
        return;
    }
    for (const std::string_view piece : scratch.pieces.of(line, comparison)) {
        scratch.folder.appendFolded(piece, key);
    }
}

std::string CopiedKeys::key(std::size_t line) const {
    std::string key(m_keys[line]);
    if (m_foldsAscii) {
        for (char& c : key) {
            c = ascii_fold::foldByte(c);
        }
    }
    return key;
}

CopiedKeys comparisonKeys(const LoadedText& text, const Comparison& comparison,
                          const MemoryProbe& memoryAvailable, std::uint64_t mostBytes,
                          std::size_t workers, const std::atomic<bool>* stop) {
    const std::size_t lineCount = text.lineCount();
    const std::vector<std::size_t> starts = unitStarts(text);
    const std::size_t units = starts.size() - 1;
    WorkerPool pool(units < 4 ? 1 : workers == 0 ? WorkerPool::defaultWorkerCount() : workers);
    // The keys are about as long as the lines; each worker folds at most a unit's bytes at a
    // time, into up to three times as many.
    const std::uint64_t folding = pool.workerCount() * 4 * kUnitBytes;
    const std::uint64_t need = memory_need::copiedKeys(text.linesEnd(), lineCount) + folding;
    requireMemory(MemoryUse::PrepareComparison, need, memoryAvailable);
    if (need > mostBytes) {
        throw NotEnoughMemory(MemoryShortage{MemoryUse::PrepareComparison, need, mostBytes});
    }
    CopiedKeys keys;
    keys.m_foldsAscii = comparison.ignoreCase;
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
    std::vector<std::string> folded(pool.workerCount());  // a part of a key, on each worker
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
        // The unit's keys go where its lines stand while they fit there; keys folded longer
        // move to a block of the unit's own, counted as it grows past the lines.
        char* const room = keys.m_arena.get() + text.lineStart(first);
        const std::uint64_t roomBytes = startOf(text, last) - text.lineStart(first);
        std::string& own = keys.m_blocks[unit];
        bool owned = false;
        std::uint64_t size = 0;
        const auto put = [&](std::string_view part) {
            if (!owned && size + part.size() > roomBytes) {
                own.assign(room, static_cast<std::size_t>(size));
                owned = true;
            }
            if (owned) {
                const std::uint64_t over =
                    std::min<std::uint64_t>(part.size(), size + part.size() - roomBytes);
                if (grown.fetch_add(over, std::memory_order_relaxed) + over + folding > mostBytes) {
                    tooLarge.store(true, std::memory_order_relaxed);
                    return false;
                }
                own += part;
            } else if (!part.empty()) {
                std::memcpy(room + size, part.data(), part.size());
            }
            size += part.size();
            return true;
        };
        std::vector<std::size_t>& lineEnds = ends[worker];
        lineEnds.clear();
        for (std::size_t line = first; line < last; ++line) {
            // A key that is one stretch of its line stays there: runs of key fields that
            // touch, or an ASCII key folded as it is compared.
            const std::vector<std::string_view>& pieces =
                scratch[worker].pieces.of(text.line(line), comparison);
            if (pieces.empty() || (pieces.size() == 1 &&
                                   (!comparison.ignoreCase || ascii_fold::isAscii(pieces[0])))) {
                keys.m_keys[line] = pieces.empty() ? std::string_view() : pieces[0];
                lineEnds.push_back(kInPlace);
                continue;
            }
            if (!putKey(pieces, comparison, scratch[worker].folder, folded[worker], put)) {
                return;
            }
            lineEnds.push_back(static_cast<std::size_t>(size));
        }
        const char* const place = owned ? own.data() : room;
        std::size_t start = 0;
        for (std::size_t line = first; line < last; ++line) {
            const std::size_t end = lineEnds[line - first];
            if (end != kInPlace) {
                keys.m_keys[line] = std::string_view(place + start, end - start);
                start = end;
            }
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
