// The built-in experiment: the network it builds, a cycle of input, sums and learning against
// the plain rule, and its declared animals and map measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

int32_t test_seconds = 0;
int32_t TestClock() { return test_seconds; }

class ExperimentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    test_seconds = 1234567;
    SetSeedClock(TestClock);
    Build();
  }
  void TearDown() override { ResetModel(); }

  // Every weight into the map, unit by unit, newest link first.
  static std::vector<float> MapWeights() {
    std::vector<float> w;
    for (int16_t i = 0; i < OutputSet->Length; ++i) {
      for (const link* l = OutputSet->Members[i]->Links; l != nullptr; l = l->Next)
        w.push_back(l->Weight);
    }
    return w;
  }

  static void SetMapOutputs(float value) {
    for (int16_t i = 0; i < OutputSet->Length; ++i) OutputSet->Members[i]->Output = value;
  }

  // The weights of one map unit's links, and its sources' outputs, head first.
  static std::vector<float> WeightsOf(int16_t index) {
    std::vector<float> w;
    for (const link* l = OutputSet->Members[index]->Links; l != nullptr; l = l->Next)
      w.push_back(l->Weight);
    return w;
  }
};

TEST_F(ExperimentTest, BuildMakesTheMapNetwork) {
  EXPECT_EQ(currentset, 2);
  ASSERT_EQ(SetArray[0], InputSet);
  ASSERT_EQ(SetArray[1], OutputSet);
  EXPECT_STREQ(InputSet->Name, "InputSet");
  EXPECT_STREQ(OutputSet->Name, "OutputSet");
  EXPECT_EQ(InputSet->Rows, 2);
  EXPECT_EQ(InputSet->Columns, 15);
  EXPECT_EQ(OutputSet->Rows, 10);
  EXPECT_EQ(OutputSet->Columns, 10);
  EXPECT_EQ(InputSet->SquareSize, 25);
  EXPECT_EQ(OutputSet->SquareSize, 25);
  EXPECT_EQ(nr_all_units, 130);
  EXPECT_EQ(nr_all_links, 3000);
  EXPECT_EQ(FindSet("InputSet"), InputSet);

  EXPECT_STREQ(InputSet->Members[0]->Name, "mouth");
  EXPECT_STREQ(InputSet->Members[14]->Name, "white");
  EXPECT_STREQ(InputSet->Members[15]->Name, "gray");
  EXPECT_EQ(InputSet->Members[15]->Row, 1);
  EXPECT_STREQ(InputSet->Members[29]->Name, "small");
  EXPECT_STREQ(OutputSet->Members[0]->Name, "");

  for (int16_t i = 0; i < OutputSet->Length; ++i) {
    const unit* u = OutputSet->Members[i];
    EXPECT_EQ(u->Output, 0.0f);
    int links = 0;
    for (const link* l = u->Links; l != nullptr; l = l->Next, ++links) {
      ASSERT_EQ(l->From, InputSet->Members[29 - links]);
      ASSERT_GE(l->Weight, -0.01f);
      ASSERT_LE(l->Weight, 0.01f);
    }
    EXPECT_EQ(links, 30);
  }
  for (int16_t i = 0; i < InputSet->Length; ++i) EXPECT_EQ(InputSet->Members[i]->Links, nullptr);
}

TEST_F(ExperimentTest, BuildInstallsOnlyTheLearningRate) {
  EXPECT_EQ(lrate, 0.05f);
  EXPECT_EQ(a, 0.05f);
  EXPECT_EQ(up_index, 1);
  EXPECT_STREQ(up_names[0], "lrate");
  EXPECT_EQ(up[0], &lrate);
  EXPECT_EQ(up_installed[0], 1);
  EXPECT_EQ(up_installed[1], 0);
  EXPECT_EQ(uc_index, 0);
  *up[0] = 0.2f;  // a value typed into the parameters window
  EXPECT_EQ(lrate, 0.2f);
}

TEST_F(ExperimentTest, BuildsWithinOneSecondAreAlike) {
  const std::vector<float> first = MapWeights();
  ResetModel();
  SetSeedClock(TestClock);
  Build();
  EXPECT_EQ(MapWeights(), first);
  // Weights are whole steps of 0.00001 from -0.01, and not all alike.
  int distinct = 0;
  for (std::size_t i = 0; i < first.size(); ++i) {
    const double steps = (static_cast<double>(first[i]) + 0.01) * 100000.0;
    ASSERT_NEAR(steps, std::round(steps), 1e-3);
    distinct += i > 0 && first[i] != first[i - 1];
  }
  EXPECT_GT(distinct, 2900);
}

