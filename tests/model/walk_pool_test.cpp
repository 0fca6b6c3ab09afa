// The pool of threads: every part of every job done once, and done before the job returns; how
// many threads it has.
#include "model/walk_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "model/link_walks.h"

namespace vorn {
namespace {

// What one job leaves: how often each of its parts was done.
struct tally {
  std::vector<std::atomic<int>> done;
  explicit tally(int32_t parts) : done(static_cast<std::size_t>(parts)) {}
};

void CountPart(void* context, int32_t part) {
  static_cast<tally*>(context)->done[part].fetch_add(1, std::memory_order_relaxed);
}

// Jobs of every size one right after the other, in both orders, each with its own tally that is
// gone when the job returns: every part is done once, and none of a job after it has returned (a
// worker that woke late taking a part would write into a tally no longer there, or count a part
// twice).
TEST(WalkPoolTest, EveryPartOfEveryJobIsDoneOnceBeforeTheJobReturns) {
  for (int job = 0; job < 3000; ++job) {
    const int32_t parts = 1 + job % 37;
    tally t(parts);
    RunOnWorkers(parts, CountPart, &t,
                 job % 2 == 0 ? part_order::ascending : part_order::descending);
    for (int32_t p = 0; p < parts; ++p)
      ASSERT_EQ(t.done[p].load(), 1) << "job " << job << " part " << p;
  }
}

TEST(WalkPoolTest, ThreadsFollowTheProcessorsAllowedUnlessVornThreadsNamesANumber) {
  struct threads_case {
    int processors;
    const char* asked;
    int threads;
  };
  const threads_case cases[] = {
      {1, nullptr, 1},
      {2, nullptr, 2},
      {64, nullptr, max_walk_threads},
      {0, nullptr, 1},
      {8, "1", 1},
      {1, "3", 3},
      {8, "0", 8},
      {8, "-2", 8},
      {8, "2x", 8},
      {8, "", 8},
      {8, " ", 8},
      {2, "999999999999999999999", 2},
      {2, "100", max_walk_threads},
  };
  for (const threads_case& c : cases) {
    EXPECT_EQ(WalkThreadsFor(c.processors, c.asked), c.threads)
        << c.processors << " processors, VORN_THREADS " << (c.asked ? c.asked : "unset");
  }
}

TEST(WalkPoolTest, NoPartsDoNothing) {
  RunOnWorkers(
      0, [](void*, int32_t) { FAIL(); }, nullptr);
  EXPECT_GE(WalkThreads(), 1);
}

}  // namespace
}  // namespace vorn
