// The pool of threads: every part of every job done once, and done before the job returns, with
// however many threads take part; how many threads it has.
#include "model/walk_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <set>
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

// Runs `parts` parts, each waiting (up to 5 s) until `wanted` parts have begun, and returns the
// fewest begun that any part saw when it stopped waiting: `wanted` when that many threads took
// part at once.
int FewestMet(int32_t parts, int wanted) {
  struct meeting {
    int wanted;
    std::atomic<int> arrived{0};
    std::atomic<int> fewest_seen{max_walk_threads + 1};
  } m{wanted};
  const auto work = [](void* context, int32_t) {
    auto* mt = static_cast<meeting*>(context);
    int seen = mt->arrived.fetch_add(1) + 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen < mt->wanted && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      seen = mt->arrived.load();
    }
    int fewest = mt->fewest_seen.load();
    while (seen < fewest && !mt->fewest_seen.compare_exchange_weak(fewest, seen)) {
    }
  };
  RunOnWorkers(parts, work, &m);
  return m.fewest_seen.load();
}

// The threads that did any of `parts` parts of a little work each.
std::size_t ThreadsTakingPart(int32_t parts) {
  struct seen {
    std::mutex lock;
    std::set<std::thread::id> threads;
  } s;
  RunOnWorkers(
      parts,
      [](void* context, int32_t) {
        auto* sp = static_cast<seen*>(context);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        const std::lock_guard<std::mutex> hold(sp->lock);
        sp->threads.insert(std::this_thread::get_id());
      },
      &s);
  return s.threads.size();
}

// The pool's first job, in a process that has not used it before (each test runs in a process
// of its own): every worker takes part at once. One that started before it was let in and went
// to sleep on that would leave its part to be stolen after the others had waited in vain. (The
// limit of every thread changes nothing for a pool just made; after other tests in the same
// process it lets in any the pool had left out.)
TEST(WalkPoolTest, EveryThreadTakesPartInThePoolsFirstJob) {
  LimitWalkThreads(WalkThreads());
  EXPECT_EQ(FewestMet(WalkThreads(), WalkThreads()), WalkThreads());
  LimitWalkThreads(0);
}

// A limit lets exactly as many threads take part as it names, where the pool has them, and no
// more; lifted, the pool's own number, at most every thread, takes part again.
TEST(WalkPoolTest, ALimitNamesHowManyThreadsTakePart) {
  for (const int limit : {1, 2, 3, 1, WalkThreads(), 0}) {
    LimitWalkThreads(limit);
    const int most = limit == 0 ? WalkThreads() : std::min(limit, WalkThreads());
    if (limit > 0) EXPECT_EQ(FewestMet(most, most), most) << "limit " << limit;
    EXPECT_LE(ThreadsTakingPart(16 * most), static_cast<std::size_t>(most)) << "limit " << limit;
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
