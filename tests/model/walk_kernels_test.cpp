// The innermost loops of the whole-set walks against their plain loops, bit for bit: every lane
// and every length of tail, with values at the edges of the float range.
#include "model/walk_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

}  // namespace
}  // namespace vorn