TEST_F(ExperimentTest, ThePatternTableHoldsTheAnimals) {
  for (const auto& row : InputPatterns) {
    for (float v : row) ASSERT_TRUE(v == 1.0f || v == -1.0f);
  }
  // A few animals in full: the first, the one with both hair and feathers, and the last.
  const std::vector<std::pair<int, std::vector<float>>> rows = {
      {0, {-1, 1,  -1, 1,  -1, 1, 1,  1,  -1, 1,  -1, 1, -1, 1, 1,
           -1, -1, -1, -1, -1, 1, -1, -1, 1,  -1, -1, 1, -1, 1, -1}},
      {12, {-1, 1,  1,  -1, 1,  1, -1, 1,  1, -1, 1,  1, -1, -1, -1,
            1,  -1, -1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1}},
      {13, {1, -1, 1,  -1, 1,  -1, -1, 1,  1, -1, 1,  1, -1, -1, -1,
            1, -1, -1, -1, -1, 1,  -1, -1, 1, -1, -1, 1, -1, -1, 1}}};
  for (const auto& [p, values] : rows) {
    EXPECT_EQ(std::vector<float>(InputPatterns[p], InputPatterns[p] + 30), values)
        << "pattern " << p;
  }
  // Column sums catch a value moved within its column anywhere in the table.
  const int column_sums[30] = {0,  0,   2,  -2,  2,   0, -8,  10, -8, -2,  2, 8,  -8,  0, -2,
                               -6, -10, -8, -10, -10, 6, -10, -2, -2, -10, 0, -4, -10, 2, -6};
  for (int i = 0; i < 30; ++i) {
    int sum = 0;
    for (int p = 0; p < 14; ++p) sum += static_cast<int>(InputPatterns[p][i]);
    EXPECT_EQ(sum, column_sums[i]) << "feature " << i;
  }
}

TEST_F(ExperimentTest, InputWritesOnePatternIntoTheInputOutputsOnly) {
  Input(12);
  for (int16_t i = 0; i < 30; ++i) {
    EXPECT_EQ(InputSet->Members[i]->Output, InputPatterns[12][i]) << i;
    EXPECT_EQ(InputSet->Members[i]->Netinput, 0.0f) << i;
    EXPECT_EQ(InputSet->Members[i]->Free1, 0.0f) << i;
  }
  SetInputPattern(3);
  for (int16_t i = 0; i < 30; ++i)
    EXPECT_EQ(InputSet->Members[i]->Output, InputPatterns[3][i]) << i;
}

TEST_F(ExperimentTest, PatternNumbersOutsideTheTableChangeNothing) {
  for (int16_t i = 0; i < 30; ++i) InputSet->Members[i]->Output = 0.5f;
  for (int16_t p : {14, -1, 32767, -32768}) {
    Input(p);
    SetInputPattern(p);
  }
  for (int16_t i = 0; i < 30; ++i) EXPECT_EQ(InputSet->Members[i]->Output, 0.5f) << i;
}

TEST_F(ExperimentTest, RunPresentsARandomPatternAndSumsWithTheWeightsBeforeLearning) {
  srand(2024);
  const int32_t pattern = random(14);
  srand(2024);
  const std::vector<float> before = MapWeights();
  vorn::Run();
  for (int16_t i = 0; i < 30; ++i)
    ASSERT_EQ(InputSet->Members[i]->Output, InputPatterns[pattern][i]) << i;
  std::size_t w = 0;
  for (int16_t u = 0; u < OutputSet->Length; ++u) {
    float sum = 0.0f;
    for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next)
      sum = sum + l->From->Output * before[w++];
    EXPECT_EQ(OutputSet->Members[u]->Output, sum) << "unit " << u;
  }
  EXPECT_NE(MapWeights(), before);
}

TEST_F(ExperimentTest, UpdateOutputSetsTheWeightedSum) {
  Input(5);
  unit* u = OutputSet->Members[42];
  UpdateOutput(u);
  EXPECT_EQ(u->Output, WeightedSum(u));
  EXPECT_NE(u->Output, 0.0f);
  UpdateOutput(nullptr);
}

