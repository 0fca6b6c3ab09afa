#pragma once
// Interleaved comparisons: the measurements of one round taken in turn, and the median that
// sums them up.

#include <algorithm>
#include <functional>
#include <vector>

namespace vorn {

// Runs each step once, forwards in even rounds and backwards in odd ones, so that no step always
// goes first (into warm caches or a quiet moment of the machine). Counts the round on.
inline void InTurn(int& round, std::vector<std::function<void()>> order) {
  if (round++ % 2 != 0) std::reverse(order.begin(), order.end());
  for (const std::function<void()>& step : order) step();
}

// The middle value of `values` (the upper middle of an even number), or 0 when there is none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace vorn
