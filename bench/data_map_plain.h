#pragma once
// The data map's rule as plain loops in their fastest exact form, the yardstick of its speed: a
// contiguous float codebook stored feature by feature (feature k of every unit side by side, the
// units in the processor's vector lanes), the winner the first of the smallest squared
// distances, the Gaussian of the grid distance separable (one exp a row, one a column). Built
// with -O3 -march=native and no -ffast-math, so every float operation rounds as written.

#include <cstdint>
#include <vector>

namespace vorn {

struct plain_map {
  int Rows = 0;
  int Columns = 0;
  int Features = 0;
  std::vector<float> Codebook;  // Features x (Rows x Columns): Codebook[k * units + j]
};

// `count` online steps at rate and radius, row order[t % order.size()] of `data` (n x f, row
// after row) at step t.
void PlainOnline(plain_map& map, const float* data, const std::vector<int32_t>& order,
                 int64_t count, float rate, float radius);
// One batch epoch over n rows at radius: every unit the neighbourhood-weighted mean of the rows.
void PlainBatch(plain_map& map, const float* data, int64_t n, float radius);

}  // namespace vorn