// The step a link into map unit `index` should take, worked out here in double from the
// rule: distance and D rounded to float, the rest in double, rounded once when stored.
float ExpectedWeight(float weight, float input, float winner_output, int winner, int index) {
  const int mc = winner % 10;
  const int mr = winner / 10;
  const int dc = mc - index % 10;
  const int dr = mr - index / 10;
  const float distance = static_cast<float>(std::sqrt(static_cast<double>(dc * dc + dr * dr)));
  const double d2 = static_cast<double>(distance) * static_cast<double>(distance);
  const float D = static_cast<float>(std::exp(-static_cast<double>(0.05f) * d2));  // a is a float
  const double change = static_cast<double>(input) * static_cast<double>(0.05f) *
                        (1.0 - static_cast<double>(std::fabs(winner_output))) *
                        static_cast<double>(D);
  return static_cast<float>(change + static_cast<double>(weight));
}

TEST_F(ExperimentTest, LearnMovesWeightsByTheNeighbourhoodOfTheWinner) {
  Input(7);
  SetMapOutputs(0.1f);
  OutputSet->Members[44]->Output = -0.3f;  // smaller than others: not the winner
  OutputSet->Members[45]->Output = 0.3f;   // row 4, column 5
  std::vector<std::vector<float>> before;
  for (int16_t i = 0; i < 100; ++i) before.push_back(WeightsOf(i));
  Learn(OutputSet);

  // The winner, its four neighbours at distance 1, the four diagonals, two farther off.
  for (int16_t index : {45, 35, 55, 44, 46, 34, 36, 54, 56, 0, 99}) {
    const std::vector<float> after = WeightsOf(index);
    for (int k = 0; k < 30; ++k) {
      const float input = InputSet->Members[29 - k]->Output;
      EXPECT_EQ(after[k], ExpectedWeight(before[index][k], input, 0.3f, 45, index))
          << "unit " << index << " link " << k;
    }
  }
  // The neighbourhood factor seen in the steps: 1 at the winner, e^-0.05 next to it,
  // e^-0.1 on the diagonal.
  auto step = [&](int16_t index) {
    return (static_cast<double>(WeightsOf(index)[0]) - before[index][0]) /
           InputSet->Members[29]->Output;
  };
  const double full = 0.05 * 0.7;
  EXPECT_NEAR(step(45) / full, 1.0, 1e-4);
  EXPECT_NEAR(step(46) / full, 0.951, 1e-3);
  EXPECT_NEAR(step(36) / full, 0.905, 1e-3);
}

TEST_F(ExperimentTest, TheFarCornerMovesLeast) {
  Input(0);
  SetMapOutputs(0.0f);
  OutputSet->Members[0]->Output = 0.5f;
  const float before = WeightsOf(99)[0];
  Learn(OutputSet);
  const double step =
      (static_cast<double>(WeightsOf(99)[0]) - before) / InputSet->Members[29]->Output;
  EXPECT_NEAR(step / (0.05 * 0.5), std::exp(-0.05 * 162.0), 2e-6);  // distance 9 x sqrt 2
}

TEST_F(ExperimentTest, TiesGoToTheLowestIndex) {
  Input(2);
  SetMapOutputs(0.2f);
  OutputSet->Members[23]->Output = 0.6f;
  OutputSet->Members[57]->Output = 0.6f;
  const std::vector<float> before23 = WeightsOf(23);
  const std::vector<float> before57 = WeightsOf(57);
  Learn(OutputSet);
  for (int k = 0; k < 30; ++k) {
    const float input = InputSet->Members[29 - k]->Output;
    EXPECT_EQ(WeightsOf(23)[k], ExpectedWeight(before23[k], input, 0.6f, 23, 23));
    EXPECT_EQ(WeightsOf(57)[k], ExpectedWeight(before57[k], input, 0.6f, 23, 57));
  }
}

TEST_F(ExperimentTest, AllOutputsEqualMakeUnitZeroTheWinner) {
  Input(9);
  SetMapOutputs(0.5f);
  const std::vector<float> before = WeightsOf(0);
  Learn(OutputSet);
  for (int k = 0; k < 30; ++k) {
    EXPECT_EQ(WeightsOf(0)[k],
              ExpectedWeight(before[k], InputSet->Members[29 - k]->Output, 0.5f, 0, 0));
  }
}

class StillWeightsTest : public ExperimentTest, public ::testing::WithParamInterface<float> {};

