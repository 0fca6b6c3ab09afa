// The innermost loops of the whole-set walks against their plain loops, bit for bit: every lane
// and every length of tail, with values at the edges of the float range.
#include "model/walk_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "model/floats.h"

namespace vorn {
namespace {

uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

constexpr float largest = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Weights that round, overflow, vanish and keep their signs in different ways, as a column of
// weights: the kernels read and write a link's Weight alone, which is its record.
std::vector<float> Records(int n) {
  const float edge[] = {0.0f,  -0.0f,  1e-45f,  -1e-45f,  largest, -largest, 0.3f,
                        -0.7f, 1e-20f, 3.0e38f, infinity, 1.0f,    -2.5f,    1e30f};
  std::vector<float> records(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) records[i] = edge[i % 14] * (i % 3 == 2 ? 0.37f : 1.0f);
  return records;
}

link* LinkAt(std::vector<float>& weights, int i) { return reinterpret_cast<link*>(&weights[i]); }

bool SameResult(float x, float y) { return Bits(x) == Bits(y) || (std::isnan(x) && std::isnan(y)); }

// Every set of loops this processor has, each against the plain loop written out here.
TEST(WalkKernelsTest, MovedWeightsAreThoseOfThePlainLoopForEveryLengthOfRun) {
  const double steps[] = {1.0,    -1e38, 0.25, 3e38, -0.0, 1e-300, 7.0, -2.0, 1e39,  0.5,
                          -1e-40, 2.0,   -3.0, 1e-5, 4e38, -0.125, 9.0, 1e10, -1e10, 0.0};
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& kernels = WalkKernelSet(set);
    for (int count = 0; count <= 20; ++count) {
      for (double factor : {1.0, 0.3, -4.0, 1e-10}) {
        std::vector<float> moved = Records(24);
        std::vector<float> plain = moved;
        kernels.MoveWeights(LinkAt(moved, 21), count, steps, factor);
        for (int k = 0; k < count; ++k) {
          float& w = plain[21 - k];
          w = ToFloat(steps[k] * factor + w);
        }
        for (int i = 0; i < 24; ++i)
          ASSERT_EQ(Bits(moved[i]), Bits(plain[i]))
              << kernels.Name << " count " << count << " factor " << factor << " record " << i;
      }
    }
  }
}

TEST(WalkKernelsTest, PulledWeightsAreThoseOfThePlainLoopForEveryLengthOfRun) {
  const float x[] = {1.0f,    -3e38f, 0.25f, 3e38f, -0.0f, 1e-30f,  7.0f, -2.0f, infinity, 0.5f,
                     -1e-40f, 2.0f,   -3.0f, 1e-5f, nan,   -0.125f, 9.0f, 1e10f, -1e10f,   0.0f};
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& kernels = WalkKernelSet(set);
    for (int count = 0; count <= 20; ++count) {
      for (float factor : {1.0f, 0.3f, -4.0f, 1e-10f}) {
        std::vector<float> moved = Records(24);
        std::vector<float> plain = moved;
        kernels.PullWeights(LinkAt(moved, 21), count, x, factor);
        for (int k = 0; k < count; ++k) {
          float& w = plain[21 - k];
          w = w + factor * (x[k] - w);
        }
        for (int i = 0; i < 24; ++i)
          ASSERT_TRUE(SameResult(moved[i], plain[i]))
              << kernels.Name << " count " << count << " factor " << factor << " record " << i;
      }
    }
  }
}

