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

#include "model/float_flags.h"

namespace vorn {

namespace {

// The flags the threads raised in their walks, until asked (TakeWalkPoolFloatFlags).
std::atomic<int> raised_flags{0};

// The workers sleep on the job number and wake when it changes. The parts of a job's share are
// claimed through one word holding the job's number and how many of the share's parts are
// taken, so a worker that wakes late, after its job is done, claims nothing of it, and no worker
// can still be in a job's part when the caller returns: the caller waits until every part is
// done, not for every worker, so a worker the system has not yet let run delays no walk (its
// share is done by the others).
//
// The threads that take part are the caller and the first workers, as many as walk fastest: on
// a machine whose processors are all busy, a worker the system keeps waiting misses jobs or
// stops one in the middle of a part, and its share, done by whoever steals it, lands in caches
// that held other parts; fewer threads, each let run, may then walk faster. The caller times
// the jobs, window after window, and now and then tries one thread fewer or one more, settling
// on it when its parts go faster; the workers left out sleep until they are let in again. On a
// quiet machine it stays with every thread but for the windows it tries one fewer.
class walk_pool {
 public:
  explicit walk_pool(int workers) {
    // Every worker is let in before it starts: one that started while it was still left out
    // would sleep until the pool next let one in, which on a quiet machine may be never.
    active_.store(workers + 1, std::memory_order_release);
    for (int w = 0; w < workers; ++w) {
      try {
        threads_.emplace_back([this, w] { Work(w + 1); });
      } catch (const std::system_error&) {
        break;  // fewer workers, then
      }
    }
    active_.store(static_cast<int>(threads_.size()) + 1, std::memory_order_release);
    settled_ = static_cast<int>(threads_.size()) + 1;
  }

