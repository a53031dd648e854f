/*
 * Checks how much memory is said to be available, by laying out proc and cgroup files under a
 * made-up root and asking for the amount there. The helpers write numbers in the units the kernel
 * uses, kB for meminfo and bytes for cgroup files, while the cases speak of MiB. The smallest of
 * what meminfo and the groups leave is expected, or nothing if no file can be read. One last test
 * asks the real system.
 */
#include "finder/system_memory.h"

#include "support/fake_system_root.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lintwin {
namespace {

using testing::FakeRoot;
using testing::Files;

constexpr std::uint64_t kMiB = 1 << 20;

// Only MemAvailable varies: 5000 MiB is written as 5120000 kB. MemFree, about 120 MiB, is there to
// be passed over, as taking it would make the results far too small.
std::string meminfo(std::uint64_t availableMiB) {
    return "MemTotal:       33554432 kB\nMemFree:          123456 kB\nMemAvailable:   " +
           std::to_string(availableMiB * 1024) + " kB\nBuffers:           1024 kB\n";
}

std::string bytes(std::uint64_t mebibytes) {
    return std::to_string(mebibytes * kMiB) + "\n";
}

struct MemoryCase {
    const char* name;
    Files files;
    std::optional<std::uint64_t> expectedMiB;
};

const std::string kUnifiedGroup = "sys/fs/cgroup/app.slice/run.scope/";
const std::string kMemoryGroup = "sys/fs/cgroup/memory/jobs/42/";

// A group leaves its limit less its usage, and inactive file pages do not count as used: 1000 -
// (300 - 100) = 800. Usage above the limit leaves 0, not a wrapped number. In the namespace case
// the mount's root /box is taken off /box/inner, which leads to groups/inner. In MemoryController
// the total_inactive_file line counts, not inactive_file: 2000 - (900 - 400) = 1500.
const MemoryCase kCases[] = {
    {"NothingReadable", {}, std::nullopt},
    {"OnlyMeminfo", {{"proc/meminfo", meminfo(5000)}}, 5000},
    {"UnifiedLimitBelowMeminfo",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "memory.max", bytes(1000)},
      {kUnifiedGroup + "memory.current", bytes(300)},
      {kUnifiedGroup + "memory.stat", "anon 1\nfile 200\ninactive_file " + bytes(100)}},
     800},
    {"UnifiedWithoutLimit",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "memory.max", "max\n"},
      {kUnifiedGroup + "memory.current", bytes(300)}},
     5000},
    {"MeminfoBelowUnifiedLimit",
     {{"proc/meminfo", meminfo(500)},
      {"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "memory.max", bytes(1000)},
      {kUnifiedGroup + "memory.current", bytes(300)}},
     500},
    {"ParentGroupTighter",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "memory.max", bytes(3000)},
      {kUnifiedGroup + "memory.current", bytes(300)},
      {"sys/fs/cgroup/app.slice/memory.max", bytes(2000)},
      {"sys/fs/cgroup/app.slice/memory.current", bytes(1800)}},
     200},
    {"UsageAboveLimit",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "memory.max", bytes(1000)},
      {kUnifiedGroup + "memory.current", bytes(1200)}},
     0},
    {"UnifiedMountedElsewhereInANamespace",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "0::/box/inner\n"},
      {"proc/self/mountinfo",
       "22 1 0:21 / / rw,relatime - ext4 /dev/sda1 rw\n"
       "30 22 0:26 /box /groups rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n"},
      {"groups/inner/memory.max", bytes(700)},
      {"groups/inner/memory.current", bytes(100)}},
     600},
    {"MemoryController",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "5:cpu,cpuacct:/\n4:memory:/jobs/42\n0::/\n"},
      {kMemoryGroup + "memory.limit_in_bytes", bytes(2000)},
      {kMemoryGroup + "memory.usage_in_bytes", bytes(900)},
      {kMemoryGroup + "memory.stat", "cache 1\ninactive_file 5\ntotal_inactive_file " + bytes(400)},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", bytes(4000)}},
     1500},
    {"MemoryControllerMountedByName",
     {{"proc/meminfo", meminfo(5000)},
      {"proc/self/cgroup", "4:memory:/jobs/42\n"},
      {"proc/self/mountinfo",
       "36 32 0:33 / /cg/mem rw,relatime - cgroup cgroup rw,memory\n"
       "33 32 0:30 / /cg/cpu rw,relatime - cgroup cgroup rw,cpu\n"},
      {"cg/mem/jobs/42/memory.limit_in_bytes", bytes(900)},
      {"cg/mem/jobs/42/memory.usage_in_bytes", bytes(100)}},
     800},
};

class SystemMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SystemMemory, TakesTheTightestLimit) {
    const MemoryCase& given = GetParam();
    const FakeRoot root(given.files);
    const std::optional<std::uint64_t> available = memoryAvailableUnder(root.path());
    // Nothing readable must stay apart from 0, which UsageAboveLimit expects: no answer is not the
    // same as no memory left.
    if (!given.expectedMiB) {
        EXPECT_EQ(available, std::nullopt);
    } else {
        EXPECT_EQ(available, *given.expectedMiB * kMiB);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemMemory, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameterized tests are registered as Cases/SystemMemory, so this plain test can share their
// suite name.
TEST(SystemMemory, TheRealSystemAnswers) {
    // Every machine the tool runs on has a /proc/meminfo.
    const std::optional<std::uint64_t> available = systemMemoryAvailable();
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0u);
}

}  // namespace
}  // namespace lintwin