TEST_P(StillWeightsTest, AWinnerAtPlusOrMinusOneChangesNothing) {
  Input(4);
  SetMapOutputs(-2.0f);
  OutputSet->Members[61]->Output = GetParam();
  const std::vector<float> before = MapWeights();
  Learn(OutputSet);
  EXPECT_EQ(MapWeights(), before);
}

INSTANTIATE_TEST_SUITE_P(Winners, StillWeightsTest, ::testing::Values(1.0f, -1.0f));

TEST_F(ExperimentTest, ALearningRateOfZeroStillComputesOutputs) {
  *up[0] = 0.0f;
  const std::vector<float> before = MapWeights();
  for (int cycle = 0; cycle < 5; ++cycle) vorn::Run();
  EXPECT_EQ(MapWeights(), before);
  bool any_output = false;
  for (int16_t i = 0; i < OutputSet->Length; ++i)
    any_output |= OutputSet->Members[i]->Output != 0.0f;
  EXPECT_TRUE(any_output);
}

TEST(ExperimentEdges, LearnOnNoSetOrAnEmptySetDoesNothing) {
  ResetModel();
  Learn(nullptr);
  Learn(MakeSet("Empty", 0, 0));
  Learn(MakeSet("NoColumns", 4, 0));
  SUCCEED();
}

// The learning rule as it is written, by a plain walk of the lists: the first maximum as the
// winner, and every weight moved by its input x lrate x (1 - |winner's output|) x D.
void PlainLearn(set* map) {
  int16_t winner = 0;
  for (int16_t i = 1; i < map->Length; ++i) {
    if (map->Members[i]->Output > map->Members[winner]->Output) winner = i;
  }
  const float output_of_max = std::fabs(map->Members[winner]->Output);
  const int mc = winner % map->Columns;
  const int mr = (winner - mc) / map->Columns;
  for (int16_t i = 0; i < map->Length; ++i) {
    unit* u = map->Members[i];
    const float distance =
        static_cast<float>(std::sqrt(std::pow(static_cast<double>(mc - u->Column), 2.0) +
                                     std::pow(static_cast<double>(mr - u->Row), 2.0)));
    const float D = static_cast<float>(
        std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      l->Weight = static_cast<float>(static_cast<double>(l->From->Output) * lrate *
                                         (1.0 - static_cast<double>(output_of_max)) * D +
                                     l->Weight);
    }
  }
}

// Learn on a map of another shape, with an odd number of inputs of many-bit values (so that
// the order in which the step's factors are multiplied shows), against the plain rule on a
// twin made in the same second.
TEST_F(ExperimentTest, LearnOnAnyMapGivesEveryBitOfThePlainRule) {
  set* maps[2];
  for (set*& map : maps) {
    set* in = MakeSet("In", 1, 5);
    map = MakeSet("Map", 3, 4);
    ConnectSets(in, map, 0.5f, -0.5f);
    for (int16_t i = 0; i < 5; ++i)
      in->Members[i]->Output = static_cast<float>(std::sin(i + 1) * 0.9);
    for (int16_t i = 0; i < 12; ++i)
      map->Members[i]->Output = static_cast<float>(std::cos(i + 1) * 0.3);
  }
  lrate = 0.37f;
  for (int step = 0; step < 3; ++step) {
    Learn(maps[0]);
    PlainLearn(maps[1]);
  }
  for (int16_t i = 0; i < 12; ++i) {
    for (const link *l = maps[0]->Members[i]->Links, *m = maps[1]->Members[i]->Links; l != nullptr;
         l = l->Next, m = m->Next) {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(std::bit_cast<uint32_t>(l->Weight), std::bit_cast<uint32_t>(m->Weight))
          << "unit " << i;
    }
  }
}

