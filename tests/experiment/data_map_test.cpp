// The data map worked out by hand on small maps: its options' spelling, the schedules, the
// winner and the neighbourhood factors on every grid, one online step, one batch epoch, the
// principal-component initialisation against an eigen-decomposition made here, the hit counts,
// the network it builds, and maps of three clusters that keep each cluster together.
#include "experiment/data_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "model/rebuild.h"
#include "model/testing.h"
#include "model/walk_pool.h"

namespace vorn {
namespace {

int32_t test_seconds = 0;
int32_t TestClock() { return test_seconds; }

data_table Table(int features, const std::vector<double>& values,
                 std::vector<std::string> labels = {}) {
  data_table t;
  t.Name = "hand";
  for (int k = 0; k < features; ++k) t.Features.push_back("f" + std::to_string(k + 1));
  t.Values = values;
  const auto rows = static_cast<int64_t>(values.size()) / features;
  for (int64_t r = 0; r < rows; ++r)
    t.Labels.push_back(r < static_cast<int64_t>(labels.size()) ? labels[r] : std::to_string(r + 1));
  t.LabelColumn = labels.empty() ? "" : "kind";
  return t;
}

data_map_options Options(std::vector<std::pair<std::string, std::string>> words) {
  data_map_options o;
  o.Normalise = map_normalise::none;
  for (const auto& [name, value] : words) {
    std::string why;
    EXPECT_TRUE(SetMapOption(o, name, value, &why)) << why;
  }
  return o;
}

class DataMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    test_seconds = 2700;
    SetSeedClock(TestClock);
  }
  void TearDown() override { ResetModel(); }

  static void Make(data_table t, const data_map_options& o) {
    std::string why;
    ASSERT_EQ(PrepareDataMap(std::move(t), o, &why), 0) << why;
    DataMapBuild();
  }
  static set* Map() { return CurrentDataMap().Map; }
  // Unit i's weight from feature k: its link from input member k.
  static link* Weight(int16_t i, int16_t k) {
    return GetLink(CurrentDataMap().Input->Members[k], Map()->Members[i]);
  }
  static void SetWeights(const std::vector<std::vector<float>>& w) {
    for (int16_t i = 0; i < Map()->Length; ++i)
      for (int16_t k = 0; k < static_cast<int16_t>(w[i].size()); ++k)
        Weight(i, k)->Weight = w[i][k];
  }
};

struct option_case {
  const char* name;
  const char* value;
  const char* why;  // "" when the value is taken
};

std::ostream& operator<<(std::ostream& os, const option_case& c) {
  return os << "--" << c.name << " " << c.value;
}

class MapOptionTest : public ::testing::TestWithParam<option_case> {};

