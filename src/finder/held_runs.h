#pragma once

#include "finder/byte_source.h"
#include "finder/comparison.h"
#include "finder/loaded_text.h"
#include "finder/run_keys.h"
#include "finder/system_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lintwin {

// The part of a run of equal consecutive lines that lies in one range of lines.
struct RunStretch {
    std::uint64_t first = 0;  // 0-based, like every line number here
    std::uint64_t count = 0;  // of its lines in the range
    std::uint64_t runFirst = 0;
    std::uint64_t runSize = 0;  // of all its lines, in this range and others
};

// The runs of two or more consecutive lines of a text held whole whose keys are equal and not
// empty, found a range of lines at a time on any thread. Only where they cross from range to
// range is worked out first, from the lines at either end of each range, so that each range
// is then walked on its own, once, holding no more than a line's key.
class HeldRuns {
public:
    // Ranges of `rangeLines` lines each, their ends compared on `workers` threads; throws
    // NotEnoughMemory when their table would not fit. `text` and `comparison` must outlive
    // the runs.
    HeldRuns(const LoadedText& text, const Comparison& comparison, std::size_t rangeLines,
             std::size_t workers, const MemoryProbe& memoryAvailable = systemMemoryAvailable);

    // A range holds at least this many lines: a range's ends cost as much as a few lines.
    static constexpr std::size_t kLeastRangeLines = 16;

    std::size_t rangeCount() const { return m_ranges.size(); }
    std::size_t linesPerRange() const { return m_rangeLines; }

    // Hands `take` each stretch of range `range` that is part of a run, in line order.
    template <typename Take>
    void forEachStretch(std::size_t range, Take&& take) const {
        const std::uint64_t begin = range * m_rangeLines;
        const std::uint64_t end = rangeEnd(range);
        RunKeys keys(m_comparison);
        const auto stretch = [&](std::uint64_t first, std::uint64_t last) {
            const std::uint64_t before = first == begin ? m_ranges[range].before : 0;
            const std::uint64_t size =
                before + (last - first) + (last == end ? m_ranges[range].after : 0);
            if (size >= 2) {
                take(RunStretch{first, last - first, first - before, size});
            }
        };
        std::string_view previous = keys.of(m_text.line(begin));
        std::uint64_t first = begin;
        for (std::uint64_t line = begin + 1; line < end; ++line) {
            const std::string_view key = keys.of(m_text.line(line));
            if (!continuesRun(previous, key)) {
                stretch(first, line);
                first = line;
            }
            previous = key;
        }
        stretch(first, end);
    }

    // What the runs hold for a text of `lineCount` lines in ranges of `rangeLines`.
    static std::uint64_t memoryNeed(std::uint64_t lineCount, std::size_t rangeLines);

private:
    // How a range's first and last stretches reach beyond it.
    struct Range {
        std::uint64_t leading = 0;   // lines of its first stretch within it
        std::uint64_t trailing = 0;  // and of its last
        bool joinsBefore = false;    // its first line goes on the run of the line before it
        std::uint64_t before = 0;    // lines of the run of its first line in ranges before
        std::uint64_t after = 0;     // and of the run of its last line in ranges after
    };

    std::uint64_t rangeEnd(std::size_t range) const {
        return std::min<std::uint64_t>((range + 1) * std::uint64_t{m_rangeLines},
                                       m_text.lineCount());
    }
    std::uint64_t rangeLines(std::size_t range) const {
        return rangeEnd(range) - range * m_rangeLines;
    }
    void findEnds(std::size_t range);
    void joinRanges();

    const LoadedText& m_text;
    const Comparison& m_comparison;
    const std::size_t m_rangeLines;
    std::vector<Range> m_ranges;
};

// The text of the regular file `source`, held whole within `budget` beside what finding and
// listing its runs on `workers` threads takes, in place where the file can be mapped. Nothing
// when it is not held so, and is to be read line by line instead: a stream, a file too large,
// one that cannot be read or is UTF-32, or one with a line too long for the reading line by
// line, or whose keys or a range's listing would not fit beside the text.
std::optional<LoadedText> holdTextForRuns(const ByteSource& source, RecordEnd recordEnd,
                                          const Comparison& comparison, std::uint64_t budget,
                                          std::size_t workers, const MemoryProbe& memoryAvailable);

}  // namespace lintwin