// A learning rate so large that the moved weights lie far beyond the float range: each becomes
// an infinity of its step's sign, on a map whose links lie side by side in memory (the walk
// two at a time and the last one alone) and on one whose links do not.
TEST_F(ExperimentTest, WeightsMovedBeyondTheFloatRangeBecomeInfinitiesOfTheirSign) {
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "links side by side" : "links apart");
    set* in = MakeSet("In", 1, 5);
    set* map = MakeSet("Map", 3, 4);
    if (packed) {
      ConnectSets(in, map, 0.5f, -0.5f);
    } else {
      // Made source by source, so a unit's links are not next to each other.
      for (int16_t f = 0; f < 5; ++f) {
        for (int16_t t = 0; t < 12; ++t)
          CreateLink(0.5f, -0.5f, map->Members[t], in->Members[f], 0.25f);
      }
    }
    for (int16_t i = 0; i < 5; ++i) in->Members[i]->Output = i % 2 == 0 ? 1.0f : -0.5f;
    for (int16_t i = 0; i < 12; ++i) map->Members[i]->Output = i == 7 ? 1e20f : 0.0f;
    lrate = 1e30f;
    Learn(map);
    // Every step is From's Output x 1e30 x (1 - 1e20) x D: beyond the range, of the other sign.
    for (int16_t i = 0; i < 12; ++i) {
      for (const link* l = map->Members[i]->Links; l != nullptr; l = l->Next) {
        EXPECT_EQ(l->Weight, l->From->Output > 0 ? -std::numeric_limits<float>::infinity()
                                                 : std::numeric_limits<float>::infinity())
            << "unit " << i;
      }
    }
  }
}

// The cycle worked out here by a plain walk of the lists, on a twin of the map network made
// in the same second (so with the same weights), to hold the experiment's own cycle to.
class TwinMapTest : public ExperimentTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    twin_in = MakeNamedSet("TwinIn", input_unit_names, 2, 15);
    twin_out = MakeSet("TwinOut", 10, 10);
    ConnectSets(twin_in, twin_out, 0.01f, -0.01f);
  }

  // One cycle on the twin, as the rule is written: pattern p into the inputs, every map
  // unit's sum in list order rounded after each addition, then PlainLearn.
  void PlainCycle(int p) const {
    for (int16_t i = 0; i < 30; ++i) twin_in->Members[i]->Output = InputPatterns[p][i];
    for (int16_t i = 0; i < twin_out->Length; ++i) {
      unit* u = twin_out->Members[i];
      float sum = 0.0f;
      for (const link* l = u->Links; l != nullptr; l = l->Next)
        sum = sum + l->From->Output * l->Weight;
      u->Output = sum;
    }
    PlainLearn(twin_out);
  }

  // `cycles` cycles of the experiment's Run and of the plain walk, on the same patterns.
  void RunBoth(int cycles, unsigned seed) const {
    srand(seed);
    std::vector<int> patterns;
    for (int k = 0; k < cycles; ++k) patterns.push_back(random(14));
    srand(seed);
    for (int k = 0; k < cycles; ++k) {
      vorn::Run();
      PlainCycle(patterns[k]);
    }
    ASSERT_EQ(InputSet->Members[0]->Output, twin_in->Members[0]->Output);
  }

  // Every weight and every map output of the two networks, bit for bit.
  void ExpectTwinsAlike(const char* when) const {
    int links = 0;
    for (int16_t i = 0; i < OutputSet->Length; ++i) {
      const unit* u = OutputSet->Members[i];
      const unit* t = twin_out->Members[i];
      EXPECT_EQ(std::bit_cast<uint32_t>(u->Output), std::bit_cast<uint32_t>(t->Output))
          << when << ": unit " << i;
      const link* l = u->Links;
      const link* m = t->Links;
      for (int k = 0; l != nullptr && m != nullptr; l = l->Next, m = m->Next, ++k, ++links) {
        ASSERT_EQ(l->From->Index, m->From->Index) << when << ": unit " << i << " link " << k;
        ASSERT_EQ(std::bit_cast<uint32_t>(l->Weight), std::bit_cast<uint32_t>(m->Weight))
            << when << ": unit " << i << " link " << k << ": " << l->Weight << " against "
            << m->Weight;
      }
      EXPECT_EQ(l == nullptr, m == nullptr) << when << ": unit " << i;
    }
    EXPECT_GE(links, 3000) << when;
  }

  set* twin_in = nullptr;
  set* twin_out = nullptr;
};

TEST_F(TwinMapTest, TenThousandCyclesGiveEveryBitOfThePlainWalk) {
  ExpectTwinsAlike("after Build");
  const std::vector<float> built = MapWeights();
  RunBoth(10000, 1991);
  ExpectTwinsAlike("after 10000 cycles");
  EXPECT_NE(MapWeights(), built);
}