TEST_P(MapOptionTest, EachSpellingIsTakenOrRefusedNamingTheWord) {
  const option_case& c = GetParam();
  data_map_options o;
  std::string why;
  EXPECT_EQ(SetMapOption(o, c.name, c.value, &why), std::string(c.why).empty());
  EXPECT_EQ(why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, MapOptionTest,
    ::testing::Values(
        option_case{"rows", "7", ""}, option_case{"grid", "hex", ""},
        option_case{"topology", "torus", ""}, option_case{"rate", "0.5:0.01", ""},
        option_case{"radius", "3", ""}, option_case{"decay", "inverse", ""},
        option_case{"steps", "100", ""}, option_case{"init", "sample", ""},
        option_case{"normalise", "range", ""}, option_case{"training", "batch", ""},
        option_case{"neighbourhood", "bubble", ""}, option_case{"label", "species", ""},
        option_case{"rows", "1", "--rows: \"1\" is not a whole number from 2"},
        option_case{"cols", "2.5", "--cols: \"2.5\" is not a whole number from 2"},
        option_case{"rows", "5001", "--rows: \"5001\" makes more than 10000 units"},
        option_case{"grid", "hexagon", "--grid: \"hexagon\" is not rect or hex"},
        option_case{"decay", "log", "--decay: \"log\" is not linear, exponential or inverse"},
        option_case{"rate", "0.5:", "--rate: \"0.5:\" is not START or START:END (numbers)"},
        option_case{"radius", "x", "--radius: \"x\" is not START or START:END (numbers)"},
        option_case{"steps", "0", "--steps: \"0\" is not a whole number from 1"},
        option_case{"label", "", "--label: give the name of a column"},
        option_case{"size", "3", "--size: no such map option"}));

TEST(MapOptionsTest, TogetherTheyMakeAMapOfAtMostTenThousandUnitsAndADecayThatCanEnd) {
  std::string why;
  data_map_options o;
  EXPECT_TRUE(CheckMapOptions(o, &why));
  o.Rows = 100;
  o.Columns = 101;
  EXPECT_FALSE(CheckMapOptions(o, &why));
  EXPECT_EQ(why, "--rows 100 --cols 101: more than 10000 units");
  o = {};
  o.RadiusStart = -1;
  EXPECT_FALSE(CheckMapOptions(o, &why));
  EXPECT_EQ(why, "--radius: a radius is at least 0");
  o = {};
  o.Decay = map_decay::exponential;
  o.RadiusEnd = 0;
  EXPECT_FALSE(CheckMapOptions(o, &why));
  EXPECT_EQ(why, "--decay exponential: the rate's and the radius's START and END must be above 0");
}

TEST(ScheduleTest, ValuesAtChosenSteps) {
  struct at {
    map_decay decay;
    double start, end, steps, step, value;
  };
  for (const at& c :
       {at{map_decay::linear, 1, 0, 10, 0, 1}, at{map_decay::linear, 1, 0, 10, 5, 0.5},
        at{map_decay::linear, 2, 4, 8, 2, 2.5}, at{map_decay::exponential, 1, 0.01, 10, 5, 0.1},
        at{map_decay::exponential, 8, 2, 4, 2, 4}, at{map_decay::inverse, 1, 0.01, 10, 5, 1 / 50.5},
        at{map_decay::inverse, 6, 2, 4, 2, 3},
        at{map_decay::linear, 1, 0, 10, 10, 0},  // END from N on
        at{map_decay::inverse, 1, 0.5, 10, 99, 0.5},
        at{map_decay::exponential, 1, 0.5, 0, 0, 0.5}}) {  // no steps: END
    EXPECT_NEAR(ScheduleValue(c.decay, c.start, c.end, c.steps, c.step), c.value, 1e-15)
        << static_cast<int>(c.decay) << " at " << c.step;
  }
}

// A 3 x 4 map; member 10 is row 2, column 2.
struct factor_case {
  const char* grid;
  const char* topology;
  const char* neighbourhood;
  int rows;
  double radius;
  int16_t a, b;
  double factor;
};

std::ostream& operator<<(std::ostream& os, const factor_case& c) {
  return os << c.grid << "/" << c.topology << "/" << c.neighbourhood << " r=" << c.radius << " "
            << c.a << "-" << c.b;
}

class FactorTest : public DataMapTest, public ::testing::WithParamInterface<factor_case> {};

TEST_P(FactorTest, ByTheGridDistanceBetweenCentres) {
  const factor_case& c = GetParam();
  Make(Table(1, {0, 1, 2}), Options({{"rows", std::to_string(c.rows)},
                                     {"cols", "4"},
                                     {"grid", c.grid},
                                     {"topology", c.topology},
                                     {"neighbourhood", c.neighbourhood}}));
  EXPECT_NEAR(DataMapFactor(c.a, c.b, c.radius), c.factor, 1e-15);
  EXPECT_NEAR(DataMapFactor(c.b, c.a, c.radius), c.factor, 1e-15);
  // The same factor is the activity the map shows about a winner a: row 0 (value 0) is a's.
  ResetModel();
  Make(Table(1, {0, 1, 2}), Options({{"rows", std::to_string(c.rows)},
                                     {"cols", "4"},
                                     {"grid", c.grid},
                                     {"topology", c.topology},
                                     {"neighbourhood", c.neighbourhood},
                                     {"radius", std::to_string(c.radius)}}));
  for (int16_t i = 0; i < Map()->Length; ++i) Weight(i, 0)->Weight = i == c.a ? 0.0f : 100.0f + i;
  DataMapRecall(0);
  EXPECT_EQ(Map()->Members[c.b]->Output, static_cast<float>(DataMapFactor(c.a, c.b, c.radius)));
  EXPECT_EQ(Map()->Members[c.a]->Output, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    HandWorked, FactorTest,
    ::testing::Values(
        factor_case{"rect", "flat", "gaussian", 3, 1, 10, 0, std::exp(-4.0)},  // d^2 = 8
        factor_case{"rect", "flat", "gaussian", 3, 2, 10, 0, std::exp(-1.0)},
        factor_case{"rect", "torus", "gaussian", 3, 1, 10, 0, std::exp(-2.5)},  // 2 across, 1 up
        factor_case{"hex", "flat", "gaussian", 3, 1, 10, 0, std::exp(-3.5)},    // (2, 2h)
        factor_case{"hex", "flat", "gaussian", 3, 1, 10, 5, std::exp(-0.5)},    // (1.5, h): 1
        factor_case{"hex", "torus", "gaussian", 4, 1, 0, 15, std::exp(-0.5)},
        factor_case{"hex", "torus", "gaussian", 4, 1, 0, 10, std::exp(-3.5)},
        factor_case{"rect", "flat", "gaussian", 3, 0, 10, 10, 1.0},
        factor_case{"rect", "flat", "gaussian", 3, 0, 10, 6, 0.0},
        factor_case{"rect", "flat", "bubble", 3, 1, 10, 6, 1.0},
        factor_case{"rect", "flat", "bubble", 3, 1, 10, 5, 0.0},  // sqrt(2) beyond 1
        factor_case{"hex", "flat", "bubble", 3, 1, 10, 5, 1.0},   // 1 exactly
        factor_case{"hex", "flat", "bubble", 3, 1, 10, 4, 0.0},   // sqrt(3)
        factor_case{"rect", "torus", "bubble", 3, 1, 0, 3, 1.0}));

// Two equal rows (whichever is drawn, the step is the same) and weights 0.1 i + k: unit 10 is
// nearest (1, 2, 3), and every unit moves by rate x exp(-d^2 / 2) toward it.
TEST_F(DataMapTest, OneOnlineStepByHand) {
  Make(Table(3, {1, 2, 3, 1, 2, 3}),
       Options({{"rows", "3"}, {"cols", "4"}, {"rate", "0.5"}, {"radius", "1"}}));
  std::vector<std::vector<float>> w(12);
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 3; ++k)
      w[i].push_back(0.1f * static_cast<float>(i) + static_cast<float>(k));
  SetWeights(w);
  DataMapRun();
  const float x[3] = {1, 2, 3};
  for (int16_t i = 0; i < 12; ++i) {
    const double d2 = std::pow(i % 4 - 2, 2) + std::pow(i / 4 - 2, 2);
    const double h = std::exp(-d2 / 2);
    EXPECT_FLOAT_EQ(Map()->Members[i]->Output, static_cast<float>(h)) << i;
    const auto step = static_cast<float>(0.5 * h);
    for (int16_t k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(Weight(i, k)->Weight, w[i][k] + step * (x[k] - w[i][k])) << i << " " << k;
  }
  EXPECT_EQ(Map()->Members[10]->Output, 1.0f);  // the winner, full
  EXPECT_EQ(*ParameterNamed("step"), 1.0f);
}

// A 2 x 2 map of one feature, rows 0, 1, 4 and 5, weights 0, 1, 4 and 6: the winners are 0, 1, 2
// and 2 (5 is as near 4 as 6: the first of equals), so unit 3 wins nothing; at radius 1 a unit's
// neighbours across or down weigh a = exp(-1/2), the one across the diagonal b = exp(-1).
TEST_F(DataMapTest, OneBatchEpochAndTheHitCountsByHand) {
  Make(Table(1, {0, 1, 4, 5}),
       Options({{"rows", "2"}, {"cols", "2"}, {"training", "batch"}, {"radius", "1"}}));
  SetWeights({{0}, {1}, {4}, {6}});
  const winners_table before = MeasureMap(data_map_patterns).Winners;
  EXPECT_EQ(before.Winner, (std::vector<int16_t>{0, 1, 2, 2}));
  EXPECT_EQ(before.Won[2], (std::vector<int16_t>{2, 3}));
  EXPECT_TRUE(before.Won[3].empty());
  DataMapRun();
  const double a = std::exp(-0.5);
  const double b = std::exp(-1.0);
  const double expected[4] = {10 * a / (1 + 3 * a), (1 + 9 * b) / (a + 1 + 2 * b),
                              (b + 9) / (a + b + 2), 10 * a / (b + 3 * a)};
  for (int16_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Weight(i, 0)->Weight, expected[i]) << i;
  // The units show the last row's answer: 5 is now nearest unit 2 (3.15; unit 3 has 2.77).
  EXPECT_EQ(MeasureMap(data_map_patterns).Winners.Winner[3], 2);
  EXPECT_EQ(Map()->Members[2]->Output, 1.0f);
  EXPECT_FLOAT_EQ(Map()->Members[3]->Output, static_cast<float>(a));
}

// Every weight after three batch epochs, the same bits on the calling thread alone and on two,
// three or every walk thread: a table large enough that every step of the epoch is cut into
// many parts (rows, features and units), on a Gaussian map where every unit moves and on a
// bubble where some keep their weights.
TEST_F(DataMapTest, BatchEpochsGiveTheSameBitsOnAnyNumberOfThreads) {
  std::mt19937 generator(5);
  std::normal_distribution<double> spread(0, 1);
  const int features = 40;
  std::vector<double> values;
  for (int r = 0; r < 1200; ++r)
    for (int k = 0; k < features; ++k)
      values.push_back(3.0 * ((r * 7 + k) % 4) + spread(generator));
  const std::vector<std::pair<std::string, std::string>> variants[] = {
      {{"neighbourhood", "gaussian"}, {"radius", "2"}},
      {{"neighbourhood", "bubble"}, {"radius", "1"}, {"grid", "hex"}}};
  for (const auto& variant : variants) {
    std::vector<std::vector<float>> weights;  // per number of threads
    for (const int threads : {1, 2, 3, WalkThreads()}) {
      ResetModel();
      auto words = variant;
      words.insert(words.end(), {{"rows", "7"}, {"cols", "6"}, {"training", "batch"}});
      Make(Table(features, values), Options(words));
      DataMapOnOneThread(threads == 1);
      LimitWalkThreads(threads);
      for (int e = 0; e < 3; ++e) DataMapRun();
      LimitWalkThreads(0);
      DataMapOnOneThread(false);
      std::vector<float>& w = weights.emplace_back();
      for (int16_t i = 0; i < Map()->Length; ++i)
        for (int16_t k = 0; k < features; ++k) w.push_back(Weight(i, k)->Weight);
    }
    for (std::size_t t = 1; t < weights.size(); ++t)
      EXPECT_EQ(
          std::memcmp(weights[t].data(), weights[0].data(), weights[0].size() * sizeof(float)), 0)
          << variant[0].second << ", threads case " << t;
  }
}

TEST_F(DataMapTest, TheRateAndTheRadiusFollowTheirScheduleAsParameters) {
  Make(Table(1, {0, 1, 2, 3}), Options({{"rows", "2"},
                                        {"cols", "3"},
                                        {"rate", "1:0.01"},
                                        {"radius", "4:1"},
                                        {"decay", "exponential"},
                                        {"steps", "10"}}));
  EXPECT_FLOAT_EQ(*ParameterNamed("rate"), 1.0f);
  for (int c = 0; c < 5; ++c) DataMapRun();
  // The fifth cycle was step 4.
  EXPECT_FLOAT_EQ(*ParameterNamed("rate"), static_cast<float>(std::pow(0.01, 0.4)));
  EXPECT_FLOAT_EQ(*ParameterNamed("radius"), static_cast<float>(4 * std::pow(0.25, 0.4)));
  EXPECT_EQ(*ParameterNamed("step"), 5.0f);
  // A state put back, or a start value changed between runs, is followed from there.
  *ParameterNamed("step") = 2;
  *ParameterNamed("rate_start") = 0.5f;
  DataMapRun();
  EXPECT_FLOAT_EQ(*ParameterNamed("rate"), static_cast<float>(0.5 * std::pow(0.02, 0.2)));
  EXPECT_EQ(*ParameterNamed("step"), 3.0f);
  DataMapReinitialise();
  EXPECT_EQ(*ParameterNamed("step"), 0.0f);
  DataMapEpoch();  // online: one step per row
  EXPECT_EQ(*ParameterNamed("step"), 4.0f);
}

// The symmetric 3 x 3 matrix's eigenvectors by Jacobi rotations, columns of v.
void Jacobi(double a[3][3], double v[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1 : 0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    for (int p = 0; p < 3; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (int k = 0; k < 3; ++k) {  // a = J^T a J
          const double akp = a[k][p];
          const double akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k];
          const double aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p];
          const double vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
}

TEST_F(DataMapTest, PrincipalComponentInitialisationAgainstAnEigenDecomposition) {
  const std::vector<double> rows = {2, 0, 1, -1, 1, 0, 4, 3, 1, 0, -2, 2, 3, 1, -1, 1, 2, 5};
  Make(Table(3, rows), Options({{"rows", "3"}, {"cols", "4"}, {"init", "pca"}}));
  const int n = 6;
  double mean[3] = {0, 0, 0};
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < 3; ++k) mean[k] += rows[r * 3 + k] / n;
  double cov[3][3] = {};
  for (int r = 0; r < n; ++r)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        cov[i][j] += (rows[r * 3 + i] - mean[i]) * (rows[r * 3 + j] - mean[j]) / n;
  double v[3][3];
  Jacobi(cov, v);
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int x, int y) { return cov[x][x] > cov[y][y]; });
  double e[2][3];
  for (int c = 0; c < 2; ++c) {
    int largest = 0;
    for (int k = 0; k < 3; ++k) {
      e[c][k] = v[k][order[c]];
      if (std::fabs(e[c][k]) > std::fabs(e[c][largest])) largest = k;
    }
    if (e[c][largest] < 0)
      for (double& x : e[c]) x = -x;
  }
  const principal_plane& pc = CurrentDataMap().Components;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(pc.First[k], e[0][k], 1e-9);
    EXPECT_NEAR(pc.Second[k], e[1][k], 1e-9);
  }
  EXPECT_NEAR(pc.FirstVariance, cov[order[0]][order[0]], 1e-9);
  EXPECT_NEAR(pc.SecondVariance, cov[order[1]][order[1]], 1e-9);
  // Columns (the longer side) along the first component, rows along the second, one standard
  // deviation each way from the mean: unit 0 at (-1, -1), unit 11 at (1, 1), unit 5 at (-1/3, 0).
  const double s1 = std::sqrt(cov[order[0]][order[0]]);
  const double s2 = std::sqrt(cov[order[1]][order[1]]);
  const struct {
    int16_t unit;
    double x, y;
  } at[] = {{0, -1, -1}, {11, 1, 1}, {5, -1.0 / 3, 0}, {3, 1, -1}};
  for (const auto& u : at) {
    for (int16_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(Weight(u.unit, k)->Weight, mean[k] + u.x * s1 * e[0][k] + u.y * s2 * e[1][k],
                  1e-6)
          << u.unit << " " << k;
    }
  }
}

