#include "result_entry.h"

#include <charconv>

namespace lintwin {

void appendResultEntry(std::string& out, std::uint64_t lineNumber, std::string_view line) {
    char digits[24];
    const auto converted = std::to_chars(digits, digits + sizeof digits, lineNumber);
    out += '[';
    out.append(digits, converted.ptr);
    out += "]\t";
    out += line;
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
