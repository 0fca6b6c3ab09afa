// The map measures on a map worked out by hand, a map of one unit and one of 100 x 100.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using MapMeasuresTest = ModelTest;

struct best_two_case {
  std::vector<float> values;
  bool largest;
  int16_t best;
  int16_t second;
};

std::ostream& operator<<(std::ostream& os, const best_two_case& c) {
  for (float v : c.values) os << v << " ";
  return os << (c.largest ? "largest" : "smallest");
}

class BestTwoTest : public ModelTest, public ::testing::WithParamInterface<best_two_case> {};

TEST_P(BestTwoTest, FirstAndSecondByTheRuleTiesToTheLowerIndex) {
  const best_two_case& c = GetParam();
  set* s = MakeSet("S", 1, static_cast<int16_t>(c.values.size()));
  // Free1 holds the values, Output the opposite order, so reading the wrong feature shows.
  for (int16_t i = 0; i < s->Length; ++i) {
    s->Members[i]->Free1 = c.values[i];
    s->Members[i]->Output = -c.values[i];
  }
  const best_two two = BestTwo(s, {2, c.largest});
  EXPECT_EQ(two.Best, c.best);
  EXPECT_EQ(two.Second, c.second);
  if (!c.values.empty()) {
    EXPECT_EQ(two.Best, c.largest ? MaxFree1(s) : MinFree1(s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, BestTwoTest,
    ::testing::Values(best_two_case{{}, true, -1, -1}, best_two_case{{7.0f}, true, 0, -1},
                      best_two_case{{5.0f, 5.0f}, true, 0, 1},
                      best_two_case{{3.0f, 5.0f, 5.0f}, true, 1, 2},
                      best_two_case{{0.2f, 0.9f, 0.1f, 0.9f, 0.3f}, true, 1, 3},
                      best_two_case{{0.9f, 0.1f, 0.5f, 0.7f}, true, 0, 3},
                      best_two_case{{0.2f, 0.9f, 0.1f, 0.1f, 0.3f}, false, 2, 3},
                      best_two_case{{-1.0f, -3.0f, -2.0f}, false, 1, 2}));

TEST_F(MapMeasuresTest, TheDefaultRuleIsMaxOutput) {
  set* s = SetWithOutputs({0.1f, 0.8f, -0.4f, 0.8f, 0.6f});
  const best_two two = BestTwo(s);
  EXPECT_EQ(two.Best, MaxOutput(s));
  EXPECT_EQ(two.Second, 3);
  EXPECT_EQ(BestTwo(nullptr).Best, -1);
}

TEST_F(MapMeasuresTest, GridNeighboursAreTheEightAround) {
  set* s = MakeSet("Grid", 3, 4);  // index = 4 x row + column
  struct pair_case {
    int16_t a, b;
    bool neighbours;
  };
  const pair_case cases[] = {
      {5, 4, true},  {5, 6, true},  {5, 1, true},   {5, 9, true},     // left, right, above, below
      {5, 0, true},  {5, 2, true},  {5, 8, true},   {5, 10, true},    // the four diagonals
      {5, 5, false}, {5, 7, false}, {0, 8, false},  {3, 4, false},    // itself, two off, row ends
      {7, 11, true}, {11, 6, true}, {0, 12, false}, {-1, 0, false}};  // out of the set
  for (const pair_case& c : cases) {
    EXPECT_EQ(GridNeighbours(s, c.a, c.b), c.neighbours) << c.a << " " << c.b;
    EXPECT_EQ(GridNeighbours(s, c.b, c.a), c.neighbours) << c.b << " " << c.a;
  }
  EXPECT_FALSE(GridNeighbours(nullptr, 0, 1));
}

// A small map worked out by hand: 2 rows x 3 columns fed by two inputs. Each map unit's weight
// vector (from In member 0, member 1):
//   0: ( 1,  0 )   1: ( 0, .5 )   2: (.9, .1 )
//   3: ( 0,  1 )   4: (-1,  0 )   5: ( 0, -1 )
// Every unit also has an older link from In member 0 of weight 0 (the newest counts) and one from
// a bias set whose unit is 0 (not a link from In).
set* hand_in = nullptr;
set* hand_map = nullptr;
const float hand_values[3][2] = {{1, 0}, {0, 1}, {-1, -1}};
const char* const hand_labels[3] = {"east", "north", "southwest"};
const float hand_weights[6][2] = {{1, 0}, {0, 0.5f}, {0.9f, 0.1f}, {0, 1}, {-1, 0}, {0, -1}};

pattern_table HandTable() { return {hand_in, hand_map, 3, 2, &hand_values[0][0], hand_labels}; }
void HandRecall(int16_t p) {
  for (int16_t i = 0; i < 2; ++i) hand_in->Members[i]->Output = hand_values[p][i];
  PutWeightedSums(hand_map, 0);
}
const patterns_declaration hand{&HandTable, &HandRecall};

class HandMapTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    hand_in = MakeSet("In", 1, 2);
    set* bias = MakeSet("Bias", 1, 1);
    hand_map = MakeSet("Map", 2, 3);
    for (int16_t u = 0; u < 6; ++u) {
      unit* to = hand_map->Members[u];
      CreateLink(0.0f, 0.0f, to, hand_in->Members[0], 0.0f);
      CreateLink(0.5f, 0.5f, to, bias->Members[0], 0.0f);
      for (int16_t i = 0; i < 2; ++i)
        CreateLink(hand_weights[u][i], hand_weights[u][i], to, hand_in->Members[i], 0.0f);
    }
  }
};

double Dist(const float* x, const float* y) { return std::hypot(x[0] - y[0], x[1] - y[1]); }

TEST_F(HandMapTest, WinnersAreTheGreatestOutputsAfterRecall) {
  // Outputs by pattern: east 1 0 .9 0 -1 0; north 0 .5 .1 1 0 -1; southwest -1 -.5 -1 -1 1 1.
  const std::vector<best_two> answers = Answers(hand);
  ASSERT_EQ(answers.size(), 3u);
  const int16_t expected[3][2] = {{0, 2}, {3, 1}, {4, 5}};  // southwest: 4 and 5 tie at 1
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(answers[p].Best, expected[p][0]) << p;
    EXPECT_EQ(answers[p].Second, expected[p][1]) << p;
    EXPECT_EQ(WinnerOf(hand, static_cast<int16_t>(p)), expected[p][0]) << p;
  }
  EXPECT_EQ(WinnerOf(hand, 3), -1);
  EXPECT_EQ(WinnerOf(hand, -1), -1);

  const winners_table w = WinnersTable(hand);
  EXPECT_EQ(w.Map, hand_map);
  EXPECT_EQ(w.Winner, (std::vector<int16_t>{0, 3, 4}));
  ASSERT_EQ(w.Won.size(), 6u);
  EXPECT_EQ(w.Won[0], (std::vector<int16_t>{0}));
  EXPECT_TRUE(w.Won[1].empty());
  EXPECT_EQ(CellLabels(w, HandTable(), 3), "north");
  EXPECT_EQ(CellLabels(w, HandTable(), 1), "");
  EXPECT_EQ(CellLabels(w, HandTable(), 6), "");

  // By the smallest Output instead: east -1 at 4, then 0 at 1; north -1 at 5, then 0 at 0.
  patterns_declaration smallest_output = hand;
  smallest_output.Winner = {0, false};
  const std::vector<best_two> smallest = Answers(smallest_output);
  EXPECT_EQ(smallest[0].Best, 4);
  EXPECT_EQ(smallest[0].Second, 1);
  EXPECT_EQ(smallest[1].Best, 5);
  EXPECT_EQ(smallest[1].Second, 0);
  EXPECT_EQ(WinnerOf(smallest_output, 1), 5);
}