TEST_F(DataMapTest, TheNetworkIsTheInputNamedAfterTheFileFullyLinkedToTheMap) {
  Make(Table(2, {1, 2, 3, 4, 5, 6}, {"a", "b", "c"}),
       Options({{"rows", "2"}, {"cols", "3"}, {"grid", "hex"}, {"topology", "torus"}}));
  set* in = FindSet("hand");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in, CurrentDataMap().Input);
  EXPECT_EQ(in->Rows, 1);
  EXPECT_EQ(in->Columns, 2);
  EXPECT_STREQ(in->Members[1]->Name, "f2");
  EXPECT_EQ(FindSet("Map"), Map());
  EXPECT_EQ(Map()->Rows, 2);
  EXPECT_EQ(Map()->Columns, 3);
  EXPECT_EQ(MapGridOf(Map()).Shape, grid_shape::hexagonal);
  EXPECT_EQ(MapGridOf(Map()).Topology, grid_topology::toroidal);
  for (int16_t i = 0; i < 6; ++i) {
    for (int16_t k = 0; k < 2; ++k) EXPECT_NE(Weight(i, k), nullptr);
  }
  EXPECT_EQ(nr_all_links, 12);
  const pattern_table t = DataMapPatterns();
  EXPECT_EQ(t.Rows, 3);
  EXPECT_EQ(t.Columns, 2);
  EXPECT_STREQ(t.Label(2), "c");
  EXPECT_EQ(t.Value(2, 1), 6.0f);
}

