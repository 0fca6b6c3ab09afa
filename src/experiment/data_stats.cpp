// Normalisation and the map's size.
#include "experiment/data_stats.h"

#include <algorithm>
#include <cmath>

namespace vorn {

feature_scaling ScalingOf(const data_table& table, map_normalise rule) {
  const int f = table.FeatureCount();
  const int64_t n = table.Rows();
  // Offset 0 and Scale 1 leave values as they are, which is the answer for the rule "none" and for
  // an empty table, whose row 0 must not be read below.
  feature_scaling s{std::vector<double>(f, 0.0), std::vector<double>(f, 1.0)};
  if (rule == map_normalise::none || n == 0) return s;
  for (int k = 0; k < f; ++k) {
    double low = table.Value(0, k);
    double high = low;
    double sum = 0;
    for (int64_t r = 0; r < n; ++r) {
      const double x = table.Value(r, k);
      low = std::min(low, x);
      high = std::max(high, x);
      sum += x;
    }
    if (rule == map_normalise::range) {
      s.Offset[k] = low;
      // A constant column would divide by 0; with Scale 1 it becomes 0 in every row. Otherwise 2,
      // 4 and 6 become 0, 0.5 and 1.
      s.Scale[k] = high > low ? high - low : 1.0;
      continue;
    }
    // The deviation needs the finished mean, hence a second pass over the rows. For 2, 4 and 6 the
    // mean is 4 and the deviation sqrt(8 / 3), about 1.63.
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (int64_t r = 0; r < n; ++r)
      squares += (table.Value(r, k) - mean) * (table.Value(r, k) - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(n));
    s.Offset[k] = mean;
    s.Scale[k] = deviation > 0 ? deviation : 1.0;
  }
  return s;
}

std::vector<float> NormalisedRows(const data_table& table, const feature_scaling& scaling) {
  const int f = table.FeatureCount();
  std::vector<float> rows(table.Values.size());
  for (std::size_t at = 0; at < rows.size(); ++at) {
    // Values lie row after row with f to a row, so the remainder is the feature's number.
    const std::size_t k = at % static_cast<std::size_t>(f);
    rows[at] = static_cast<float>((table.Values[at] - scaling.Offset[k]) / scaling.Scale[k]);
  }
  return rows;
}

map_size MapSizeFor(const data_map_options& o, int64_t rows, const principal_plane& pc) {
  const double units = 5.0 * std::sqrt(static_cast<double>(rows));
  // Variances are squared lengths, so the root gives the ratio of spreads: 9 to 1 makes 3.
  const double ratio = pc.FirstVariance > 0 && pc.SecondVariance > 0
                           ? std::sqrt(pc.FirstVariance / pc.SecondVariance)
                           : 1.0;
  // Width over height on the grid's own scale: hexagonal rows lie sqrt(3)/2 apart.
  const double height = o.Grid == grid_shape::hexagonal ? std::sqrt(3.0) / 2.0 : 1.0;
  map_size size{o.Rows, o.Columns};
  if (size.Rows > 0 && size.Columns > 0) return size;
  if (size.Rows == 0 && size.Columns == 0) {
    // For 150 rows, ratio 2 and a rectangular grid, units is about 61.2 and r about 5.53, giving 6
    // rows and 11 columns. Dividing by at least 1 below keeps a very small r from asking for more
    // columns than units.
    const double r = std::sqrt(units / (ratio * height));
    size.Rows = static_cast<int>(std::lround(r));
    size.Columns = static_cast<int>(std::lround(units / std::max(r, 1.0)));
  } else if (size.Columns == 0) {
    size.Columns = static_cast<int>(std::lround(ratio * height * size.Rows));
  } else {
    size.Rows = static_cast<int>(std::lround(size.Columns / (ratio * height)));
  }
  size.Rows = std::max(size.Rows, 2);
  size.Columns = std::max(size.Columns, 2);
  // The one given stays; the chosen side gives way.
  const int64_t most =
      std::min<int64_t>(o.Rows > 0 || o.Columns > 0 ? max_map_cells : rows, max_map_cells);
  // With both sides chosen the longer shrinks, columns on a tie: 4 rows of data start at 3 x 3 and
  // end at 2 x 2.
  while (static_cast<int64_t>(size.Rows) * size.Columns > most) {
    int& side = o.Rows > 0                  ? size.Columns
                : o.Columns > 0             ? size.Rows
                : size.Columns >= size.Rows ? size.Columns
                                            : size.Rows;
    // The least side of 2 outranks the limit, so 3 rows of data still get 4 units.
    if (side <= 2) break;
    --side;
  }
  return size;
}

}  // namespace vorn
