#include "finder/held_runs.h"

#include "finder/adjacent_runs.h"
#include "finder/memory_need.h"
#include "finder/slice_budget.h"
#include "finder/text_loader.h"
#include "finder/worker_pool.h"

namespace lintwin {

namespace {

// Below this many ranges the threads cost more than they save.
constexpr std::size_t kRangesForThreads = 4;

// A source the loader reads without owning it: when the text is not held, the caller reads
// it again from its start.
class BorrowedSource final : public ByteSource {
public:
    explicit BorrowedSource(const ByteSource& source) : m_source(source) {}

    ReadOutcome readAt(std::uint64_t offset, std::span<char> buffer) const override {
        return m_source.readAt(offset, buffer);
    }
    std::uint64_t expectedSize() const override { return m_source.expectedSize(); }
    bool isStream() const override { return m_source.isStream(); }
    std::unique_ptr<MappedBytes> map() const override { return m_source.map(); }
    bool changedSinceOpened() const override { return m_source.changedSinceOpened(); }

private:
    const ByteSource& m_source;
};

// The longest line whose runs HeldRuns finds and lists within `budget` beside the text and
// the ranges' table: a worker holds two keys of a line, each folded up to three times as long,
// unless the keys lie in the lines; and a range listed as a piece holds its lines, at least
// kLeastRangeLines of them, in a buffer grown by doubling beside the one it had.
std::uint64_t heldRunsLongestLine(const LoadedText& text, const Comparison& comparison,
                                  std::uint64_t budget, std::size_t workers) {
    constexpr std::uint64_t kKeyCopies = 2 * 3;
    constexpr std::uint64_t kListedCopies = 3 * HeldRuns::kLeastRangeLines;
    const std::uint64_t keyCopies =
        RunKeys(comparison).keysInLines() ? 0 : std::max<std::size_t>(workers, 1) * kKeyCopies;
    const std::uint64_t held = memory_need::loadedText(text.byteCount(), text.lineCount()) +
                               HeldRuns::memoryNeed(text.lineCount(), HeldRuns::kLeastRangeLines);
    return (budget > held ? budget - held : 0) / (kListedCopies + keyCopies);
}

// Its terminator counted.
bool hasLineLongerThan(const LoadedText& text, std::uint64_t bytes) {
    if (text.linesEnd() <= bytes) {
        return false;
    }
    for (std::size_t line = 0; line < text.lineCount(); ++line) {
        if (text.lineStart(line + 1) - text.lineStart(line) > bytes) {
            return true;
        }
    }
    return false;
}

}  // namespace

HeldRuns::HeldRuns(const LoadedText& text, const Comparison& comparison, std::size_t rangeLines,
                   std::size_t workers, const MemoryProbe& memoryAvailable)
    : m_text(text), m_comparison(comparison), m_rangeLines(std::max(rangeLines, kLeastRangeLines)) {
    requireMemory(MemoryUse::ListDuplicates, memoryNeed(text.lineCount(), m_rangeLines),
                  memoryAvailable);
    m_ranges.resize((text.lineCount() + m_rangeLines - 1) / m_rangeLines);
    WorkerPool pool(m_ranges.size() < kRangesForThreads ? 1 : workers);
    pool.run(0, m_ranges.size(), [&](std::size_t range, std::size_t) { findEnds(range); });
    joinRanges();
}

std::uint64_t HeldRuns::memoryNeed(std::uint64_t lineCount, std::size_t rangeLines) {
    const std::uint64_t lines = std::max(rangeLines, kLeastRangeLines);
    return (lineCount + lines - 1) / lines * sizeof(Range);
}

void HeldRuns::findEnds(std::size_t index) {
    Range& range = m_ranges[index];
    const std::uint64_t begin = index * std::uint64_t{m_rangeLines};
    const std::uint64_t end = rangeEnd(index);
    RunKeys keys(m_comparison);
    // The keys of a line and the one before it are valid together, whichever way they go.
    const auto stretchFrom = [&](std::uint64_t line, std::int64_t step, std::uint64_t most) {
        std::string_view previous = keys.of(m_text.line(line));
        std::uint64_t lines = 1;
        while (lines < most) {
            const std::string_view key =
                keys.of(m_text.line(line + static_cast<std::uint64_t>(step) * lines));
            if (!continuesRun(previous, key)) {
                break;
            }
            previous = key;
            ++lines;
        }
        return lines;
    };
    if (index > 0) {
        const std::string_view before = keys.of(m_text.line(begin - 1));
        range.joinsBefore = continuesRun(before, keys.of(m_text.line(begin)));
    }
    range.leading = stretchFrom(begin, 1, end - begin);
    range.trailing =
        range.leading == end - begin ? range.leading : stretchFrom(end - 1, -1, end - begin);
}

void HeldRuns::joinRanges() {
    for (std::size_t index = 1; index < m_ranges.size(); ++index) {
        Range& range = m_ranges[index];
        const Range& previous = m_ranges[index - 1];
        if (range.joinsBefore) {
            range.before = previous.trailing +
                           (previous.trailing == rangeLines(index - 1) ? previous.before : 0);
        }
    }
    for (std::size_t index = m_ranges.size(); index-- > 1;) {
        const Range& range = m_ranges[index];
        Range& previous = m_ranges[index - 1];
        if (range.joinsBefore) {
            previous.after = range.leading + (range.leading == rangeLines(index) ? range.after : 0);
        }
    }
}

std::optional<LoadedText> holdTextForRuns(const ByteSource& source, RecordEnd recordEnd,
                                          const Comparison& comparison, std::uint64_t budget,
                                          std::size_t workers, const MemoryProbe& memoryAvailable) {
    if (source.isStream()) {
        return std::nullopt;
    }
    LoadedText text;
    {
        TextLoader loader(std::make_unique<BorrowedSource>(source), text, memoryAvailable,
                          recordEnd);
        // The ranges' table, for ranges of the fewest lines.
        constexpr std::uint64_t kLines = HeldRuns::kLeastRangeLines;
        loader.limitHolding(budget, (HeldRuns::memoryNeed(kLines, kLines) + kLines - 1) / kLines,
                            0);
        loader.dropFileBytes();
        loader.mapFile();
        runToEnd(loader);
        if (loader.state() != TextLoader::State::Loaded) {
            return std::nullopt;
        }
    }
    if (hasLineLongerThan(text, std::min(runsLongestLine(budget),
                                         heldRunsLongestLine(text, comparison, budget, workers)))) {
        return std::nullopt;
    }
    return text;
}

}  // namespace lintwin