// A table of more rows than a pattern's number reaches gives patterns evenly spaced through it.
TEST_F(DataMapTest, ALongTableGivesPatternsEvenlySpacedThroughIt) {
  std::vector<double> values;
  std::vector<std::string> labels;
  for (int r = 0; r < 40000; ++r) {
    values.push_back(r);
    labels.push_back("r" + std::to_string(r));
  }
  Make(Table(1, values, labels), Options({{"rows", "2"}, {"cols", "2"}}));
  const pattern_table t = DataMapPatterns();
  ASSERT_EQ(t.Rows, 32767);
  for (const int16_t p : {0, 1, 16384, 32766}) {
    const int64_t row = int64_t{p} * 40000 / 32767;
    EXPECT_EQ(t.Value(p, 0), static_cast<float>(row)) << p;
    EXPECT_EQ(t.Label(p), "r" + std::to_string(row)) << p;
    DataMapRecall(p);
    EXPECT_EQ(CurrentDataMap().Input->Members[0]->Output, static_cast<float>(row)) << p;
  }
}

// Start over builds the map again over the same records: the same sets, a first initialisation
// from the new seed, and the schedule from its start.
TEST_F(DataMapTest, BuiltAgainTheMapIsTheSameSetsInitialisedAnew) {
  Make(Table(2, {0, 1, 2, 3, 5, 8, 13, 21}),
       Options({{"rows", "2"}, {"cols", "2"}, {"init", "random"}}));
  set* map = Map();
  const float first = Weight(0, 0)->Weight;
  for (int c = 0; c < 5; ++c) DataMapRun();
  std::string why;
  ASSERT_TRUE(RebuildNetwork(DataMapBuild, 99, &why)) << why;
  EXPECT_EQ(Map(), map);
  EXPECT_EQ(FindSet("hand"), CurrentDataMap().Input);
  EXPECT_NE(Weight(0, 0)->Weight, first);
  EXPECT_EQ(*ParameterNamed("step"), 0.0f);
  EXPECT_EQ(DataMapPatterns().Rows, 4);
  DataMapRun();
  EXPECT_EQ(*ParameterNamed("step"), 1.0f);
}

