#pragma once

#include "result_entry.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lintwin::testing {

// The line rule read plainly, byte by byte: LF, CR or CR LF end a line; a UTF-8 byte order
// mark at the start is not text; a last line without terminator still counts.
inline std::vector<std::string> splitPlainly(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// What a scan must find, defined plainly: every non-empty text seen twice or more, groups in
// the order of their first lines, each group in line order; one step per distinct non-empty
// text and per empty line.
struct ExpectedScan {
    std::vector<std::string> entries;
    std::uint64_t steps = 0;
};

inline ExpectedScan scanPlainly(const std::vector<std::string_view>& lines) {
    std::map<std::string_view, std::vector<std::size_t>> linesByText;
    std::vector<std::string_view> firstSeen;
    ExpectedScan expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            ++expected.steps;
            continue;
        }
        auto& occurrences = linesByText[line];
        if (occurrences.empty()) {
            firstSeen.push_back(line);
            ++expected.steps;
        }
        occurrences.push_back(i);
    }
    for (const std::string_view line : firstSeen) {
        const auto& occurrences = linesByText[line];
        if (occurrences.size() > 1) {
            for (const std::size_t i : occurrences) {
                expected.entries.push_back(formatResultEntry(i + 1, line));
            }
        }
    }
    return expected;
}

}  // namespace lintwin::testing
