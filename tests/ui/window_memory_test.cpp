// The memory the window's commands plan with: the system's, under the address-space limit,
// less the views' share.
#include "ui/window_memory.h"

#include <gtest/gtest.h>

namespace lintwin {
namespace {

// Runs memoryForCommands over a table of system memory and address room, either of which may be
// unknown. The smaller known value counts, less kViewsMemory.
TEST(WindowMemory, IsTheSmallerRoomLessWhatTheViewsNeed) {
    constexpr std::uint64_t kMegabyte = 1 << 20;
    constexpr std::uint64_t kViews = kViewsMemory;
    // With 1000 MB and a 300 MB limit, 300 MB less the views' share is expected. When the share
    // exceeds the 10 MB there is, the result is 0, not a wrapped unsigned number.
    const struct {
        const char* name;
        std::optional<std::uint64_t> system;
        std::optional<std::uint64_t> addressRoom;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"no limit", 1000 * kMegabyte, std::nullopt, 1000 * kMegabyte - kViews},
        {"a limit below the system's", 1000 * kMegabyte, 300 * kMegabyte, 300 * kMegabyte - kViews},
        {"a limit above it", 200 * kMegabyte, 300 * kMegabyte, 200 * kMegabyte - kViews},
        {"only a limit", std::nullopt, 300 * kMegabyte, 300 * kMegabyte - kViews},
        {"less than the views need", 10 * kMegabyte, std::nullopt, 0},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& entry : cases) {
        // An empty optional equals only another empty one, so "nothing known" cannot pass with 0.
        EXPECT_EQ(memoryForCommands(entry.system, entry.addressRoom), entry.expected) << entry.name;
    }
}

}  // namespace
}  // namespace lintwin