// Three clusters far apart in five features. Each cell of the map is labelled with the cluster
// of the row nearest its weights (so a cell that wins nothing still belongs somewhere); each
// cluster's cells must be one region of grid neighbours.
std::vector<int> CellClusters(const std::vector<int>& cluster_of) {
  const pattern_table t = DataMapPatterns();
  const weight_vectors v = WeightVectors(t.Map, t.Input);
  std::vector<int> cluster(static_cast<std::size_t>(v.Units), -1);
  for (int16_t cell = 0; cell < v.Units; ++cell) {
    double best = INFINITY;
    for (int16_t p = 0; p < t.Rows; ++p) {
      double d = 0;
      for (int16_t k = 0; k < t.Columns; ++k)
        d += std::pow(t.Value(p, k) - v.Values[cell * v.Width + k], 2);
      if (d < best) {
        best = d;
        cluster[cell] = cluster_of[p];
      }
    }
  }
  return cluster;
}

bool OneRegion(const set* map, const std::vector<int>& cluster_of_cell, int cluster) {
  const auto first = std::find(cluster_of_cell.begin(), cluster_of_cell.end(), cluster);
  if (first == cluster_of_cell.end()) return false;
  std::vector<bool> seen(cluster_of_cell.size(), false);
  std::vector<int16_t> todo = {static_cast<int16_t>(first - cluster_of_cell.begin())};
  seen[todo[0]] = true;
  while (!todo.empty()) {
    const int16_t c = todo.back();
    todo.pop_back();
    for (int16_t n : GridNeighboursOf(map, c)) {
      if (!seen[n] && cluster_of_cell[n] == cluster) {
        seen[n] = true;
        todo.push_back(n);
      }
    }
  }
  for (std::size_t cell = 0; cell < seen.size(); ++cell)
    if (cluster_of_cell[cell] == cluster && !seen[cell]) return false;
  return true;
}

