/*
 * Turns a byte source or a loaded text into a LineFeed, a function that pushes lines with their
 * 0-based numbers into a PartitionSet and reports how the reading ended. The returned functions
 * hold references, so the source or the text must outlive them.
 */
#include "finder/spill/line_feeds.h"

#include "finder/source_lines.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace lintwin {

LineFeed linesOfSource(ByteSource& source, RecordEnd recordEnd) {
    return [&source, recordEnd](PartitionSet& partitions, std::uint64_t longestLine) -> FeedEnd {
        const SourceLinesEnd read =
            readSourceLines(source, recordEnd, longestLine,
                            [&](std::uint64_t firstLine, std::span<const std::string_view> lines) {
                                return partitions.addLines(firstLine, lines);
                            });
        // Only the mark is reported: such a source has given no lines, so the other fields keep
        // their defaults.
        if (read.utf32) {
            FeedEnd end;
            end.utf32 = true;
            return end;
        }
        if (read.takerStopped) {
            return {};  // the partitions say why
        }
        return {.inputError = read.inputError,
                .changed = read.changed,
                .lineTooLong = read.lineTooLong,
                .tooLongLineBytes = read.tooLongLineBytes,
                .decodedFromUtf16 = read.decodedFromUtf16};
    };
}

LineFeed linesOfText(const LoadedText& text) {
    // Its lines are in memory already, however long.
    return [&text](PartitionSet& partitions, std::uint64_t /*longestLine*/) -> FeedEnd {
        // The lines follow each other in the text: they are handed over many at a time.
        constexpr std::size_t kLinesAtOnce = std::size_t{1} << 15;
        std::vector<std::string_view> lines;
        // A text of 70000 lines is handed over as 32768, 32768 and 4464 lines. An empty text makes
        // no call at all.
        for (std::size_t first = 0; first < text.lineCount(); first += kLinesAtOnce) {
            lines.clear();
            const std::size_t end = std::min(text.lineCount(), first + kLinesAtOnce);
            for (std::size_t line = first; line < end; ++line) {
                lines.push_back(text.line(line));
            }
            // A refusal just ends the loop. The returned FeedEnd does not show it, so the caller
            // has to ask the partitions.
            if (!partitions.addLines(first, lines)) {
                break;
            }
        }
        FeedEnd end;
        end.decodedFromUtf16 = text.decodedFromUtf16();
        return end;
    };
}

}  // namespace lintwin
