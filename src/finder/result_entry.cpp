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

}  // namespace lintwin