  ~walk_pool() {
    stopping_.store(true, std::memory_order_release);
    job_.fetch_add(1, std::memory_order_release);
    job_.notify_all();
    roster_.fetch_add(1, std::memory_order_release);
    roster_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int Workers() const { return static_cast<int>(threads_.size()); }

  // One job at a time: callers are the model's walks, made from one thread.
  void Run(int32_t parts, walk_part work, void* context, part_order order) {
    const auto start = std::chrono::steady_clock::now();
    const uint32_t job = job_.load(std::memory_order_relaxed) + 1;
    const int shares = std::min(active_.load(std::memory_order_relaxed), Most());
    // Closed first, every share the pool can have (one a thread): a worker that reads any of
    // the new job's descriptors then finds the old job's parts closed to it.
    for (int s = 0; s <= Workers(); ++s)
      claims_[s].word.store((uint64_t{job} << 32) | 0xffffffffu, std::memory_order_relaxed);
    work_.store(work, std::memory_order_release);
    context_.store(context, std::memory_order_release);
    parts_.store(parts, std::memory_order_release);
    order_.store(order, std::memory_order_release);
    shares_.store(shares, std::memory_order_release);
    done_.store(0, std::memory_order_relaxed);
    for (int s = 0; s < shares; ++s)
      claims_[s].word.store(uint64_t{job} << 32, std::memory_order_release);
    job_.store(job, std::memory_order_release);
    job_.notify_all();
    TakeParts(0, job, work, context, parts, order, shares);
    for (int32_t done = done_.load(std::memory_order_acquire); done < parts;
         done = done_.load(std::memory_order_acquire)) {
      if (!SpinWhile(done_, done)) done_.wait(done, std::memory_order_acquire);
    }
    if (limit_ == 0) Review(start, parts, shares);
  }

  // The limit of LimitWalkThreads: the threads it names let in (or left out) at once, and the
  // review's window begun anew once it is lifted.
  void Limit(int threads) {
    limit_ = std::max(threads, 0);
    window_time_ = {};
    window_parts_ = 0;
    window_jobs_ = 0;
    untimed_ = settling_jobs;
    Let(limit_ > 0 ? Most() : settled_);
  }

 private:
  // Jobs timed with a number of threads before it is judged, and the jobs left untimed after a
  // change while the caches fill anew (the shares then begin and end elsewhere).
  static constexpr int window_jobs = 16;
  static constexpr int settling_jobs = 2;
  // Windows with the number settled on between two tries of another.
  static constexpr int windows_between_tries = 8;

  // Counts the job begun at `start`, of `parts` parts walked by `shares` threads, towards the
  // present window. At the window's end: after a window with the number settled on, now and
  // then tries one fewer or one more (in turn); after a try, settles on the number tried when
  // its parts went faster by a twentieth, and otherwise goes back.
  void Review(std::chrono::steady_clock::time_point start, int32_t parts, int shares) {
    if (untimed_ > 0) {
      --untimed_;
      return;
    }
    window_time_ += std::chrono::steady_clock::now() - start;
    window_parts_ += parts;
    if (++window_jobs_ < window_jobs) return;
    const double per_part = std::chrono::duration<double>(window_time_).count() / window_parts_;
    window_time_ = {};
    window_parts_ = 0;
    window_jobs_ = 0;
    const int most = Workers() + 1;
    int next = settled_;
    if (shares == settled_) {
      settled_per_part_ = settled_per_part_ > 0 ? (settled_per_part_ + per_part) / 2 : per_part;
      if (++settled_windows_ % windows_between_tries == 0) {
        trying_fewer_ = !trying_fewer_;
        next = (trying_fewer_ && settled_ > 1) || settled_ == most ? settled_ - 1 : settled_ + 1;
      }
    } else if (per_part < settled_per_part_ * 0.95) {
      settled_ = shares;
      settled_per_part_ = per_part;
      settled_windows_ = 0;
    }
    if (next == shares || next < 1 || next > most) return;
    untimed_ = settling_jobs;
    Let(next);
  }

  // The threads that may take part: all, or as many as the limit names.
  int Most() const { return limit_ > 0 ? std::min(limit_, Workers() + 1) : Workers() + 1; }

  // Lets the caller and workers 1 to `threads` - 1 take part, waking those let in.
  void Let(int threads) {
    if (active_.load(std::memory_order_relaxed) == threads) return;
    active_.store(threads, std::memory_order_release);
    roster_.fetch_add(1, std::memory_order_release);
    roster_.notify_all();
  }

  // Thread `self` claims and does parts of job `job`, its own share's first, then the other
  // shares' in turn, until none is left (or the job is another one).
  void TakeParts(int self, uint32_t job, walk_part work, void* context, int32_t parts,
                 part_order order, int shares) {
    for (int turn = 0; turn < shares; ++turn) {
      const int s = (self + turn) % shares;
      const auto first = static_cast<int32_t>(int64_t{parts} * s / shares);
      const auto count = static_cast<int32_t>(int64_t{parts} * (s + 1) / shares) - first;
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
      // Sitting out: asleep until let in again.
      for (uint32_t r = roster_.load(std::memory_order_acquire);
           self >= active_.load(std::memory_order_acquire);
           r = roster_.load(std::memory_order_acquire)) {
        if (stopping_.load(std::memory_order_acquire)) return;
        roster_.wait(r, std::memory_order_acquire);
      }
      if (!SpinWhile(job_, seen)) job_.wait(seen, std::memory_order_acquire);
      if (stopping_.load(std::memory_order_acquire)) return;
      seen = job_.load(std::memory_order_acquire);
      // Read after the job number, so they are this job's or a later one's; a later one's
      // closed the claims of this one before it was written, so it is never run by mistake.
      const walk_part work = work_.load(std::memory_order_acquire);
      void* context = context_.load(std::memory_order_acquire);
      const int32_t parts = parts_.load(std::memory_order_acquire);
      const part_order order = order_.load(std::memory_order_acquire);
      const int shares = shares_.load(std::memory_order_acquire);
      if (self < shares) TakeParts(self, seen, work, context, parts, order, shares);
      if (const int raised = TakeThreadFloatFlags(); raised != 0)
        raised_flags.fetch_or(raised, std::memory_order_relaxed);
    }
  }

  // A share's claim word, on a cache line of its own so that the threads claiming from
  // their own shares do not contend for one line.
  struct alignas(64) share_claim {
    std::atomic<uint64_t> word{0};  // the current job's number, then its share's parts taken
  };

  std::vector<std::thread> threads_;
  std::array<share_claim, max_walk_threads> claims_{};
  std::atomic<uint32_t> job_{0};          // jobs handed out so far; the workers sleep on it
  std::atomic<int32_t> done_{0};          // parts of the current job done
  std::atomic<walk_part> work_{nullptr};  // the current job
  std::atomic<void*> context_{nullptr};
  std::atomic<int32_t> parts_{0};
  std::atomic<part_order> order_{part_order::ascending};
  std::atomic<int> shares_{1};  // the threads sharing the current job, the caller included
  std::atomic<bool> stopping_{false};
  // Who takes part: the caller and workers 1 to active_ - 1; the others sleep on roster_,
  // which changes when one is let in.
  std::atomic<int> active_{1};
  std::atomic<uint32_t> roster_{0};
  int limit_ = 0;  // LimitWalkThreads's, 0 for none; the caller's alone
  // The caller's review of how many threads walk fastest.
  int settled_ = 1;              // the number settled on
  double settled_per_part_ = 0;  // seconds per part with it, lately (0 before the first window)
  int settled_windows_ = 0;      // windows walked with it since it was settled on
  bool trying_fewer_ = false;    // the last try was of one thread fewer
  int untimed_ = 0;              // jobs still to be left out of the window after a change
  int window_jobs_ = 0;          // jobs in the present window
  std::chrono::steady_clock::duration window_time_{};
  int64_t window_parts_ = 0;
};

// Ends with the program, after its last walk; true from then on.
bool pool_gone = false;

struct pool_holder {
  walk_pool pool{WalkThreads() - 1};
  ~pool_holder() { pool_gone = true; }
};

// The pool, made at the first call; null when there is none to be had.
walk_pool* Pool() {
  if (WalkThreads() < 2 || pool_gone) return nullptr;
  static pool_holder holder;
  return holder.pool.Workers() > 0 ? &holder.pool : nullptr;
}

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
  if (parts > 1) {
    if (walk_pool* pool = Pool()) {
      pool->Run(parts, work, context, order);
      return;
    }
  }
  for (int32_t p = 0; p < parts; ++p)
    work(context, order == part_order::ascending ? p : parts - 1 - p);
}

void LimitWalkThreads(int threads) {
  if (walk_pool* pool = Pool()) pool->Limit(threads);
}

int TakeWalkPoolFloatFlags() {
  return raised_flags.load(std::memory_order_relaxed) == 0
             ? 0
             : raised_flags.exchange(0, std::memory_order_relaxed);
}

}  // namespace vorn
