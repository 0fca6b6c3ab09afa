// The pool of threads that shares the whole-set walks of large sets.
#include "model/walk_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "model/link_walks.h"

namespace vorn {

namespace {

// The workers sleep on the job number and wake when it changes. A job's parts are claimed
// through one word holding the job's number and its next part, so a worker that wakes late,
// after its job is done, claims nothing of it, and no worker can still be in a job's part when
// the caller returns: the caller waits until every part is done, not for every worker, so a
// worker the system has not yet let run delays no walk.
class walk_pool {
 public:
  explicit walk_pool(int workers) {
    for (int w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // fewer workers, then
      }
    }
  }

  ~walk_pool() {
    stopping_.store(true, std::memory_order_release);
    job_.fetch_add(1, std::memory_order_release);
    job_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int Workers() const { return static_cast<int>(threads_.size()); }

  // One job at a time: callers are the model's walks, made from one thread.
  void Run(int32_t parts, walk_part work, void* context) {
    const uint32_t job = job_.load(std::memory_order_relaxed) + 1;
    // Closed first: a worker that reads any of the new job's descriptors then finds the old
    // job's parts closed to it.
    claim_.store((uint64_t{job} << 32) | 0xffffffffu, std::memory_order_relaxed);
    work_.store(work, std::memory_order_release);
    context_.store(context, std::memory_order_release);
    parts_.store(parts, std::memory_order_release);
    done_.store(0, std::memory_order_relaxed);
    claim_.store(uint64_t{job} << 32, std::memory_order_release);
    job_.store(job, std::memory_order_release);
    job_.notify_all();
    TakeParts(job, work, context, parts);
    for (int32_t done = done_.load(std::memory_order_acquire); done < parts;
         done = done_.load(std::memory_order_acquire))
      done_.wait(done, std::memory_order_acquire);
  }

 private:
  // Claims and does parts of job `job` until none is left (or the job is another one).
  void TakeParts(uint32_t job, walk_part work, void* context, int32_t parts) {
    uint64_t claim = claim_.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(claim >> 32) != job) return;
      const auto part = static_cast<int32_t>(claim & 0xffffffffu);
      if (part >= parts) return;
      if (!claim_.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
        continue;
      work(context, part);
      if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done_.notify_one();
      claim = claim_.load(std::memory_order_acquire);
    }
  }

  void Work() {
    uint32_t seen = 0;
    for (;;) {
      job_.wait(seen, std::memory_order_acquire);
      if (stopping_.load(std::memory_order_acquire)) return;
      seen = job_.load(std::memory_order_acquire);
      // Read after the job number, so they are this job's or a later one's; a later one's
      // closed the claims of this one before it was written, so it is never run by mistake.
      const walk_part work = work_.load(std::memory_order_acquire);
      void* context = context_.load(std::memory_order_acquire);
      const int32_t parts = parts_.load(std::memory_order_acquire);
      TakeParts(seen, work, context, parts);
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> job_{0};          // jobs handed out so far; the workers sleep on it
  std::atomic<uint64_t> claim_{0};        // the current job's number, then its next part
  std::atomic<int32_t> done_{0};          // parts of the current job done
  std::atomic<walk_part> work_{nullptr};  // the current job
  std::atomic<void*> context_{nullptr};
  std::atomic<int32_t> parts_{0};
  std::atomic<bool> stopping_{false};
};

// Ends with the program, after its last walk; true from then on.
bool pool_gone = false;

struct pool_holder {
  walk_pool pool{WalkThreads() - 1};
  ~pool_holder() { pool_gone = true; }
};

}  // namespace

int WalkThreads() {
  // Asked once: the count of cores is read from the system.
  static const int threads =
      std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, max_walk_threads);
  return threads;
}

void RunOnWorkers(int32_t parts, walk_part work, void* context) {
  if (parts > 1 && WalkThreads() > 1 && !pool_gone) {
    static pool_holder holder;
    if (holder.pool.Workers() > 0) {
      holder.pool.Run(parts, work, context);
      return;
    }
  }
  for (int32_t p = 0; p < parts; ++p) work(context, p);
}

}  // namespace vorn
