// Set statistics: the extremes, selecting the largest, and weighted sums.
#include <ostream>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using StatisticsTest = ModelTest;

// A row of unit values and the index expected for each extreme. On a tie the first index counts:
// 0.2, 0.9, 0.9, 0.1 has its largest at 1, not 2.
struct extreme_case {
  std::vector<float> values;
  int16_t max_index;
  int16_t min_index;
};

// Lets the test framework print a failing case as its values.
std::ostream& operator<<(std::ostream& os, const extreme_case& c) {
  for (float v : c.values) os << v << " ";
  return os;
}

class ExtremeTest : public ModelTest, public ::testing::WithParamInterface<extreme_case> {};

TEST_P(ExtremeTest, FirstExtremeWinsForEveryFeature) {
  const extreme_case& c = GetParam();
  using extreme_op = int16_t (*)(set*);
  // The position in both tables is the feature number, 0 for Output to 4 for Free3, the same
  // number that PutUnitParam, MaxValue and MinValue take below.
  const extreme_op max_ops[5] = {MaxOutput, MaxNetinput, MaxFree1, MaxFree2, MaxFree3};
  const extreme_op min_ops[5] = {MinOutput, MinNetinput, MinFree1, MinFree2, MinFree3};
  for (int16_t feature = 0; feature < 5; ++feature) {
    set* s = MakeSet("S", 1, static_cast<int16_t>(c.values.size()));
    // The other features hold the opposite order, so a wrong field gives a wrong index.
    for (int16_t i = 0; i < s->Length; ++i) {
      // Fills all five features with the negated value; the next line then puts the true one into
      // the feature under test. For 0.2, 0.9, 0.9, 0.1 the negated row has its largest at 3 and
      // its smallest at 1, the reverse of what is expected.
      for (int16_t f = 0; f < 5; ++f) PutUnitParam(s->Members[i], f, -c.values[i]);
      PutUnitParam(s->Members[i], feature, c.values[i]);
    }
    EXPECT_EQ(max_ops[feature](s), c.max_index) << "feature " << feature;
    EXPECT_EQ(min_ops[feature](s), c.min_index) << "feature " << feature;
    EXPECT_EQ(MaxValue(s, feature), c.max_index) << "feature " << feature;
    EXPECT_EQ(MinValue(s, feature), c.min_index) << "feature " << feature;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ExtremeTest,
                         ::testing::Values(extreme_case{{0.2f, 0.9f, 0.9f, 0.1f}, 1, 3},
                                           extreme_case{{0.5f, 0.5f, 0.5f}, 0, 0},
                                           extreme_case{{-3.0f, -1.0f, -2.0f, -3.0f}, 1, 0},
                                           extreme_case{{7.0f}, 0, 0}));

TEST_F(StatisticsTest, NoSetNoMembersOrNoFeatureGiveIndexZero) {
  set* s = SetWithOutputs({0.1f, 0.5f});
  // The features are 0 to 4, so 7 and -1 name none. The largest output is at index 1, so the 0
  // here comes from the missing feature and not from a scan of Output.
  EXPECT_EQ(MaxValue(s, 7), 0);
  EXPECT_EQ(MinValue(s, -1), 0);
  EXPECT_EQ(MaxOutput(nullptr), 0);
  EXPECT_EQ(MinFree3(nullptr), 0);
  // No rows times four columns gives a set without members.
  set* empty = MakeSet("Empty", 0, 4);
  EXPECT_EQ(MaxOutput(empty), 0);
  EXPECT_EQ(MinOutput(empty), 0);
}

// The count to select and the four outputs expected afterwards, in member order.
struct select_case {
  int16_t n;
  std::vector<float> after;
};

std::ostream& operator<<(std::ostream& os, const select_case& c) { return os << "N " << c.n; }

class SelectTest : public ModelTest, public ::testing::WithParamInterface<select_case> {};

TEST_P(SelectTest, KeepsTheNLargestAndZeroesTheRest) {
  const select_case& c = GetParam();
  set* s = SetWithOutputs({0.2f, 0.9f, 0.5f, 0.9f});
  // A second feature with a known value shows that only the selected feature is rewritten.
  for (int16_t i = 0; i < 4; ++i) s->Members[i]->Free2 = 4.0f;
  SelectNUnitsWithMaxValue(s, 0, c.n);
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s->Members[i]->Output, c.after[i]) << "member " << i;
    EXPECT_EQ(s->Members[i]->Free2, 4.0f) << "member " << i;
  }
}