TEST_F(DataMapTest, ThreeWellSeparatedClustersEachFillOneConnectedRegion) {
  std::mt19937 generator(27);
  std::normal_distribution<double> spread(0.0, 1.0);
  // At the corners of an equilateral triangle, so that no cluster lies between the others.
  const double centres[3][5] = {{10, 0, 0, 0, 0}, {0, 10, 0, 0, 0}, {0, 0, 10, 0, 0}};
  std::vector<double> values;
  std::vector<int> cluster_of;
  for (int r = 0; r < 180; ++r) {
    cluster_of.push_back(r % 3);
    for (int k = 0; k < 5; ++k) values.push_back(centres[r % 3][k] + spread(generator));
  }
  const std::vector<std::vector<std::pair<std::string, std::string>>> variants = {
      {{"training", "online"}, {"init", "random"}},
      {{"training", "batch"}, {"grid", "hex"}, {"init", "sample"}},
      {{"training", "online"}, {"topology", "torus"}, {"init", "pca"}}};
  for (const auto& variant : variants) {
    SCOPED_TRACE(variant[0].second + " " + variant[1].second);
    ResetModel();
    auto words = variant;
    words.insert(words.end(), {{"rows", "7"}, {"cols", "8"}, {"normalise", "zscore"}});
    const bool batch = variant[0].second == "batch";
    words.emplace_back("steps", batch ? "30" : "6000");
    Make(Table(5, values), Options(words));
    for (int c = 0; c < (batch ? 30 : 6000); ++c) DataMapRun();
    const std::vector<int> cells = CellClusters(cluster_of);
    for (int cluster = 0; cluster < 3; ++cluster)
      EXPECT_TRUE(OneRegion(Map(), cells, cluster)) << cluster;
  }
}

}  // namespace
}  // namespace vorn
