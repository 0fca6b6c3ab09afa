#pragma once
// The history of a run, cycle by cycle, in memory: enough to make the network exactly what it
// was after any kept cycle. It holds full states (network_snapshot) every few cycles, and for
// every cycle what the cycle took from outside the network: the shell's counters while it ran
// and the values read from files for it. A change made between cycles (a person's edit, a
// command, a state loaded) is kept as a further full state, the key state, the network as the
// next cycle found it. Reaching cycle c is then: the newest kept state at or before c, its key
// state if there is one, and the experiment's Run again for each cycle up to c (the shell does
// that part, history.h knows no experiment).
//
// Cycles are numbered by the history itself: cycle 0 is the state it began with, cycle n the
// state after the n-th cycle recorded. Every key state sits on a cycle that also has a kept
// state (the shell keeps one at the end of every run), and that kept state is never thinned,
// so the replay from a kept state s needs at most the key state of s itself.
//
// Bounded: the states, the cycle entries and the file values count against a budget in bytes.
// Past it, every other kept state of the older half goes, as long as no gap between kept
// states grows beyond MaxGap cycles (the replay that reaching a cycle may need); when no state
// can go so, the oldest goes and the cycles before the next kept state are no longer reachable.
// The newest kept state always stays.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "model/state.h"

namespace vorn {

// What one cycle took from outside the network, beside the values read from files.
struct cycle_entry {
  int32_t Cycle = 1;       // the shell's current cycle while it ran
  int32_t AllCycles = 1;   // the shell's AllCycles while it ran
  int32_t CycleAfter = 2;  // the current cycle after it (unchanged by a single cycle)
  uint32_t FileWords = 0;  // how many words of file input it read (see AddCycle)
  uint64_t FileStart = 0;  // where they begin in the history's file input, counted from its start
};

class history {
 public:
  // Starts again with `start` as cycle `at` (0 unless it goes on from another history's cycle,
  // as a branch does); the tuning stays.
  void Begin(const network_snapshot& start, int64_t at = 0);
  bool Begun() const { return begun_; }
  void Clear();

  // Tuning: a state is kept every Interval cycles (SnapshotDue); MaxGap bounds the gaps that
  // thinning may leave; Budget is the memory allowed, in bytes.
  void SetInterval(int32_t cycles) { interval_ = cycles < 1 ? 1 : cycles; }
  int32_t Interval() const { return interval_; }
  void SetMaxGap(int32_t cycles) { max_gap_ = cycles < 1 ? 1 : cycles; }
  int32_t MaxGap() const { return max_gap_; }
  void SetBudget(std::size_t bytes);
  // With keep_first, thinning never takes the first state (a branch's fork), so the history
  // stays reachable from its start: at least the first and the newest state stay.
  void SetKeepFirst(bool keep_first) { keep_first_ = keep_first; }
  std::size_t Budget() const { return budget_; }
  // The bytes held now.
  std::size_t Bytes() const { return bytes_; }

  // The range of cycles that can be reached.
  int64_t Oldest() const { return states_.empty() ? 0 : states_.begin()->first; }
  int64_t Newest() const { return newest_; }

  // Recording, always at the newest end.
  // The network changed from outside after the newest cycle: `state` is what the next cycle
  // will find. REQUIRES: a kept state at Newest() (KeepState after the last cycle).
  void AddKey(const network_snapshot& state);
  // Records cycle Newest() + 1. file_words is what it read from files, in the shell's own
  // encoding; it is handed back by FileWordsOf. entry.FileWords and FileStart are filled here.
  void AddCycle(cycle_entry entry, std::span<const float> file_words);
  // Whether a state should be kept for the newest cycle now.
  bool SnapshotDue() const { return newest_ - newest_state_ >= interval_; }
  // Storage to capture the newest cycle's state into (reused from states thinned away), then
  // KeepState to keep it as the state of Newest(). A state kept twice for a cycle replaces the
  // first.
  network_snapshot& StateSlot();
  void KeepState();
  // Forgets every cycle after c, and the key state of c itself. REQUIRES: Oldest() <= c.
  void DiscardAfter(int64_t c);

  // Reaching. REQUIRES: Oldest() <= c <= Newest().
  // The newest kept state at or before c, and its cycle.
  int64_t StartFor(int64_t c) const;
  const network_snapshot* StateAt(int64_t c) const;  // null when none is kept for c
  const network_snapshot* KeyAt(int64_t c) const;    // the key state after c, or null
  // The entry of cycle t, for Oldest() < t <= Newest().
  const cycle_entry& Entry(int64_t t) const { return entries_[t - entries_start_]; }
  // The file input of cycle t.
  void FileWordsOf(int64_t t, std::vector<float>& out) const;
  // How many states are kept.
  std::size_t States() const { return states_.size(); }

  // The memory a state takes, in bytes, as the budget counts it.
  static std::size_t StateBytes(const network_snapshot& state);

 private:
  struct kept {
    std::unique_ptr<network_snapshot> State;
    std::size_t Bytes = 0;
  };
  void Recount(kept& k);
  void Drop(std::map<int64_t, kept>::iterator at);
  // Forgets the cycles before the oldest kept state.
  void TrimFront();
  void Thin();

  bool begun_ = false;
  bool keep_first_ = false;
  int32_t interval_ = 16;
  int32_t max_gap_ = 4096;
  std::size_t budget_ = std::size_t{256} << 20;
  std::size_t bytes_ = 0;
  int64_t newest_ = 0;
  int64_t newest_state_ = 0;  // the cycle of the newest kept state
  std::map<int64_t, kept> states_;
  std::map<int64_t, kept> keys_;
  std::deque<cycle_entry> entries_;  // entries_[0] is the entry of cycle entries_start_
  int64_t entries_start_ = 1;
  std::deque<float> file_words_;  // file_words_[0] is word file_start_ of the whole input
  uint64_t file_start_ = 0;
  std::unique_ptr<network_snapshot> slot_;
  std::vector<std::unique_ptr<network_snapshot>> spare_;  // thinned states, storage to reuse
};

// Whether two states hold the same network, bit for bit: the sets, every feature, name, link
// and parameter, the generator's state and the seed. The counters are not compared.
bool SameNetwork(const network_snapshot& a, const network_snapshot& b);

}  // namespace vorn
