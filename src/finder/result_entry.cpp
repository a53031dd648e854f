/*
 * Builds the text of result entries and leads from a result back to its source line. Formatting
 * goes through appending to one raw writer, which relies on its caller for room. The two lookups
 * chain: an empty answer from the first gives an empty one from the second.
 */
#include "finder/result_entry.h"

#include <cstring>

namespace lintwin {

char* writeResultEntry(char* out, std::uint64_t lineNumber, std::string_view line) {
    out = writeResultEntryHead(out, lineNumber);
    if (!line.empty()) {  // an empty view may have no data pointer, which memcpy must not get
        std::memcpy(out, line.data(), line.size());
    }
    return out + line.size();
}

void appendResultEntry(std::string& out, std::uint64_t lineNumber, std::string_view line) {
    const std::size_t before = out.size();
    out.resize(before + line.size() + kResultEntryFrame);
    out.resize(static_cast<std::size_t>(writeResultEntry(out.data() + before, lineNumber, line) -
                                        out.data()));
}

std::string formatResultEntry(std::uint64_t lineNumber, std::string_view line) {
    std::string entry;
    entry.reserve(line.size() + 24);
    appendResultEntry(entry, lineNumber, line);
    return entry;
}

std::optional<std::size_t> sourceLineOfResult(const ScanResults& results, std::size_t entry) {
    if (entry >= results.entryCount()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(results.entryLines[entry]);
}

std::optional<std::string_view> sourceLineText(const LoadedText& source,
                                               std::optional<std::size_t> line) {
    if (!line || *line >= source.lineCount()) {
        return std::nullopt;
    }
    return source.line(*line);
}

}  // namespace lintwin
