#include "finder/comparison_keys.h"

#include "finder/case_folder.h"
#include "finder/loaded_text_builder.h"
#include "finder/memory_need.h"
#include "finder/worker_pool.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin {

namespace {

// A unit of work holds at most this many lines and bytes, so that the keys made at once
// stay small beside the text however long its lines are.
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

// Whole lines [firstLine, lastLine), or of one longer line a piece of its key.
struct KeyUnit {
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    bool part = false;
    std::string_view piece;  // into the line or the field separator
    bool endsLine = false;
};

// The keys a unit gave, one after another, each whole line's ended by the terminator, and
// where each ends.
struct KeyBlock {
    std::string bytes;
    std::vector<std::size_t> ends;
};

class KeyMaker {
public:
    KeyMaker(const LoadedText& text, Comparison comparison)
        : m_text(text), m_comparison(comparison) {}

    // The units of work, in the order their keys go into the text of keys.
    std::vector<KeyUnit> units() const {
        std::vector<KeyUnit> units;
        ComparisonKeyPieces pieces;
        std::size_t line = 0;
        while (line < m_text.lineCount()) {
            if (m_text.line(line).size() <= kUnitBytes) {
                const std::size_t first = line;
                line = lastWholeLine(first);
                units.push_back(KeyUnit{first, line, false, {}});
                continue;
            }
            const std::size_t before = units.size();
            for (std::string_view piece : pieces.of(m_text.line(line), m_comparison)) {
                while (!piece.empty()) {
                    const std::size_t cut = piece.size() <= kUnitBytes ? piece.size()
                                            : m_comparison.ignoreCase
                                                ? CaseFolder::cutAfter(piece, kUnitBytes)
                                                : kUnitBytes;
                    units.push_back(KeyUnit{line, line + 1, true, piece.substr(0, cut)});
                    piece.remove_prefix(cut);
                }
            }
            if (units.size() == before) {
                units.push_back(KeyUnit{line, line + 1, true, {}});  // an empty key
            }
            units.back().endsLine = true;
            ++line;
        }
        return units;
    }

    void make(const KeyUnit& unit, KeyScratch& scratch, KeyBlock& keys) const {
        keys.bytes.clear();
        keys.ends.clear();
        if (unit.part) {
            appendPieces({unit.piece}, m_comparison, scratch.folder, keys.bytes);
            return;
        }
        const char terminator = m_text.recordEnd() == RecordEnd::Nul ? '\0' : '\n';
        for (std::size_t i = unit.firstLine; i < unit.lastLine; ++i) {
            appendComparisonKey(m_text.line(i), m_comparison, scratch, keys.bytes);
            keys.bytes += terminator;
            keys.ends.push_back(keys.bytes.size());
        }
    }

private:
    // Where a line starts, as a place in the text; the end of the text for lineCount().
    const char* startOf(std::size_t line) const {
        if (line < m_text.lineCount()) {
            return m_text.line(line).data();
        }
        const std::string_view last = m_text.line(m_text.lineCount() - 1);
        return last.data() + last.size();
    }

    // The end of a unit of whole lines from `first`, none of them longer than a unit.
    std::size_t lastWholeLine(std::size_t first) const {
        std::size_t low = first + 1;  // fits: the line is not long
        std::size_t high = std::min(first + kUnitLines, m_text.lineCount());
        const char* const start = startOf(first);
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (static_cast<std::size_t>(startOf(middle) - start) <= kUnitBytes) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    }

    const LoadedText& m_text;
    Comparison m_comparison;
};

}  // namespace

void appendComparisonKey(std::string_view line, const Comparison& comparison, KeyScratch& scratch,
                         std::string& key) {
    appendPieces(scratch.pieces.of(line, comparison), comparison, scratch.folder, key);
}

void appendComparisonKey(std::string_view line, const Comparison& comparison, CaseFolder& folder,
                         std::string& key) {
    ComparisonKeyPieces pieces;
    appendPieces(pieces.of(line, comparison), comparison, folder, key);
}

LoadedText comparisonKeys(const LoadedText& text, Comparison comparison,
                          const MemoryProbe& memoryAvailable, std::uint64_t mostBytes,
                          std::size_t workers, const std::atomic<bool>* stop) {
    const std::size_t lineCount = text.lineCount();
    WorkerPool pool(lineCount < 4 * kUnitLines && text.byteCount() < 4 * kUnitBytes ? 1
                    : workers == 0 ? WorkerPool::defaultWorkerCount()
                                   : workers);
    // The keys are about as long as the lines; each unit's keys may be up to three times
    // its bytes while they are made.
    const std::uint64_t folding = pool.workerCount() * 4 * kUnitBytes;
    const std::uint64_t need =
        memory_need::loadedText(text.byteCount() + lineCount, lineCount) + folding;
    requireMemory(MemoryUse::PrepareComparison, need, memoryAvailable);
    // Keys that fold longer than their lines grow the text of keys: counted before it grows.
    const auto requireRoom = [&](std::uint64_t peak) {
        if (peak + folding > mostBytes) {
            throw NotEnoughMemory(
                MemoryShortage{MemoryUse::PrepareComparison, peak + folding, mostBytes});
        }
    };
    requireRoom(need - folding);
    LoadedTextBuilder keys(text.recordEnd());
    keys.reserve(text.byteCount() + lineCount, lineCount);
    keys.faultInRoom(pool, stop);
    // Folding is most of the work, and each unit folds on its own.
    const KeyMaker maker(text, comparison);
    const std::vector<KeyUnit> units = maker.units();
    std::vector<KeyScratch> scratch(pool.workerCount());
    std::vector<KeyBlock> blocks(pool.workerCount());
    pool.runInOrderedWaves(
        units.size(),
        [&](std::size_t unit, std::size_t worker, std::size_t slot) {
            maker.make(units[unit], scratch[worker], blocks[slot]);
        },
        [&](std::size_t unit, std::size_t slot) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
                return false;
            }
            const KeyBlock& made = blocks[slot];
            requireRoom(keys.peakWhileAdding(made.bytes.size() + 1));
            if (units[unit].part) {
                keys.appendToLine(made.bytes);
                if (units[unit].endsLine) {
                    keys.endLine();
                }
                return true;
            }
            keys.addEndedLines(made.bytes, made.ends);
            return true;
        });
    return keys.take();
}

}  // namespace lintwin
