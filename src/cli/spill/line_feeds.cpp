#include "line_feeds.h"

#include "line_splitter.h"

#include <memory>
#include <string_view>
#include <vector>

namespace lintwin {

LineFeed linesOfSource(ByteSource& source, RecordEnd recordEnd) {
    return [&source, recordEnd](PartitionSet& partitions) -> std::optional<std::string> {
        constexpr std::size_t kReadBytes = 1 << 20;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
        LineSplitter splitter(recordEnd);
        std::vector<std::string_view> lines;
        std::uint64_t offset = 0;
        std::uint64_t lineNumber = 0;
        for (bool atEnd = false; !atEnd;) {
            const ReadOutcome outcome = source.readAt(offset, {buffer.get(), kReadBytes});
            if (outcome.failed()) {
                return outcome.error;
            }
            offset += outcome.bytesRead;
            atEnd = outcome.bytesRead == 0;
            lines.clear();
            if (atEnd) {
                splitter.finish(lines);
            } else {
                splitter.feed({buffer.get(), outcome.bytesRead}, lines);
            }
            for (const std::string_view line : lines) {
                if (!partitions.add(lineNumber++, line)) {
                    return std::nullopt;  // the partitions say why
                }
            }
        }
        return std::nullopt;
    };
}

LineFeed linesOfText(const LoadedText& text) {
    return [&text](PartitionSet& partitions) -> std::optional<std::string> {
        for (std::size_t line = 0; line < text.lineCount(); ++line) {
            if (!partitions.add(line, text.line(line))) {
                break;
            }
        }
        return std::nullopt;
    };
}

}  // namespace lintwin
