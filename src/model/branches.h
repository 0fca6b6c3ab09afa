#pragma once
// The branches of a run's history: continuing from an earlier cycle keeps the cycles after it
// and starts a new branch there. Branch 0, "main", is the history begun first; every other
// branch forks from a position of another (its parent) and holds in a history of its own
// (history.h) only what came after: its first state is the fork, numbered as the parent
// numbers that position, and its cycles before the fork are its parent's. So branches share
// their common past in memory, and positions along a branch's line read the same on all the
// branches that share them.
//
// One budget covers every branch. Past it, the branches shown least recently are thinned
// first, each within its history's own rules, and the branch shown gets what is left; a
// branch's fork and newest state always stay (history::SetKeepFirst), so every branch stays
// reachable bit for bit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/history.h"

namespace vorn {

class branches {
 public:
  struct branch {
    std::string Name;                  // as the user sees it: "main", "branch 1 (from 2000)", ...
    int Parent = -1;                   // the branch it forks from; -1 for main
    int64_t Fork = 0;                  // the position it forks from (its history's first)
    std::unique_ptr<history> History;  // its own cycles: from the fork on
    uint64_t LastShown = 0;            // when it was last shown, by a count of choices
  };

  branches();

  // Main alone, its history cleared (the tuning stays); main is shown.
  void Clear();

  int Count() const { return static_cast<int>(branches_.size()); }
  const branch& At(int b) const { return branches_[static_cast<std::size_t>(b)]; }
  branch& At(int b) { return branches_[static_cast<std::size_t>(b)]; }
  // The branch of that name, or -1.
  int Named(std::string_view name) const;

  // The branch shown, whose line positions are read along.
  int Shown() const { return shown_; }
  void Show(int b);
  // Reads along branch b's line for a moment, without counting it as shown (put the shown one
  // back after).
  void Look(int b) { shown_ = b; }
  // The shown branch's own history, where new cycles are recorded.
  history& Current() { return *At(shown_).History; }

  // Along branch b's line (the shown one's unless told): the history holding the state of
  // position t (the newest branch of the line whose fork is at or before t) and the one
  // holding cycle t's entry (whose fork is before t). REQUIRES: t within the line's range.
  history& StatesOf(int64_t t) { return *At(OwnerOf(shown_, t, false)).History; }
  history& EntryOf(int64_t t) { return *At(OwnerOf(shown_, t, true)).History; }
  int OwnerOf(int b, int64_t t, bool entry) const;
  // The range of positions the line of branch b reaches.
  int64_t Oldest(int b) const;
  int64_t Newest(int b) const { return At(b).History->Newest(); }

  // Starts a branch at position t of the shown line, where the network was `at`, and shows it.
  // Named "branch k (from name)", k counting the branches made. Returns its number.
  int Fork(int64_t t, const network_snapshot& at, int64_t name);

  // The memory allowed for all branches, and held by them, in bytes.
  void SetBudget(std::size_t bytes);
  std::size_t Budget() const { return budget_; }
  std::size_t Bytes() const;
  // Thins to the budget: the branches shown least recently first, then the shown one, whose
  // history is given what the others leave for the cycles it records next.
  void Balance();

 private:
  std::vector<branch> branches_;
  int shown_ = 0;
  uint64_t shows_ = 0;
  std::size_t budget_ = std::size_t{256} << 20;
};

}  // namespace vorn
