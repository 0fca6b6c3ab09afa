// Saving and restoring the network state, and presenting declared patterns.
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using PatternsTest = ModelTest;

// Every feature of every member of `s`, as bits.
std::vector<std::array<uint32_t, 5>> FeatureBits(set* s) {
  std::vector<std::array<uint32_t, 5>> bits;
  for (int16_t i = 0; i < s->Length; ++i) {
    std::array<uint32_t, 5> b{};
    // Parameter numbers 0 to 4 name the five features. Two snapshots are equal only if each float
    // has the same bit pattern, so even a NaN compares equal to itself here.
    for (int16_t f = 0; f < 5; ++f) b[f] = std::bit_cast<uint32_t>(GetUnitParam(s->Members[i], f));
    bits.push_back(b);
  }
  return bits;
}

TEST_F(PatternsTest, RestoringGivesBackEveryFeatureAndTheGeneratorsState) {
  set* a = MakeSet("A", 2, 3);
  set* b = MakeSet("B", 1, 4);
  for (set* s : {a, b}) {
    for (int16_t i = 0; i < s->Length; ++i) {
      for (int16_t f = 0; f < 5; ++f) PutUnitParam(s->Members[i], f, 0.25f * i - 0.125f * f);
    }
  }
  b->Members[2]->Free2 = -0.0f;  // a sign bit that a compare by value would miss
  srand(99);
  (void)rand();
  const auto a_bits = FeatureBits(a);
  const auto b_bits = FeatureBits(b);
  const uint32_t generator = RandomState();

  const network_state saved = SaveNetworkState();
  // 6 units of A plus 4 of B: the state covers all registered sets, not one.
  EXPECT_EQ(saved.Units.size(), 10u);
  EXPECT_EQ(saved.Generator, generator);
  for (set* s : {a, b}) SetUnitsParam(s, 0, 1.0f, -1.0f);  // reseeds and draws
  for (set* s : {a, b}) {
    for (int16_t f = 1; f < 5; ++f) PutUnitParam(s->Members[1], f, 7.0f);
  }
  b->Members[2]->Free2 = 0.0f;
  set* later = MakeSet("Later", 1, 1);
  later->Members[0]->Output = 3.0f;
  RestoreNetworkState(saved);

  EXPECT_EQ(FeatureBits(a), a_bits);
  EXPECT_EQ(FeatureBits(b), b_bits);
  EXPECT_EQ(RandomState(), generator);
  EXPECT_EQ(later->Members[0]->Output, 3.0f);  // made after the save: left alone
  // The state serves as a seed here, so this draw is the one that follows the saved point. It also
  // moves the generator on, so the second restore has real work to do and shows that one saved
  // state can be used twice.
  srand(generator);
  const int next = rand();
  RestoreNetworkState(saved);
  EXPECT_EQ(rand(), next);
}

TEST_F(PatternsTest, AStateKeeperRestoresWhenItEnds) {
  set* s = SetWithOutputs({0.5f, -0.5f});
  srand(5);
  {
    const state_keeper keeper;
    s->Members[0]->Output = 9.0f;
    (void)rand();
  }
  EXPECT_EQ(s->Members[0]->Output, 0.5f);
  // srand(5) with no draw after it leaves 5 itself as the state, so the draw inside the block must
  // have been undone.
  EXPECT_EQ(RandomState(), 5u);
}

// A declaration whose recall only notes what it was asked.
std::vector<int16_t> recalled;
const float two_values[] = {1.0f, 2.0f, 3.0f, 4.0f};
pattern_table TwoPatterns() { return {nullptr, nullptr, 2, 2, two_values, nullptr}; }
void NoteRecall(int16_t p) { recalled.push_back(p); }

TEST_F(PatternsTest, PresentRecallsOnlyPatternsOfTheTable) {
  // The list lives outside the test, so calls noted by an earlier run in the same process would
  // otherwise still be in it.
  recalled.clear();
  const patterns_declaration d{&TwoPatterns, &NoteRecall};
  EXPECT_TRUE(Present(d, 1));
  EXPECT_TRUE(Present(d, 0));
  // With two patterns the valid numbers are 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(Present(d, 2));
  EXPECT_FALSE(Present(d, -1));
  EXPECT_FALSE(Present(patterns_declaration{&TwoPatterns, nullptr}, 0));
  EXPECT_FALSE(Present(patterns_declaration{nullptr, &NoteRecall}, 0));
  // Refused calls must not reach the recall at all; a false result alone would not show that.
  EXPECT_EQ(recalled, (std::vector<int16_t>{1, 0}));

  const pattern_table t = TwoPatterns();
  // Values lie pattern by pattern: pattern 1, column 0 is entry 1 x 2 + 0 = 2, which holds 3.
  EXPECT_EQ(t.Value(1, 0), 3.0f);
  EXPECT_STREQ(t.Label(0), "");  // no labels
  const char* const labels[] = {"cat", nullptr};
  const pattern_table labelled{nullptr, nullptr, 2, 2, two_values, labels};
  EXPECT_STREQ(labelled.Label(0), "cat");
  EXPECT_STREQ(labelled.Label(1), "");
  EXPECT_STREQ(labelled.Label(2), "");
}

}  // namespace
}  // namespace vorn
