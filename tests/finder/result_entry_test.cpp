#include "result_entry.h"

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

}  // namespace
}  // namespace lintwin
