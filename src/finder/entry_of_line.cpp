#include "finder/entry_of_line.h"

namespace lintwin {

std::optional<std::size_t> entryOfLine(const ScanResults& results, std::uint64_t line) {
    const std::uint64_t* lines = results.entryLines.data();
    const std::size_t count = results.entryCount();
    // Eight at a time without an early exit inside, so the compiler can compare them in
    // vector registers; the block that holds the line is then read one by one.
    constexpr std::size_t kBlock = 8;
    std::size_t at = 0;
    for (; at + kBlock <= count; at += kBlock) {
        bool any = false;
        for (std::size_t i = 0; i < kBlock; ++i) {
            any |= lines[at + i] == line;
        }
        if (any) {
            break;
        }
    }
    for (; at < count; ++at) {
        if (lines[at] == line) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace lintwin
