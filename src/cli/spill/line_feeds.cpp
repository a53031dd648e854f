/*
 * Makes the two kinds of feed that hand lines, with their numbers, to a PartitionSet in batches.
 * One reads a source block by block and splits it as it goes, so the input need not fit in memory;
 * the other passes on views of a text already loaded. Both number lines from 0 and stop at the
 * first batch the partitions refuse.
 */
#include "line_feeds.h"

#include "line_splitter.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace lintwin {

// The feed keeps a reference to `source`, which must outlive it; the offset and the line number
// start afresh with each call.
LineFeed linesOfSource(ByteSource& source, RecordEnd recordEnd) {
    return [&source, recordEnd](PartitionSet& partitions, std::uint64_t longestLine) -> FeedEnd {
        constexpr std::size_t kReadBytes = 1 << 20;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
        LineSplitter splitter(recordEnd, longestLine);
        // These are views, not copies, so each batch is handed over before the next read
        // overwrites the buffer.
        std::vector<std::string_view> lines;
        std::uint64_t offset = 0;
        std::uint64_t lineNumber = 0;
        for (bool atEnd = false; !atEnd;) {
            const ReadOutcome outcome = source.readAt(offset, {buffer.get(), kReadBytes});
            if (outcome.failed()) {
                return {.inputError = outcome.error};
            }
            offset += outcome.bytesRead;
            // Only a read of zero bytes ends the input, a short one does not; that last round lets
            // finish() add what the splitter still holds.
            atEnd = outcome.bytesRead == 0;
            lines.clear();
            if (atEnd) {
                splitter.finish(lines);
            } else {
                splitter.feed({buffer.get(), outcome.bytesRead}, lines);
            }
            if (splitter.lineTooLong()) {
                return {.inputError = std::nullopt, .lineTooLong = true};
            }
            if (!partitions.addLines(lineNumber, lines)) {
                return {};  // the partitions say why
            }
            lineNumber += lines.size();
        }
        return {};
    };
}

LineFeed linesOfText(const LoadedText& text) {
    // Its lines are in memory already, however long.
    return [&text](PartitionSet& partitions, std::uint64_t /*longestLine*/) -> FeedEnd {
        // The lines follow each other in the text: they are handed over many at a time.
        constexpr std::size_t kLinesAtOnce = std::size_t{1} << 15;
        std::vector<std::string_view> lines;
        // 70000 lines go over in batches starting at 0, 32768 and 65536, the last with 4464 lines.
        for (std::size_t first = 0; first < text.lineCount(); first += kLinesAtOnce) {
            lines.clear();
            const std::size_t end = std::min(text.lineCount(), first + kLinesAtOnce);
            for (std::size_t line = first; line < end; ++line) {
                lines.push_back(text.line(line));
            }
            if (!partitions.addLines(first, lines)) {
                break;
            }
        }
        return {};
    };
}

}  // namespace lintwin
