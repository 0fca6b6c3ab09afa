// The pool of threads that shares the whole-set walks of large sets.
#include "model/walk_pool.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "model/link_walks.h"

namespace vorn {

namespace {

// The workers sleep on the job number and wake when it changes. The parts of a job's share are
// claimed through one word holding the job's number and how many of the share's parts are
// taken, so a worker that wakes late, after its job is done, claims nothing of it, and no worker
// can still be in a job's part when the caller returns: the caller waits until every part is
// done, not for every worker, so a worker the system has not yet let run delays no walk (its
// share is done by the others).
class walk_pool {
 public:
  explicit walk_pool(int workers) {
    for (int w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this, w] { Work(w + 1); });
      } catch (const std::system_error&) {
        break;  // fewer workers, then
      }
    }
    shares_ = static_cast<int>(threads_.size()) + 1;
  }

  ~walk_pool() {
    stopping_.store(true, std::memory_order_release);
    job_.fetch_add(1, std::memory_order_release);
    job_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int Workers() const { return static_cast<int>(threads_.size()); }

  // One job at a time: callers are the model's walks, made from one thread.
  void Run(int32_t parts, walk_part work, void* context, part_order order) {
    const uint32_t job = job_.load(std::memory_order_relaxed) + 1;
    // Closed first: a worker that reads any of the new job's descriptors then finds the old
    // job's parts closed to it.
    for (int s = 0; s < shares_; ++s)
      claims_[s].word.store((uint64_t{job} << 32) | 0xffffffffu, std::memory_order_relaxed);
    work_.store(work, std::memory_order_release);
    context_.store(context, std::memory_order_release);
    parts_.store(parts, std::memory_order_release);
    order_.store(order, std::memory_order_release);
    done_.store(0, std::memory_order_relaxed);
    for (int s = 0; s < shares_; ++s)
      claims_[s].word.store(uint64_t{job} << 32, std::memory_order_release);
    job_.store(job, std::memory_order_release);
    job_.notify_all();
    TakeParts(0, job, work, context, parts, order);
    for (int32_t done = done_.load(std::memory_order_acquire); done < parts;
         done = done_.load(std::memory_order_acquire)) {
      if (!SpinWhile(done_, done)) done_.wait(done, std::memory_order_acquire);
    }
  }

 private:
  // Thread `self` claims and does parts of job `job`, its own share's first, then the other
  // shares' in turn, until none is left (or the job is another one).
  void TakeParts(int self, uint32_t job, walk_part work, void* context, int32_t parts,
                 part_order order) {
    for (int turn = 0; turn < shares_; ++turn) {
      const int s = (self + turn) % shares_;
      const auto first = static_cast<int32_t>(int64_t{parts} * s / shares_);
      const auto count = static_cast<int32_t>(int64_t{parts} * (s + 1) / shares_) - first;
      std::atomic<uint64_t>& word = claims_[s].word;
      uint64_t claim = word.load(std::memory_order_acquire);
      for (;;) {
        if (static_cast<uint32_t>(claim >> 32) != job) return;
        const auto taken = static_cast<int32_t>(claim & 0xffffffffu);
        if (taken >= count) break;
        if (!word.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
          continue;
        work(context, order == part_order::ascending ? first + taken : first + count - 1 - taken);
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done_.notify_one();
        claim = word.load(std::memory_order_acquire);
      }
    }
  }

  // Waits a little while `word` holds `value` without giving up the processor, and returns true
  // as soon as it holds another, or false when the while is over. A walk's parts, and the walks
  // of one cycle, follow one another within microseconds, far sooner than a thread put to sleep
  // is woken and let run again.
  template <typename T>
  static bool SpinWhile(const std::atomic<T>& word, T value) {
    const auto until = std::chrono::steady_clock::now() + spin_time;
    for (int n = 1;; ++n) {
      if (word.load(std::memory_order_acquire) != value) return true;
      if (n % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
  static constexpr std::chrono::microseconds spin_time{200};

  void Work(int self) {
    uint32_t seen = 0;
    for (;;) {
      if (!SpinWhile(job_, seen)) job_.wait(seen, std::memory_order_acquire);
      if (stopping_.load(std::memory_order_acquire)) return;
      seen = job_.load(std::memory_order_acquire);
      // Read after the job number, so they are this job's or a later one's; a later one's
      // closed the claims of this one before it was written, so it is never run by mistake.
      const walk_part work = work_.load(std::memory_order_acquire);
      void* context = context_.load(std::memory_order_acquire);
      const int32_t parts = parts_.load(std::memory_order_acquire);
      const part_order order = order_.load(std::memory_order_acquire);
      TakeParts(self, seen, work, context, parts, order);
    }
  }

  // A share's claim word, on a cache line of its own so that the threads claiming from
  // their own shares do not contend for one line.
  struct alignas(64) share_claim {
    std::atomic<uint64_t> word{0};  // the current job's number, then its share's parts taken
  };

  std::vector<std::thread> threads_;
  int shares_ = 1;  // the threads sharing a job, the caller included
  std::array<share_claim, max_walk_threads> claims_{};
  std::atomic<uint32_t> job_{0};          // jobs handed out so far; the workers sleep on it
  std::atomic<int32_t> done_{0};          // parts of the current job done
  std::atomic<walk_part> work_{nullptr};  // the current job
  std::atomic<void*> context_{nullptr};
  std::atomic<int32_t> parts_{0};
  std::atomic<part_order> order_{part_order::ascending};
  std::atomic<bool> stopping_{false};
};

// Ends with the program, after its last walk; true from then on.
bool pool_gone = false;

struct pool_holder {
  walk_pool pool{WalkThreads() - 1};
  ~pool_holder() { pool_gone = true; }
};

}  // namespace

int WalkThreadsFor(int processors, const char* asked) {
  int count = processors;
  if (asked != nullptr) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(asked, &end, 10);
    if (end != asked && *end == '\0' && errno == 0 && n >= 1)
      count = static_cast<int>(std::min<long>(n, max_walk_threads));
  }
  return std::clamp(count, 1, max_walk_threads);
}

int WalkThreads() {
  // Asked once.
  static const int threads = [] {
    int processors = 0;
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
#endif
    if (processors <= 0) processors = static_cast<int>(std::thread::hardware_concurrency());
    return WalkThreadsFor(processors, std::getenv("VORN_THREADS"));
  }();
  return threads;
}

void RunOnWorkers(int32_t parts, walk_part work, void* context, part_order order) {
  if (parts > 1 && WalkThreads() > 1 && !pool_gone) {
    static pool_holder holder;
    if (holder.pool.Workers() > 0) {
      holder.pool.Run(parts, work, context, order);
      return;
    }
  }
  for (int32_t p = 0; p < parts; ++p)
    work(context, order == part_order::ascending ? p : parts - 1 - p);
}

}  // namespace vorn
