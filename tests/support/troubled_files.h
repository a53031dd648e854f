#pragma once

#include "support/in_memory_files.h"
#include "support/mixed_lines.h"

#include <string>

namespace lintwin::testing {

// Files whose run through scratch files must fail: "broken" fails a read, "shrunk" ends before
// its size, "long" holds lines too long for a small budget, "endless" and standard input fail
// past what such a budget could group, and "utf32" is not read. "file" is whole: its text is
// returned.
inline std::string addTroubledFiles(InMemoryFiles& files) {
    const std::string text = mixedLines(120000);
    files.add("file", text);
    files.add("broken", text).failAfter = text.size() - 1000;
    files.add("shrunk", text).reportedSize = text.size() + 1000;
    files.add("long", repeatedLine(std::string(3 << 20, 'L'), 2));
    // Reading past what the budget could group fails: the line is given up, and said to be too
    // long, though its length cannot be counted then.
    files.add("endless", std::string(16 << 20, 'E')).failAfter = 4 << 20;
    files.standardInput(std::string(16 << 20, 'E')).failAfter = 4 << 20;
    files.add("utf32", std::string("\0\0\xFE\xFF", 4) + std::string(2 << 20, '\n'));
    return text;
}

}  // namespace lintwin::testing