TEST(WalkKernelsTest, SideBySideLoopsAreThoseOfThePlainLoopInEveryLane) {
  std::vector<float> records = Records(300);
  records[57] = nan;
  const float x[] = {0.5f,  -1.0f, 3.0f, 1e-30f, -0.0f, 2.0f,  1e20f, 0.125f, -7.0f, 0.0f, 1.5f,
                     -2.0f, 0.3f,  4.0f, -1e-5f, 8.0f,  -0.5f, 1e10f, 0.75f,  -3.0f, 6.0f};
  // Heads far apart and close together, overlapping, in and out of address order.
  const int starts[wide_side_by_side] = {22,  299, 60,  90,  23,  150, 45,  120, 30,  31,  32,
                                         200, 201, 250, 40,  77,  88,  99,  110, 130, 140, 160,
                                         170, 180, 190, 210, 220, 230, 240, 260, 270, 280};
  const link* heads[wide_side_by_side];
  for (int j = 0; j < wide_side_by_side; ++j) heads[j] = LinkAt(records, starts[j]);
  struct loop_case {
    bool distance;
    bool wide;
  };
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    for (const loop_case c : {loop_case{false, false}, loop_case{true, false},
                              loop_case{false, true}, loop_case{true, true}}) {
      const side_by_side_loop loop = c.wide ? (c.distance ? k.DistanceWide : k.SumWide)
                                            : (c.distance ? k.DistanceSideBySide : k.SumSideBySide);
      const int lanes = c.wide ? wide_side_by_side : side_by_side;
      for (int count = 0; count <= 21; ++count) {
        float sums[wide_side_by_side];
        float plain[wide_side_by_side];
        for (int j = 0; j < lanes; ++j) sums[j] = plain[j] = j == 3 ? -0.0f : 0.25f * j;
        loop(heads, x, count, sums);
        for (int j = 0; j < lanes; ++j) {
          for (int t = 0; t < count; ++t) {
            const float w = heads[j][-t].Weight;
            const float d = x[t] - w;
            plain[j] = c.distance ? plain[j] + d * d : plain[j] + x[t] * w;
          }
          EXPECT_TRUE(SameResult(sums[j], plain[j]))
              << k.Name << (c.distance ? " distance" : " sum") << (c.wide ? " wide" : "")
              << " count " << count << " lane " << j << ": " << sums[j] << " against " << plain[j];
        }
      }
    }
  }
}

// ---- Lanes: members side by side, member j's t-th link at head - t x stride + j.

// One lane kernel's case: how many members, how many links each, and how far apart in records
// a member's links lie (its set's length, or more when other records lie between).
struct lanes_case {
  int members;
  int count;
  int stride;
};

// Every number of members up to 40, so that every register width (16, 8, 4) and every number of
// members left over is met, and once more than a tile of sums; a few links and a long run;
// strides of the set's length and beyond.
std::vector<lanes_case> LanesCases() {
  std::vector<lanes_case> cases;
  for (int members = 0; members <= 40; ++members) {
    for (int count : {0, 1, 2, 3, 4, 5, 37}) {
      for (int stride : {std::max(members, 1), members + 3})
        cases.push_back({members, count, stride});
    }
  }
  cases.push_back({2053, 3, 2053});  // more members than a tile of sums
  return cases;
}

// A column of weights holding the case's lanes with records to spare on either side, which no
// kernel may touch; the head is member 0's first link.
constexpr int lanes_margin = 5;
std::vector<float> LaneRecords(const lanes_case& c) {
  return Records(2 * lanes_margin + std::max(c.count - 1, 0) * c.stride + c.members);
}
int LaneHead(const lanes_case& c) { return lanes_margin + std::max(c.count - 1, 0) * c.stride; }
int LaneRecord(const lanes_case& c, int t, int j) { return LaneHead(c) - t * c.stride + j; }

std::vector<uint32_t> BitsOf(const std::vector<float>& values) {
  std::vector<uint32_t> bits;
  for (float v : values) bits.push_back(Bits(v));
  return bits;
}

std::string Described(const walk_kernels& k, const lanes_case& c) {
  return std::string(k.Name) + " members " + std::to_string(c.members) + " count " +
         std::to_string(c.count) + " stride " + std::to_string(c.stride);
}

// Sources at the edges: their products and differences overflow, vanish and turn NaN.
const float lane_x[] = {0.5f,      -1.0f, 3e38f, 1e-30f, -0.0f, infinity, 1e-45f,  0.125f,
                        -7.0f,     0.0f,  nan,   -2.0f,  0.3f,  -3e38f,   -1e-5f,  8.0f,
                        -0.5f,     1e10f, 0.75f, -3.0f,  6.0f,  largest,  -1e-40f, 2.0f,
                        -infinity, 1.5f,  0.1f,  -0.25f, 4.0f,  1e20f,    -9.0f,   0.2f,
                        3.0f,      -0.1f, 7.5f,  1e-38f, -6.0f};
