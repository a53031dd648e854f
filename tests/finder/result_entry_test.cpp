#include "finder/result_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace lintwin {
namespace {

// The window makes the number and tab alone, from an empty view, and adds the shown text.
TEST(ResultEntry, IsTheBracketedNumberATabAndTheLine) {
    EXPECT_EQ(formatResultEntry(12, "foo"), "[12]\tfoo");
    EXPECT_EQ(formatResultEntry(18446744073709551615u, {}), "[18446744073709551615]\t");
    std::string entries = "x";
    appendResultEntry(entries, 1, std::string_view());
    appendResultEntry(entries, 1045, "a");
    EXPECT_EQ(entries, "x[1]\t[1045]\ta");
}

// Numbers are written without a loop below 10^8: every digit count on both sides of it.
TEST(ResultEntry, WritesEveryNumberOfDigits) {
    std::uint64_t number = 0;
    for (int digits = 1; digits <= 20; ++digits) {
        number = number * 10 + static_cast<std::uint64_t>(digits % 10);
        for (const std::uint64_t value : {number, number - number % 10}) {
            EXPECT_EQ(formatResultEntry(value, "x"), "[" + std::to_string(value) + "]\tx");
        }
    }
    for (const std::uint64_t value : {0ULL, 10ULL, 99999999ULL, 100000000ULL, 10000001ULL}) {
        EXPECT_EQ(formatResultEntry(value, "x"), "[" + std::to_string(value) + "]\tx");
    }
}

}  // namespace
}  // namespace lintwin
