// The pool of threads: every part of every job done once, and done before the job returns, with
// however many threads take part; how many threads it has.
#include "model/walk_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <thread>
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

// Parts of uneven length, the long ones held up as a thread the system keeps waiting holds up
// its part: others steal the rest of its share, and the pool, timing the jobs, tries fewer
// threads and more, leaving workers out and letting them in again. Through all of it every part
// is done once, and what each part wrote is there when its job returns.
TEST(WalkPoolTest, PartsOfUnevenLengthAreDoneOnceWhileThePoolTriesOtherNumbersOfThreads) {
  struct uneven_job {
    tally counts;
    std::vector<int64_t> written;  // plain values, each written by the thread doing its part
    int64_t job;
    int32_t slow_every;  // every slow_every-th part waits a while
    uneven_job(int32_t parts, int64_t number, int32_t slow)
        : counts(parts),
          written(static_cast<std::size_t>(parts), -1),
          job(number),
          slow_every(slow) {}
  };
  const auto work = [](void* context, int32_t part) {
    auto* j = static_cast<uneven_job*>(context);
    if (part % j->slow_every == 0) std::this_thread::sleep_for(std::chrono::microseconds(30));
    j->written[part] = j->job * 1000 + part;
    j->counts.done[part].fetch_add(1, std::memory_order_relaxed);
  };
  struct shape {
    int32_t parts;
    int32_t slow_every;
  };
  const shape shapes[] = {{256, 64}, {2, 2}, {9, 4}, {64, 1000}, {255, 17}};
  for (int job = 0; job < 1500; ++job) {
    const shape& sh = shapes[job % std::size(shapes)];
    uneven_job j(sh.parts, job, sh.slow_every);
    RunOnWorkers(sh.parts, work, &j, job % 3 == 0 ? part_order::descending : part_order::ascending);
    for (int32_t p = 0; p < sh.parts; ++p) {
      ASSERT_EQ(j.counts.done[p].load(), 1) << "job " << job << " part " << p;
      ASSERT_EQ(j.written[p], int64_t{job} * 1000 + p) << "job " << job << " part " << p;
    }
  }
}

// The pool's first job, in a process that has not used it before (each test runs in a process
// of its own): as many parts as threads, each waiting until every thread has one. Every worker
// takes part at once: one that started before it was let in and went to sleep on that would
// leave its part to be stolen after the caller's had waited in vain.
TEST(WalkPoolTest, EveryThreadTakesPartInThePoolsFirstJob) {
  struct meeting {
    std::atomic<int> arrived{0};
    std::atomic<int> fewest_seen{max_walk_threads + 1};  // by any part when it stopped waiting
  } m;
  const auto work = [](void* context, int32_t) {
    auto* mt = static_cast<meeting*>(context);
    int seen = mt->arrived.fetch_add(1) + 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < WalkThreads() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      seen = mt->arrived.load();
    }
    int fewest = mt->fewest_seen.load();
    while (seen < fewest && !mt->fewest_seen.compare_exchange_weak(fewest, seen)) {
    }
  };
  RunOnWorkers(WalkThreads(), work, &m);
  EXPECT_EQ(m.fewest_seen.load(), WalkThreads());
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