TEST_F(TwinMapTest, CyclesStayAlikeAfterTheNetworkIsChangedBetweenThem) {
  RunBoth(500, 7);

  // A weight written straight into the records.
  for (int16_t i : {0, 31, 99}) {
    OutputSet->Members[i]->Links->Next->Weight = 0.75f;
    twin_out->Members[i]->Links->Next->Weight = 0.75f;
  }
  RunBoth(300, 8);
  ExpectTwinsAlike("after direct writes");

  // The learning rate and the neighbourhood width changed between cycles, and back.
  lrate = 0.2f;
  a = 0.3f;
  RunBoth(300, 9);
  ExpectTwinsAlike("after lrate and a changed");
  a = 0.05f;
  RunBoth(300, 10);
  ExpectTwinsAlike("after a changed back");

  // Links made after the build: one from an input to a map unit, lying far from that unit's
  // other links, and one from a map unit to a later one, so that the map feeds itself and
  // unit 60's sum must see unit 5's new output.
  CreateLink(1.0f, -1.0f, OutputSet->Members[17], InputSet->Members[3], 0.125f);
  CreateLink(1.0f, -1.0f, twin_out->Members[17], twin_in->Members[3], 0.125f);
  RunBoth(300, 11);
  ExpectTwinsAlike("after a link from an input");
  CreateLink(1.0f, -1.0f, OutputSet->Members[60], OutputSet->Members[5], 0.5f);
  CreateLink(1.0f, -1.0f, twin_out->Members[60], twin_out->Members[5], 0.5f);
  RunBoth(300, 12);
  ExpectTwinsAlike("after a link within the map");
}

TEST_F(ExperimentTest, TheDeclaredPatternsAreTheAnimals) {
  const pattern_table t = builtin_patterns.Table();
  EXPECT_EQ(t.Input, InputSet);
  EXPECT_EQ(t.Map, OutputSet);
  ASSERT_EQ(t.Rows, 14);
  ASSERT_EQ(t.Columns, 30);
  for (int16_t p = 0; p < 14; ++p) {
    EXPECT_EQ(std::string(t.Label(p)), std::to_string(p));
    for (int16_t i = 0; i < 30; ++i) ASSERT_EQ(t.Value(p, i), InputPatterns[p][i]) << p << " " << i;
  }
  EXPECT_EQ(builtin_patterns.Recall, &RecallPattern);
}

TEST_F(ExperimentTest, RecallComputesTheSumsWithoutLearningOrDrawing) {
  for (int cycle = 0; cycle < 20; ++cycle) vorn::Run();
  const std::vector<float> weights = MapWeights();
  srand(77);
  for (int16_t p : {3, 13, 0}) {
    RecallPattern(p);
    for (int16_t i = 0; i < 30; ++i) ASSERT_EQ(InputSet->Members[i]->Output, InputPatterns[p][i]);
    for (int16_t u = 0; u < OutputSet->Length; ++u) {
      unit* m = OutputSet->Members[u];
      EXPECT_EQ(m->Output, WeightedSum(m)) << "pattern " << p << " unit " << u;
    }
    EXPECT_EQ(MaxOutput(OutputSet), WinnerOf(builtin_patterns, p));
  }
  EXPECT_EQ(MapWeights(), weights);
  EXPECT_EQ(RandomState(), 77u);
  const float before = OutputSet->Members[5]->Output;
  RecallPattern(14);
  RecallPattern(-1);
  EXPECT_EQ(OutputSet->Members[5]->Output, before);
  EXPECT_EQ(InputSet->Members[0]->Output, InputPatterns[0][0]);
}

// Every feature of every unit of both sets, every weight into the map and the generator's state,
// as bits.
std::vector<uint32_t> EverythingAsBits() {
  std::vector<uint32_t> bits;
  for (set* s : {InputSet, OutputSet}) {
    for (int16_t i = 0; i < s->Length; ++i) {
      for (int16_t f = 0; f < 5; ++f)
        bits.push_back(std::bit_cast<uint32_t>(GetUnitParam(s->Members[i], f)));
      for (const link* l = s->Members[i]->Links; l != nullptr; l = l->Next) {
        for (int16_t f = 1; f < 5; ++f)
          bits.push_back(std::bit_cast<uint32_t>(GetLinkParam(const_cast<link*>(l), f)));
      }
    }
  }
  bits.push_back(RandomState());
  return bits;
}

