/*
 * Checks how many CPUs a process may use, from two sides. The quota cases lay out a made-up system
 * root with cgroup files, ask for the quota under it and compare whole CPUs, or nothing where no
 * quota applies. The affinity test works on the real system instead: it narrows the calling thread
 * to one CPU, counts, and puts the old mask back.
 */
#include "finder/system_cpus.h"

#include "finder/worker_pool.h"
#include "support/fake_system_root.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <string>

namespace lintwin {
namespace {

using testing::FakeRoot;
using testing::Files;

struct QuotaCase {
    const char* name;
    Files files;
    std::optional<std::size_t> expectedCpus;
};

const std::string kUnifiedGroup = "sys/fs/cgroup/app.slice/run.scope/";

// A quota is divided by its period and rounded up: 150000 / 100000 gives 2, and 20000 / 100000
// gives 1. With a parent group the smaller result counts, 3 rather than 8. In the last case the
// memory mount holds a quota of one CPU, so taking the wrong mount gives 1 in place of 4.
const QuotaCase kCases[] = {
    {"NothingReadable", {}, std::nullopt},
    {"UnifiedWithoutQuota",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "cpu.max", "max 100000\n"}},
     std::nullopt},
    {"UnifiedQuotaRoundedUp",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "cpu.max", "150000 100000\n"}},
     2},
    {"QuotaBelowOneCpuStillGivesOne",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "cpu.max", "20000 100000\n"}},
     1},
    {"ParentGroupTighter",
     {{"proc/self/cgroup", "0::/app.slice/run.scope\n"},
      {kUnifiedGroup + "cpu.max", "800000 100000\n"},
      {"sys/fs/cgroup/app.slice/cpu.max", "300000 100000\n"}},
     3},
    {"CpuControllerWithoutQuota",
     {{"proc/self/cgroup", "5:cpu,cpuacct:/jobs/7\n"},
      {"sys/fs/cgroup/cpu,cpuacct/jobs/7/cpu.cfs_quota_us", "-1\n"},
      {"sys/fs/cgroup/cpu,cpuacct/jobs/7/cpu.cfs_period_us", "100000\n"}},
     std::nullopt},
    {"CpuControllerMountedByName",
     {{"proc/self/cgroup", "5:cpu,cpuacct:/jobs/7\n4:memory:/jobs/7\n"},
      {"proc/self/mountinfo",
       "36 32 0:33 / /cg/mem rw,relatime - cgroup cgroup rw,memory\n"
       "33 32 0:30 / /cg/cpu rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"},
      {"cg/cpu/jobs/7/cpu.cfs_quota_us", "400000\n"},
      {"cg/cpu/jobs/7/cpu.cfs_period_us", "100000\n"},
      {"cg/mem/jobs/7/cpu.cfs_quota_us", "100000\n"},
      {"cg/mem/jobs/7/cpu.cfs_period_us", "100000\n"}},
     4},
};

class CpuQuota : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(CpuQuota, TakesTheTightestQuota) {
    const QuotaCase& given = GetParam();
    const FakeRoot root(given.files);
    EXPECT_EQ(cpuQuotaUnder(root.path()), given.expectedCpus);
}

INSTANTIATE_TEST_SUITE_P(Cases, CpuQuota, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemCpus, FollowTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t cpusOnOne = systemCpusUsable();
    // The mask is restored before the checks, since the last two of them are about the full mask
    // and later tests in this process inherit it.
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);

    EXPECT_EQ(cpusOnOne, 1u);
    EXPECT_GE(systemCpusUsable(), 1u);
    EXPECT_LE(WorkerPool::defaultWorkerCount(), static_cast<std::size_t>(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace lintwin