static_assert(std::size(lane_x) >= 37);

TEST(WalkKernelsTest, LaneSumsAndDistancesAreThoseOfThePlainLoopInEveryLane) {
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    for (const lanes_case& c : LanesCases()) {
      std::vector<float> records = LaneRecords(c);
      if (c.members > 6) records[LaneRecord(c, 0, 6)] = nan;
      for (const bool distance : {false, true}) {
        // Sums begun at values of every kind, as a second run of a member's list finds them.
        std::vector<float> sums(static_cast<std::size_t>(c.members) + 1, 1234.5f);
        for (int j = 0; j < c.members; ++j) sums[j] = j % 4 == 1 ? -0.0f : lane_x[(j + 9) % 37];
        std::vector<float> plain = sums;
        for (int j = 0; j < c.members; ++j) {
          for (int t = 0; t < c.count; ++t) {
            const float w = records[LaneRecord(c, t, j)];
            const float d = lane_x[t] - w;
            plain[j] = distance ? plain[j] + d * d : plain[j] + lane_x[t] * w;
          }
        }
        const std::vector<uint32_t> before = BitsOf(records);
        (distance ? k.DistanceLanes : k.SumLanes)(LinkAt(records, LaneHead(c)), c.stride, lane_x,
                                                  c.count, c.members, sums.data());
        for (std::size_t j = 0; j < sums.size(); ++j)
          ASSERT_TRUE(SameResult(sums[j], plain[j]))
              << Described(k, c) << (distance ? " distance" : " sum") << " lane " << j << ": "
              << sums[j] << " against " << plain[j];
        ASSERT_EQ(BitsOf(records), before) << Described(k, c);
      }
    }
  }
}

// Steps and factors whose products and sums go beyond the float range, to its largest value or
// to an infinity, or vanish below it; a factor of 0 still moves (0 x step + weight).
TEST(WalkKernelsTest, LanesMovedInDoubleAreThoseOfThePlainLoopInEveryLane) {
  const double steps[] = {1.0,    -1e38, 0.25,  3e38, -0.0, 1e-300, 7.0,  -2.0, 1e39,  0.5,
                          -1e-40, 2.0,   -3.0,  1e-5, 4e38, -0.125, 9.0,  1e10, -1e10, 0.0,
                          3.4e38, -4e38, 1e-45, 0.3,  -0.7, 1e300,  -5.0, 6.0,  1e-20, -1e20,
                          2e38,   -2e38, 0.1,   -0.1, 11.0, -13.0,  1e-10};
  const double factors[] = {1.0,  0.3, -4.0, 1e-10,  0.0, -0.0,  1e300, 2.0,
                            -1.0, 0.5, 7.0,  1e-300, 3.0, -0.25, 1e30,  0.9};
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    for (const lanes_case& c : LanesCases()) {
      std::vector<double> factor(static_cast<std::size_t>(c.members));
      for (int j = 0; j < c.members; ++j) factor[j] = factors[(j * 5 + c.count) % 16];
      std::vector<float> moved = LaneRecords(c);
      std::vector<float> plain = moved;
      for (int j = 0; j < c.members; ++j) {
        for (int t = 0; t < c.count; ++t) {
          float& w = plain[LaneRecord(c, t, j)];
          w = ToFloat(steps[t] * factor[j] + w);
        }
      }
      k.MoveLanes(LinkAt(moved, LaneHead(c)), c.stride, c.count, c.members, steps, factor.data());
      for (std::size_t i = 0; i < moved.size(); ++i)
        ASSERT_TRUE(SameResult(moved[i], plain[i])) << Described(k, c) << " record " << i;
    }
  }
}

