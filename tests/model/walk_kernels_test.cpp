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

TEST(WalkKernelsTest, MovedWeightsAreThoseOfThePlainLoopForEveryLengthOfRun) {
  const double steps[] = {1.0, -1e38, 0.25, 3e38, -0.0, 1e-300, 7.0, -2.0, 1e39, 0.5, -1e-40};
  for (int count = 0; count <= 11; ++count) {
    for (double factor : {1.0, 0.3, -4.0, 1e-10}) {
      std::vector<float> moved = Records(16);
      std::vector<float> plain = moved;
      link* head = LinkAt(moved, 14);
      PackedWeightsMover()(head, count, steps, factor);
      for (int k = 0; k < count; ++k) {
        float& w = plain[14 - k];
        w = ToFloat(steps[k] * factor + w);
      }
      for (int i = 0; i < 16; ++i)
        ASSERT_EQ(Bits(moved[i]), Bits(plain[i]))
            << "count " << count << " factor " << factor << " record " << i;
    }
  }
}

TEST(WalkKernelsTest, SumsSideBySideAreThoseOfThePlainLoopInEveryLane) {
  std::vector<float> records = Records(200);
  records[57] = nan;
  const float x[] = {0.5f, -1.0f, 3.0f, 1e-30f, -0.0f, 2.0f, 1e20f, 0.125f, -7.0f, 0.0f, 1.5f};
  // Heads far apart and close together, in and out of address order.
  const int starts[] = {12, 199, 60, 90, 23, 150, 45, 120};
  const link* heads[side_by_side];
  for (int j = 0; j < side_by_side; ++j) heads[j] = LinkAt(records, starts[j]);
  for (int count = 0; count <= 11; ++count) {
    float sums[side_by_side];
    float plain[side_by_side];
    for (int j = 0; j < side_by_side; ++j) sums[j] = plain[j] = j == 3 ? -0.0f : 0.25f * j;
    SumSideBySide(heads, x, count, sums);
    for (int j = 0; j < side_by_side; ++j) {
      for (int t = 0; t < count; ++t) plain[j] = plain[j] + x[t] * heads[j][-t].Weight;
      const bool both_nan = std::isnan(sums[j]) && std::isnan(plain[j]);
      EXPECT_TRUE(both_nan || Bits(sums[j]) == Bits(plain[j]))
          << "count " << count << " lane " << j << ": " << sums[j] << " against " << plain[j];
    }
  }
}

}  // namespace
}  // namespace vorn
