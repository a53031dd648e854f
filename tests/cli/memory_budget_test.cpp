/*
 * Checks the reading of a memory size given as text into a count of bytes, and the default budget
 * worked out from a callback that reports the system's memory.
 */
#include "cli/memory_budget.h"

#include <gtest/gtest.h>

#include <optional>

namespace lintwin {
namespace {

TEST(MemoryBudget, SizesReadAsSortReadsThem) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // A bare number counts KiB, so "100" is 102400 bytes. The last two rows overflow 64 bits in
    // different places: the first in its digits, the second when 2 * 10^10 is scaled by 2^40.
    const Case cases[] = {
        {"8M", 8 << 20},
        {"8m", 8 << 20},
        {"512K", 512 << 10},
        {"100", 100 << 10},
        {"2G", std::uint64_t{2} << 30},
        {"1T", std::uint64_t{1} << 40},
        {"4096b", 4096},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"8MB", std::nullopt},
        {"-8M", std::nullopt},
        {"1.5G", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"20000000000T", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMemorySize(c.text), c.bytes) << c.text;
    }
}

TEST(MemoryBudget, TheDefaultLeavesAMarginOfWhatTheSystemHas) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    // The margins are 1024, 64 and 50 MB: an eighth, a quarter and a half of the memory there is.
    EXPECT_EQ(defaultMemoryBudget([] { return std::optional<std::uint64_t>(8192 * kMegabyte); }),
              7168 * kMegabyte);
    EXPECT_EQ(defaultMemoryBudget([] { return std::optional<std::uint64_t>(256 * kMegabyte); }),
              192 * kMegabyte);
    EXPECT_EQ(defaultMemoryBudget([] { return std::optional<std::uint64_t>(100 * kMegabyte); }),
              50 * kMegabyte);
    EXPECT_EQ(defaultMemoryBudget([] { return std::optional<std::uint64_t>(); }), std::nullopt);
}

}  // namespace
}  // namespace lintwin