// A member whose factor is 0 or -0 keeps its weights as they are, NaNs and infinities too (a
// move by 0 x (x - w) would make them NaN); a NaN factor moves, as the plain loop's test says.
TEST(WalkKernelsTest, LanesPulledInFloatAreThoseOfThePlainLoopInEveryLane) {
  const float factors[] = {0.3f, 0.0f, 1.0f, -0.0f, nan, -4.0f, 1e-10f, 0.0f, 0.75f, 2.0f, 0.5f};
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    for (const lanes_case& c : LanesCases()) {
      std::vector<float> factor(static_cast<std::size_t>(c.members));
      for (int j = 0; j < c.members; ++j) factor[j] = factors[(j + c.count) % 11];
      std::vector<float> moved = LaneRecords(c);
      std::vector<float> plain = moved;
      for (int j = 0; j < c.members; ++j) {
        if (factor[j] == 0.0f) continue;
        for (int t = 0; t < c.count; ++t) {
          float& w = plain[LaneRecord(c, t, j)];
          w = w + factor[j] * (lane_x[t] - w);
        }
      }
      k.PullLanes(LinkAt(moved, LaneHead(c)), c.stride, c.count, c.members, lane_x, factor.data());
      for (std::size_t i = 0; i < moved.size(); ++i)
        ASSERT_TRUE(SameResult(moved[i], plain[i])) << Described(k, c) << " record " << i;
    }
  }
}

// The smallest value that is not a NaN, wherever it lies, the registers' leftovers included;
// infinity when every value is a NaN or there is none. Only a zero's sign may differ.
TEST(WalkKernelsTest, TheSmallestIsThePlainLoopsForEveryCountAndPlace) {
  struct values_case {
    const char* name;
    float fill;      // every value but one
    float smallest;  // the one, put at each place in turn
  };
  const values_case cases[] = {
      {"ordinary", 2.5f, -1.0f},
      {"among NaNs", nan, 3.0f},
      {"infinities only", infinity, infinity},
      {"all NaN", nan, nan},
      {"minus zero among zeros", 0.0f, -0.0f},
      {"zero among minus zeros", -0.0f, 0.0f},
      {"minus infinity", largest, -infinity},
      {"a subnormal", 1.0f, 1e-45f},
      {"NaN among values", 1.0f, nan},
  };
  const auto plain = [](const std::vector<float>& v, int count) {
    float m = infinity;
    for (int i = 0; i < count; ++i)
      if (v[i] < m) m = v[i];
    return m;
  };
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    for (const values_case& c : cases) {
      for (int count = 0; count <= 40; ++count) {
        for (int place = 0; place < std::max(count, 1); ++place) {
          // A value past the count, smaller than all, is not looked at.
          std::vector<float> values(static_cast<std::size_t>(count) + 1, -infinity);
          for (int i = 0; i < count; ++i) values[i] = i == place ? c.smallest : c.fill;
          const float expected = plain(values, count);
          const float got = k.Smallest(values.data(), count);
          ASSERT_TRUE(Bits(got) == Bits(expected) || (got == 0.0f && expected == 0.0f))
              << k.Name << " " << c.name << " count " << count << " place " << place << ": " << got
              << " against " << expected;
        }
      }
    }
  }
}

// The batch means' accumulation, every length of row from none past the widest register's
// leftovers, at the edges of the float range; every set has it.
TEST(WalkKernelsTest, ScaledAdditionsAreThoseOfThePlainLoopForEveryLength) {
  for (int set = 0; set < WalkKernelSets(); ++set) {
    const walk_kernels& k = WalkKernelSet(set);
    ASSERT_NE(k.AddScaled, nullptr) << k.Name;
    for (int count = 0; count <= 37; ++count) {
      for (const float h : {1.0f, 0.3f, -4.0f, 0.0f, -0.0f, 1e30f, 1e-40f, infinity}) {
        std::vector<float> sums = Records(40);
        std::vector<float> plain = sums;
        k.AddScaled(sums.data() + 1, lane_x, h, count);
        for (int i = 0; i < count; ++i) plain[i + 1] = plain[i + 1] + h * lane_x[i];
        for (int i = 0; i < 40; ++i)
          ASSERT_TRUE(SameResult(sums[i], plain[i]))
              << k.Name << " count " << count << " h " << h << " sum " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vorn
