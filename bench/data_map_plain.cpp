// The data map's rule as plain loops (data_map_plain.h).
#include "data_map_plain.h"

#include <cmath>
#include <limits>

namespace vorn {

namespace {

// The squared distance of row x to every unit into d; the winner comes back.
int Winner(const plain_map& m, const float* x, float* d) {
  const int units = m.Rows * m.Columns;
  for (int j = 0; j < units; ++j) d[j] = 0.0f;
  // Features run in the outer loop so that the inner one walks one contiguous stretch of the
  // codebook; d needs room for one float per unit.
  for (int k = 0; k < m.Features; ++k) {
    const float xk = x[k];
    const float* w = m.Codebook.data() + static_cast<std::size_t>(k) * units;
    for (int j = 0; j < units; ++j) {
      const float t = xk - w[j];
      d[j] = d[j] + t * t;
    }
  }
  int best = 0;
  for (int j = 1; j < units; ++j)
    if (d[j] < d[best]) best = j;
  return best;
}

// exp(-(c - c0)^2 / (2 r^2)) for each column c, and the same for the rows.
void Factors(const plain_map& m, int winner, float radius, std::vector<float>& across,
             std::vector<float>& down) {
  // The radius must not be 0, or the winner's own factor would be 0/0, a NaN that spreads into the
  // weights.
  const double twice_r2 = 2.0 * radius * radius;
  for (int c = 0; c < m.Columns; ++c) {
    // Units are numbered row after row: with 25 columns, winner 52 is at column 2 of row 2.
    const double dc = c - winner % m.Columns;
    across[c] = static_cast<float>(std::exp(-dc * dc / twice_r2));
  }
  for (int r = 0; r < m.Rows; ++r) {
    const double dr = r - winner / m.Columns;
    down[r] = static_cast<float>(std::exp(-dr * dr / twice_r2));
  }
}

}  // namespace

// Each step sees the weights the step before left, so the row order matters; order must not be
// empty, as its size is the divisor that wraps t.
void PlainOnline(plain_map& m, const float* data, const std::vector<int32_t>& order, int64_t count,
                 float rate, float radius) {
  const int units = m.Rows * m.Columns;
  std::vector<float> d(units), h(units), across(m.Columns), down(m.Rows);
  for (int64_t t = 0; t < count; ++t) {
    const float* x = data + static_cast<std::size_t>(order[t % order.size()]) * m.Features;
    Factors(m, Winner(m, x, d.data()), radius, across, down);
    // h is complete before any weight moves, and serves every feature of this step.
    for (int r = 0; r < m.Rows; ++r)
      for (int c = 0; c < m.Columns; ++c) h[r * m.Columns + c] = rate * (down[r] * across[c]);
    for (int k = 0; k < m.Features; ++k) {
      const float xk = x[k];
      float* w = m.Codebook.data() + static_cast<std::size_t>(k) * units;
      for (int j = 0; j < units; ++j) w[j] = w[j] + h[j] * (xk - w[j]);
    }
  }
}

// The codebook stays untouched until every row has its winner; rows are then pooled by winner, so
// the smoothing loops over pairs of units, not over rows.
void PlainBatch(plain_map& m, const float* data, int64_t n, float radius) {
  const int units = m.Rows * m.Columns;
  const int f = m.Features;
  std::vector<float> d(units), across(m.Columns), down(m.Rows);
  std::vector<double> sums(static_cast<std::size_t>(units) * f, 0.0), counts(units, 0.0);
  for (int64_t r = 0; r < n; ++r) {
    const float* x = data + static_cast<std::size_t>(r) * f;
    const int j = Winner(m, x, d.data());
    counts[j] += 1;
    for (int k = 0; k < f; ++k) sums[static_cast<std::size_t>(j) * f + k] += x[k];
  }
  std::vector<double> mean(f);
  for (int i = 0; i < units; ++i) {
    Factors(m, i, radius, across, down);
    double weight = 0;
    for (double& v : mean) v = 0;
    for (int j = 0; j < units; ++j) {
      // A unit that won no row has zero sums and adds nothing.
      if (counts[j] == 0) continue;
      const double h = static_cast<double>(down[j / m.Columns]) * across[j % m.Columns];
      weight += h * counts[j];
      const double* s = sums.data() + static_cast<std::size_t>(j) * f;
      for (int k = 0; k < f; ++k) mean[k] += h * s[k];
    }
    // With no rows, or with every factor underflowed to 0, the unit keeps its old weights instead
    // of dividing by 0.
    if (weight > 0)
      for (int k = 0; k < f; ++k)
        m.Codebook[static_cast<std::size_t>(k) * units + i] = static_cast<float>(mean[k] / weight);
  }
}

}  // namespace vorn
