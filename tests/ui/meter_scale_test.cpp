/*
 * Checks how a range of 64-bit progress values is mapped to the int range of a progress bar: each
 * case sets a range and then compares the bar's maximum and the position of a value, with values
 * outside the range held at its ends.
 */
#include "ui/meter_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lintwin {
namespace {

TEST(MeterScale, ShowsProgressWithinTheMetersIntRange) {
    // Too wide for an int, so the expected values divide by a whole step: 2^40 / INT32_MAX + 1 is
    // 513, which gives a bar maximum of 2143297520 and half of that, 1071648760, for the middle
    // value.
    constexpr std::uint64_t kBig = std::uint64_t{1} << 40;
    const struct {
        const char* name;
        std::uint64_t minimum;
        std::uint64_t maximum;
        std::uint64_t value;
        int barMaximum;
        int barValue;
    } cases[] = {
        {"fits", 0, 1000, 250, 1000, 250},
        {"offset minimum", 500, 1500, 1000, 1000, 500},
        {"value above the range", 0, 10, 99, 10, 10},
        {"value below the range", 5, 10, 1, 5, 0},
        {"empty range", 7, 7, 7, 0, 0},
        {"wider than int", 0, kBig, kBig / 2, static_cast<int>(kBig / (kBig / INT32_MAX + 1)),
         static_cast<int>(kBig / 2 / (kBig / INT32_MAX + 1))},
        {"widest", 0, std::numeric_limits<std::uint64_t>::max(),
         std::numeric_limits<std::uint64_t>::max(),
         static_cast<int>(std::numeric_limits<std::uint64_t>::max() /
                          (std::numeric_limits<std::uint64_t>::max() / INT32_MAX + 1)),
         static_cast<int>(std::numeric_limits<std::uint64_t>::max() /
                          (std::numeric_limits<std::uint64_t>::max() / INT32_MAX + 1))},
    };
    for (const auto& range : cases) {
        SCOPED_TRACE(range.name);
        MeterScale scale;
        scale.setRange(range.minimum, range.maximum);
        EXPECT_EQ(scale.barMaximum(), range.barMaximum);
        EXPECT_EQ(scale.barValue(range.value), range.barValue);
        EXPECT_GE(scale.barMaximum(), 0);
        // The end of the range must fill the bar exactly, whatever the division rounds away.
        EXPECT_EQ(scale.barValue(range.maximum), scale.barMaximum());
    }
}

}  // namespace
}  // namespace lintwin
