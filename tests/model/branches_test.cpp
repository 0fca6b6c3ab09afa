// Branches of a history: which branch holds a position's state and entry, how far back a line
// reaches, and one budget over all of them that thins the least recently shown first and keeps
// every fork and newest state.

#include "model/branches.h"

#include <gtest/gtest.h>

#include <span>

namespace vorn {
namespace {

// A state of about `links` links' worth of memory, told apart by its generator state.
network_snapshot StateOf(uint32_t mark, std::size_t links = 1000) {
  network_snapshot s;
  s.RandomState = mark;
  s.Links.resize(links);
  return s;
}

// Records n cycles on the shown branch, a state every `every`.
void Record(branches& b, int n, int every = 10) {
  history& h = b.Current();
  for (int i = 0; i < n; ++i) {
    h.AddCycle({}, std::span<const float>{});
    if (h.Newest() % every == 0) {
      h.StateSlot() = StateOf(static_cast<uint32_t>(h.Newest()));
      h.KeepState();
    }
  }
}

TEST(BranchesTest, PositionsAlongALineAreHeldByTheNewestBranchForkedAtOrBeforeThem) {
  branches b;
  b.Current().Begin(StateOf(0));
  Record(b, 100);
  b.Fork(40, StateOf(4000), 40);  // branch 1 from main's 40
  Record(b, 30);                  // 41 .. 70
  b.Fork(60, StateOf(6000), 60);  // branch 2 from branch 1's 60
  Record(b, 10);                  // 61 .. 70
  EXPECT_EQ(b.At(2).Parent, 1);
  EXPECT_EQ(b.At(2).Name, "branch 2 (from 60)");
  struct owner_case {
    int64_t T;
    int States;  // the branch holding the state of position T on branch 2's line
    int Entry;   // the one holding cycle T's entry
  };
  const owner_case cases[] = {{10, 0, 0}, {40, 1, 0}, {41, 1, 1},
                              {60, 2, 1}, {61, 2, 2}, {70, 2, 2}};
  for (const owner_case& c : cases) {
    EXPECT_EQ(b.OwnerOf(2, c.T, false), c.States) << c.T;
    EXPECT_EQ(b.OwnerOf(2, c.T, true), c.Entry) << c.T;
  }
  // Main's cycles past 40 are no part of branch 1's line.
  EXPECT_EQ(b.OwnerOf(1, 90, false), 1);
  EXPECT_EQ(b.Oldest(2), 0);
  EXPECT_EQ(b.Newest(2), 70);
  EXPECT_EQ(b.Newest(0), 100);
  EXPECT_EQ(b.StatesOf(60).StateAt(60)->RandomState, 6000u);
}

TEST(BranchesTest, OneBudgetThinsTheLeastRecentlyShownFirstAndKeepsEveryForkAndNewestState) {
  branches b;
  b.Current().Begin(StateOf(0));
  Record(b, 200);                 // main: 21 states
  b.Fork(50, StateOf(5000), 50);  // branch 1
  Record(b, 200);
  b.Fork(100, StateOf(9000), 100);  // branch 2, from main's line through branch 1
  Record(b, 200);
  b.Show(1);  // branch 2 was shown after main: main goes first
  const std::size_t state = history::StateBytes(StateOf(1));
  const std::size_t before = b.Bytes();
  b.SetBudget(before - 15 * state);
  EXPECT_LE(b.Bytes(), b.Budget() + state);
  EXPECT_LT(b.At(0).History->States(), 21u);
  EXPECT_EQ(b.At(2).History->States(), 21u);
  // Down to almost nothing: each branch keeps its first state (the fork) and its newest.
  b.SetBudget(1);
  for (int k = 1; k < 3; ++k) {
    const history& h = *b.At(k).History;
    EXPECT_EQ(h.States(), 2u) << k;
    EXPECT_NE(h.StateAt(b.At(k).Fork), nullptr) << k;
    EXPECT_NE(h.StateAt(h.Newest()), nullptr) << k;
  }
  EXPECT_NE(b.At(0).History->StateAt(b.At(0).History->Newest()), nullptr);
}

}  // namespace
}  // namespace vorn