// Run N cycles, present patterns, run M more: the same bits as N + M cycles with nothing
// presented, whether the patterns were presented bare (the next cycle overwrites every output it
// reads: all 30 inputs, then all 100 map sums before Learn reads them) or measured (the state
// comes back at once).
TEST_F(ExperimentTest, PresentingPatternsBetweenCyclesChangesNoLaterCycle) {
  constexpr int n = 300, m = 200;
  srand(4711);
  for (int k = 0; k < n + m; ++k) vorn::Run();
  const std::vector<uint32_t> undisturbed = EverythingAsBits();

  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "presented bare" : "measured");
    ResetModel();
    SetSeedClock(TestClock);
    Build();
    srand(4711);
    for (int k = 0; k < n; ++k) vorn::Run();
    if (way == 0) {
      for (int16_t p = 13; p >= 0; --p) ASSERT_TRUE(Present(builtin_patterns, p));
    } else {
      const std::vector<uint32_t> before = EverythingAsBits();
      (void)MeasureMap(builtin_patterns);
      for (int16_t p = 0; p < 14; ++p) (void)WinnerOf(builtin_patterns, p);
      EXPECT_EQ(EverythingAsBits(), before);
    }
    for (int k = 0; k < m; ++k) vorn::Run();
    EXPECT_EQ(EverythingAsBits(), undisturbed);
  }
}

// QE, TE, the winners and the U-matrix of the trained map worked out here from the weights read
// from the records: each map unit's output as the rule sums it (list order, rounded after each
// addition), its weight vector indexed by the input unit each link comes from.
TEST_F(ExperimentTest, TheMeasuresOfTheTrainedMapFollowFromItsWeights) {
  srand(1999);
  for (int k = 0; k < 2000; ++k) vorn::Run();
  double w[100][30] = {};
  for (int u = 0; u < 100; ++u) {
    for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next)
      w[u][l->From->Index] = l->Weight;
  }
  auto distance = [](const float* x, const double* y) {
    double sum = 0.0;
    for (int i = 0; i < 30; ++i) sum += (x[i] - y[i]) * (x[i] - y[i]);
    return std::sqrt(sum);
  };
  double qe = 0.0;
  int topographic_errors = 0;
  std::vector<int16_t> winners;
  for (int p = 0; p < 14; ++p) {
    float out[100];
    for (int u = 0; u < 100; ++u) {
      float sum = 0.0f;
      for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next)
        sum = sum + InputPatterns[p][l->From->Index] * l->Weight;
      out[u] = sum;
    }
    int best = 0;
    for (int u = 1; u < 100; ++u) best = out[u] > out[best] ? u : best;
    int second = best == 0 ? 1 : 0;
    for (int u = 0; u < 100; ++u) {
      if (u != best && out[u] > out[second]) second = u;
    }
    winners.push_back(static_cast<int16_t>(best));
    qe += distance(InputPatterns[p], w[best]);
    const bool near =
        std::abs(best / 10 - second / 10) <= 1 && std::abs(best % 10 - second % 10) <= 1;
    topographic_errors += near ? 0 : 1;
  }
  qe /= 14.0;

  const map_measures m = MeasureMap(builtin_patterns);
  EXPECT_EQ(m.Winners.Winner, winners);
  EXPECT_NEAR(m.QE, qe, 1e-9);
  EXPECT_NEAR(m.TE, topographic_errors / 14.0, 1e-12);
  EXPECT_NEAR(QuantisationError(builtin_patterns), qe, 1e-9);
  EXPECT_NEAR(TopographicError(builtin_patterns), topographic_errors / 14.0, 1e-12);

  double low = 1e300, high = -1e300;
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      double sum = 0.0;
      int count = 0;
      for (int nr = r - 1; nr <= r + 1; ++nr) {
        for (int nc = c - 1; nc <= c + 1; ++nc) {
          if (nr < 0 || nr > 9 || nc < 0 || nc > 9 || (nr == r && nc == c)) continue;
          double d2 = 0.0;
          for (int i = 0; i < 30; ++i)
            d2 += (w[r * 10 + c][i] - w[nr * 10 + nc][i]) * (w[r * 10 + c][i] - w[nr * 10 + nc][i]);
          sum += std::sqrt(d2);
          ++count;
        }
      }
      const double expected = sum / count;
      EXPECT_NEAR(m.U.At(static_cast<int16_t>(r), static_cast<int16_t>(c)), expected, 1e-9);
      low = std::min(low, expected);
      high = std::max(high, expected);
    }
  }
  EXPECT_NEAR(m.U.Min, low, 1e-9);
  EXPECT_NEAR(m.U.Max, high, 1e-9);
  EXPECT_GT(high, low);
}

}  // namespace
}  // namespace vorn