// A distance map: its recall leaves in Free1 each unit's distance to the pattern and in Output
// its opposite's square, so the largest Output is the farthest unit. Declared as won by the
// smallest Free1, every measure finds the nearest unit: the hand map's own winners and errors.
void DistanceRecall(int16_t p) {
  for (int16_t u = 0; u < 6; ++u) {
    unit* m = hand_map->Members[u];
    m->Free1 = static_cast<float>(
        std::hypot(hand_values[p][0] - hand_weights[u][0], hand_values[p][1] - hand_weights[u][1]));
    m->Output = m->Free1 * m->Free1;
  }
}

TEST_F(HandMapTest, TheDeclaredWinnerRuleServesEveryMeasure) {
  patterns_declaration nearest{&HandTable, &DistanceRecall, {2, false}};
  // Nearest: east 0 (0), then 2 (.14); north 3 (0), then 1 (.5); southwest 4 and 5 tie at 1.
  const std::vector<best_two> answers = Answers(nearest);
  ASSERT_EQ(answers.size(), 3u);
  const int16_t expected[3][2] = {{0, 2}, {3, 1}, {4, 5}};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(answers[p].Best, expected[p][0]) << p;
    EXPECT_EQ(answers[p].Second, expected[p][1]) << p;
  }
  EXPECT_EQ(WinnerOf(nearest, 2), 4);
  EXPECT_EQ(WinnersTable(nearest).Winner, (std::vector<int16_t>{0, 3, 4}));
  const map_measures m = MeasureMap(nearest);
  EXPECT_EQ(m.Winners.Winner, (std::vector<int16_t>{0, 3, 4}));
  EXPECT_NEAR(m.QE, 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(QuantisationError(nearest), 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(TopographicError(nearest), 1.0 / 3.0, 1e-12);
  float qe = 0.0f;
  EXPECT_TRUE(MapErrorNamed(nearest, "QE", &qe));
  EXPECT_EQ(qe, static_cast<float>(1.0 / 3.0));

  // The default rule on the same recall picks the farthest units instead.
  nearest.Winner = {};
  EXPECT_EQ(MeasureMap(nearest).Winners.Winner, (std::vector<int16_t>{4, 5, 0}));
}

TEST_F(HandMapTest, PatternsWonTogetherAreListedInOrder) {
  hand_map->Members[0]->Links->Weight = 1.0f;  // unit 0 now (1, 1): ties unit 3 on north
  const winners_table w = WinnersTable(hand);
  EXPECT_EQ(w.Winner, (std::vector<int16_t>{0, 0, 4}));
  EXPECT_EQ(w.Won[0], (std::vector<int16_t>{0, 1}));
  EXPECT_TRUE(w.Won[3].empty());
  EXPECT_EQ(CellLabels(w, HandTable(), 0), "east north");
}

TEST_F(HandMapTest, WeightVectorsTakeTheNewestLinkFromTheSourceOnly) {
  const weight_vectors v = WeightVectors(hand_map, hand_in);
  EXPECT_EQ(v.Units, 6);
  EXPECT_EQ(v.Width, 2);
  for (int u = 0; u < 6; ++u) {
    EXPECT_EQ(v.Values[u * 2], hand_weights[u][0]) << u;
    EXPECT_EQ(v.Values[u * 2 + 1], hand_weights[u][1]) << u;
  }
  // From a set that feeds nothing: all zeros.
  const weight_vectors none = WeightVectors(hand_map, hand_map);
  EXPECT_EQ(none.Values, std::vector<double>(36, 0.0));
}

TEST_F(HandMapTest, TheUMatrixIsTheMeanDistanceToTheEightAround) {
  const std::vector<std::vector<int>> around = {{1, 3, 4}, {0, 2, 3, 4, 5}, {1, 4, 5},
                                                {0, 1, 4}, {0, 1, 2, 3, 5}, {1, 2, 4}};
  const u_matrix m = UMatrix(hand_map, hand_in);
  ASSERT_EQ(m.Rows, 2);
  ASSERT_EQ(m.Columns, 3);
  ASSERT_EQ(m.Values.size(), 6u);
  double low = 1e9, high = -1e9;
  for (int u = 0; u < 6; ++u) {
    double sum = 0.0;
    for (int n : around[u]) sum += Dist(hand_weights[u], hand_weights[n]);
    const double expected = sum / static_cast<double>(around[u].size());
    EXPECT_NEAR(m.Values[u], expected, 1e-7) << u;
    low = std::min(low, expected);
    high = std::max(high, expected);
  }
  // Cell 0 in figures: to (0, .5), (0, 1) and (-1, 0).
  EXPECT_NEAR(m.At(0, 0), (std::sqrt(1.25) + std::sqrt(2.0) + 2.0) / 3.0, 1e-7);
  EXPECT_NEAR(m.Min, low, 1e-7);
  EXPECT_NEAR(m.Max, high, 1e-7);
}

TEST_F(HandMapTest, TheSingleSourceOfASet) {
  EXPECT_EQ(SingleSource(hand_map), nullptr);  // links from In and from Bias
  EXPECT_EQ(SingleSource(hand_in), nullptr);   // no links at all
  EXPECT_EQ(SingleSource(nullptr), nullptr);
  set* other = MakeSet("Other", 2, 2);
  ConnectSets(hand_map, other, 0.0f, 1.0f);
  EXPECT_EQ(SingleSource(other), hand_map);
}

TEST_F(HandMapTest, QuantisationAndTopographicErrors) {
  // Each pattern against its winner's vector: east (1,0) to (1,0): 0; north (0,1) to (0,1): 0;
  // southwest (-1,-1) to (-1,0): 1.
  EXPECT_NEAR(QuantisationError(hand), 1.0 / 3.0, 1e-12);
  // Best and second: east 0 and 2 are two columns apart (an error); north 3 and 1 lie
  // diagonally; southwest 4 and 5 side by side.
  EXPECT_NEAR(TopographicError(hand), 1.0 / 3.0, 1e-12);

  const map_measures all = MeasureMap(hand);
  EXPECT_EQ(all.Winners.Winner, (std::vector<int16_t>{0, 3, 4}));
  EXPECT_NEAR(all.QE, 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(all.TE, 1.0 / 3.0, 1e-12);
  EXPECT_EQ(all.U.Values, UMatrix(hand_map, hand_in).Values);

  // By name, as a recording asks for them.
  map_measures named = all;
  named.TE = 0.25;
  float value = -1.0f;
  EXPECT_TRUE(MapErrorNamed(named, "QE", &value));
  EXPECT_EQ(value, static_cast<float>(1.0 / 3.0));
  EXPECT_TRUE(MapErrorNamed(named, "TE", &value));
  EXPECT_EQ(value, 0.25f);
  EXPECT_TRUE(MapErrorNamed(hand, "TE", &value));
  EXPECT_EQ(value, static_cast<float>(1.0 / 3.0));
  value = -1.0f;
  for (const char* other : {"qe", "QE ", "", "U"}) {
    EXPECT_FALSE(MapErrorNamed(named, other, &value)) << other;
    EXPECT_FALSE(MapErrorNamed(hand, other, &value)) << other;
  }
  EXPECT_FALSE(MapErrorNamed(patterns_declaration{}, "QE", &value));
  EXPECT_EQ(value, -1.0f);
}

TEST_F(HandMapTest, MeasuringLeavesTheNetworkAsFound) {
  for (int16_t i = 0; i < 6; ++i) hand_map->Members[i]->Output = 0.125f * i;
  hand_in->Members[0]->Output = 0.75f;
  srand(321);
  const uint32_t generator = RandomState();
  (void)MeasureMap(hand);
  (void)WinnerOf(hand, 2);
  for (int16_t i = 0; i < 6; ++i) EXPECT_EQ(hand_map->Members[i]->Output, 0.125f * i) << i;
  EXPECT_EQ(hand_in->Members[0]->Output, 0.75f);
  EXPECT_EQ(hand_in->Members[1]->Output, 0.0f);
  EXPECT_EQ(RandomState(), generator);
}

TEST_F(MapMeasuresTest, IncompleteDeclarationsMeasureNothing) {
  const patterns_declaration none{};
  EXPECT_TRUE(Answers(none).empty());
  EXPECT_EQ(WinnerOf(none, 0), -1);
  EXPECT_TRUE(WinnersTable(none).Winner.empty());
  EXPECT_EQ(QuantisationError(none), 0.0);
  EXPECT_EQ(TopographicError(none), 0.0);
  EXPECT_TRUE(MeasureMap(none).U.Values.empty());
  const u_matrix m = UMatrix(nullptr, nullptr);
  EXPECT_EQ(m.Rows, 0);
  EXPECT_EQ(m.Min, 0.0);
  EXPECT_TRUE(UMatrix(MakeSet("Empty", 0, 0), nullptr).Values.empty());
}

// A map of one unit: no neighbours, so its U-matrix cell is 0 and no pattern has a second-best.
set* one_in = nullptr;
set* one_map = nullptr;
const float one_values[2][2] = {{3, 4}, {0, 0}};
pattern_table OneTable() { return {one_in, one_map, 2, 2, &one_values[0][0], nullptr}; }
void OneRecall(int16_t p) {
  for (int16_t i = 0; i < 2; ++i) one_in->Members[i]->Output = one_values[p][i];
  PutWeightedSums(one_map, 0);
}

TEST_F(MapMeasuresTest, AMapOfOneUnit) {
  one_in = MakeSet("In", 1, 2);
  one_map = MakeSet("One", 1, 1);
  ConnectSets(one_in, one_map, 0.0f, 0.0f);  // both weights 0
  const patterns_declaration d{&OneTable, &OneRecall};
  const map_measures m = MeasureMap(d);
  EXPECT_EQ(m.Winners.Winner, (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(m.Winners.Won[0], (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(m.U.Values, std::vector<double>{0.0});
  EXPECT_EQ(m.U.Min, 0.0);
  EXPECT_EQ(m.U.Max, 0.0);
  EXPECT_EQ(m.TE, 0.0);
  EXPECT_DOUBLE_EQ(m.QE, (5.0 + 0.0) / 2.0);  // (3, 4) is 5 from the origin
}

// A 100 x 100 map whose cell (r, c) has the weight vector (r, c, 0): every side neighbour lies 1
// away, every diagonal one sqrt 2.
set* big_in = nullptr;
set* big_map = nullptr;
const float big_values[2][3] = {{99, 99, 0}, {0, 99, 0}};
pattern_table BigTable() { return {big_in, big_map, 2, 3, &big_values[0][0], nullptr}; }
void BigRecall(int16_t p) {
  for (int16_t i = 0; i < 3; ++i) big_in->Members[i]->Output = big_values[p][i];
  PutWeightedSums(big_map, 0);
}

TEST_F(MapMeasuresTest, AMapOfAHundredByAHundred) {
  big_in = MakeSet("In", 1, 3);
  big_map = MakeSet("Big", 100, 100);
  ASSERT_NE(big_map, nullptr);
  ConnectSets(big_in, big_map, 0.0f, 0.0f);
  for (int16_t u = 0; u < big_map->Length; ++u) {
    for (link* l = big_map->Members[u]->Links; l != nullptr; l = l->Next) {
      const int16_t from = l->From->Index;
      l->Weight = from == 0 ? static_cast<float>(u / 100) : from == 1 ? u % 100 : 0.0f;
    }
  }
  const u_matrix m = UMatrix(big_map, big_in);
  const double corner = (2.0 + std::sqrt(2.0)) / 3.0;
  const double edge = (3.0 + 2.0 * std::sqrt(2.0)) / 5.0;
  const double inside = (4.0 + 4.0 * std::sqrt(2.0)) / 8.0;
  EXPECT_NEAR(m.At(0, 0), corner, 1e-12);
  EXPECT_NEAR(m.At(99, 99), corner, 1e-12);
  EXPECT_NEAR(m.At(0, 99), corner, 1e-12);
  EXPECT_NEAR(m.At(0, 50), edge, 1e-12);
  EXPECT_NEAR(m.At(37, 0), edge, 1e-12);
  EXPECT_NEAR(m.At(99, 1), edge, 1e-12);
  EXPECT_NEAR(m.At(50, 50), inside, 1e-12);
  EXPECT_NEAR(m.At(98, 98), inside, 1e-12);
  EXPECT_NEAR(m.Min, corner, 1e-12);
  EXPECT_NEAR(m.Max, inside, 1e-12);

  // (99, 99, 0) gives cell (99, 99) 2 x 99 x 99 and both (98, 99) and (99, 98) 99 x 197: the
  // second-best is the lower index, 9899. (0, 99, 0) ties every row of column 99: cells 99, 199.
  const patterns_declaration d{&BigTable, &BigRecall};
  const std::vector<best_two> answers = Answers(d);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].Best, 9999);
  EXPECT_EQ(answers[0].Second, 9899);
  EXPECT_EQ(answers[1].Best, 99);
  EXPECT_EQ(answers[1].Second, 199);
  const map_measures all = MeasureMap(d);
  EXPECT_EQ(all.TE, 0.0);
  EXPECT_EQ(all.QE, 0.0);  // each pattern is its winner's weight vector
}

}  // namespace
}  // namespace vorn
