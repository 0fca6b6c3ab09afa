// The history's memory policy, on small made-up states: within the budget every kept state
// stays; past it every other state of the older half goes while no gap grows beyond MaxGap; key
// states and the newest state always stay; when nothing else can go, the oldest does and the
// cycles before the next kept state can no longer be reached.

#include "model/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace vorn {
namespace {

// A state of about 160 kB, told apart by its generator state: big enough that the cycle entries
// are a small part of any budget below.
network_snapshot StateOf(int64_t cycle) {
  network_snapshot s;
  s.RandomState = static_cast<uint32_t>(cycle);
  s.Units.resize(8000);
  return s;
}

const std::size_t state_bytes = history::StateBytes(StateOf(0));

// Records `cycles` cycles with a state every `interval` and at the end, and a key state (a change
// from outside) after each cycle in `keys`, which is kept as a run's end keeps it.
void Record(history& h, int64_t cycles, const std::set<int64_t>& keys) {
  h.Begin(StateOf(0));
  for (int64_t t = 1; t <= cycles; ++t) {
    h.AddCycle({}, std::span<const float>{});
    if (h.SnapshotDue() || t == cycles || keys.contains(t)) {
      h.StateSlot() = StateOf(t);
      h.KeepState();
    }
    if (keys.contains(t)) h.AddKey(StateOf(-t));
  }
}

std::vector<int64_t> KeptCycles(const history& h) {
  std::vector<int64_t> kept;
  for (int64_t c = h.Oldest(); c <= h.Newest(); ++c)
    if (h.StateAt(c) != nullptr) kept.push_back(c);
  return kept;
}

struct policy_case {
  const char* Says;
  int32_t Interval;
  int32_t MaxGap;
  double BudgetStates;  // the budget, in states' worth of bytes
  bool KeepFirst;
  std::set<int64_t> Keys;
  std::size_t States;  // how many states stay
  int64_t Oldest;      // the oldest cycle that can still be reached
};

TEST(HistoryTest, TheBudgetThinsByThePolicyItStates) {
  const policy_case cases[] = {
      {"within the budget every state stays", 10, 100, 30, false, {}, 21, 0},
      {"past it states of the older half go, gaps within MaxGap", 10, 40, 10.5, false, {}, 10, 0},
      {"no state can go within the gap: the oldest goes", 10, 10, 5.5, false, {}, 5, 160},
      // Thinning passes over the states that carry a key; once the older half holds only them,
      // the oldest goes instead.
      {"key states stay while the others go", 10, 1000, 7.5, false, {50, 120}, 5, 50},
      {"the newest stays whatever the budget", 10, 1000, 0, false, {}, 1, 200},
      {"kept first: the first and the newest stay", 10, 1000, 0, true, {}, 2, 0},
  };
  for (const policy_case& c : cases) {
    SCOPED_TRACE(c.Says);
    history h;
    h.SetInterval(c.Interval);
    h.SetMaxGap(c.MaxGap);
    h.SetKeepFirst(c.KeepFirst);
    h.SetBudget(static_cast<std::size_t>(c.BudgetStates * static_cast<double>(state_bytes)));
    Record(h, 200, c.Keys);

    const std::vector<int64_t> kept = KeptCycles(h);
    EXPECT_EQ(kept.size(), c.States);
    EXPECT_EQ(h.States(), kept.size());
    EXPECT_EQ(h.Oldest(), c.Oldest);
    EXPECT_EQ(h.Newest(), 200);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front(), h.Oldest());
    EXPECT_EQ(kept.back(), h.Newest());
    EXPECT_EQ(h.StateAt(h.Newest())->RandomState, 200u);
    // Within the budget, unless only what always stays is left.
    if (kept.size() > (c.KeepFirst ? 2u : 1u)) EXPECT_LE(h.Bytes(), h.Budget());
    // Thinning leaves no gap beyond MaxGap; a key state and its kept state are never thinned.
    for (std::size_t i = 1; i < kept.size() && !c.KeepFirst; ++i)
      EXPECT_LE(kept[i] - kept[i - 1], std::max(c.MaxGap, c.Interval));
    for (const int64_t k : c.Keys) {
      ASSERT_NE(h.StateAt(k), nullptr) << k;
      ASSERT_NE(h.KeyAt(k), nullptr) << k;
      EXPECT_EQ(h.KeyAt(k)->RandomState, static_cast<uint32_t>(-k));
    }
    // Every cycle in the range starts from the newest kept state at or before it.
    for (int64_t t = h.Oldest(); t <= h.Newest(); ++t) {
      const int64_t s = h.StartFor(t);
      EXPECT_LE(s, t);
      EXPECT_EQ(*std::prev(std::upper_bound(kept.begin(), kept.end(), t)), s) << t;
    }
  }
}

// A budget lowered later thins at once; the states that went are storage reused, not counted.
TEST(HistoryTest, ALowerBudgetThinsAtOnceAndTheBytesFollow) {
  history h;
  h.SetInterval(10);
  h.SetMaxGap(1000);
  Record(h, 200, {});
  ASSERT_EQ(h.States(), 21u);
  const std::size_t before = h.Bytes();
  EXPECT_GE(before, 21 * state_bytes);
  h.SetBudget(6 * state_bytes);
  EXPECT_LE(h.Bytes(), 6 * state_bytes);
  EXPECT_LT(h.States(), 21u);
  EXPECT_EQ(h.Oldest(), 0);
  EXPECT_NE(h.StateAt(200), nullptr);
}

}  // namespace
}  // namespace vorn