// From 0.2, 0.9, 0.5, 0.9 the picks go to members 1, 3, 2 and 0 in turn, the earlier of two equals
// first. So N 1 keeps only member 1, and N 3 loses only the 0.2. A negative N acts as 0 and clears
// the whole set.
INSTANTIATE_TEST_SUITE_P(
    Counts, SelectTest,
    ::testing::Values(
        select_case{2, {0.0f, 0.9f, 0.0f, 0.9f}}, select_case{1, {0.0f, 0.9f, 0.0f, 0.0f}},
        select_case{3, {0.0f, 0.9f, 0.5f, 0.9f}}, select_case{4, {0.2f, 0.9f, 0.5f, 0.9f}},
        select_case{0, {0.0f, 0.0f, 0.0f, 0.0f}}, select_case{-2, {0.0f, 0.0f, 0.0f, 0.0f}},
        // Picks past the length take member 0 again, now at the marker.
        select_case{6, {-100000.0f, 0.9f, 0.5f, 0.9f}}));

TEST_F(StatisticsTest, SelectWithNoFeatureChangesNothingButReseeds) {
  set* s = SetWithOutputs({0.2f, 0.9f});
  // Starts from a seed of the test's own, so that the reseeding inside the call can be seen.
  srand(77);
  SelectNUnitsWithMaxValue(s, 9, 1);
  EXPECT_EQ(s->Members[0]->Output, 0.2f);
  EXPECT_EQ(s->Members[1]->Output, 0.9f);
  // Drawn before the srand below, which would wipe out the generator's state left by the call. It
  // must be the first number after seeding with the low 16 bits of the test's clock.
  const int next = rand();
  srand(static_cast<unsigned>(test_seconds & 0xFFFF));
  EXPECT_EQ(next, rand());
  // Passes if it returns at all: a null set must be accepted.
  SelectNUnitsWithMaxValue(nullptr, 0, 3);
}

TEST_F(StatisticsTest, WeightedSumAddsOutputTimesWeightOverIncomingLinks) {
  set* in = SetWithOutputs({1.0f, -1.0f});
  set* out = MakeSet("Out", 1, 2);
  unit* u = out->Members[0];
  // Giving the same number for both weight arguments fixes the weight, so the sum is exactly 1 *
  // 0.25 + -1 * 0.5 = -0.25.
  ConnectUnits(in->Members[0], u, 0.25f, 0.25f);
  ConnectUnits(in->Members[1], u, 0.5f, 0.5f);
  EXPECT_EQ(WeightedSum(u), -0.25f);
  EXPECT_EQ(WeightedSum(out->Members[1]), 0.0f);
  EXPECT_EQ(WeightedSum(nullptr), 0.0f);
}

TEST_F(StatisticsTest, WeightedSumRoundsToFloatAfterEachAdditionNewestLinkFirst) {
  set* in = SetWithOutputs({1.0f, 1.0f, 1.0f});
  unit* u = MakeSet("Out", 1, 1)->Members[0];
  // Made oldest to newest; the sum runs newest first: (1 + 1e8) rounds back to 1e8 in
  // float, so the sum is 0. Oldest first, or in double, it would be 1.
  CreateLink(0.0f, 0.0f, u, in->Members[0], 0.0f);
  u->Links->Weight = -1e8f;
  CreateLink(0.0f, 0.0f, u, in->Members[1], 0.0f);
  u->Links->Weight = 1e8f;
  CreateLink(0.0f, 0.0f, u, in->Members[2], 0.0f);
  u->Links->Weight = 1.0f;
  EXPECT_EQ(WeightedSum(u), 0.0f);
}

}  // namespace
}  // namespace vorn
