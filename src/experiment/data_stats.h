#pragma once
// What a data map needs to know of its table before training: each feature's normalisation,
// the two largest principal components (model/principal_plane.h), and the map's size chosen
// from them.

#include <cstdint>
#include <vector>

#include "experiment/data_csv.h"
#include "experiment/data_map_options.h"
#include "model/principal_plane.h"

namespace vorn {

// Feature k normalised is (x - Offset[k]) / Scale[k], so x = Offset[k] + Scale[k] * normalised
// (the form of SetFeatureUnits). A feature whose deviation or range is 0 keeps Scale 1.
struct feature_scaling {
  std::vector<double> Offset;
  std::vector<double> Scale;
};

feature_scaling ScalingOf(const data_table& table, map_normalise rule);
// The table's values normalised by `scaling`, as floats, row after row.
std::vector<float> NormalisedRows(const data_table& table, const feature_scaling& scaling);

// The map's rows and columns as the options ask or, for those not given, chosen from the data:
// about 5 sqrt(rows) units with the sides in the ratio of sqrt(FirstVariance / SecondVariance) (the
// longer side the columns, on the grid's own scale), each side at least 2, the whole at most
// `rows` units and max_map_cells.
struct map_size {
  int Rows = 0;
  int Columns = 0;
};

map_size MapSizeFor(const data_map_options& options, int64_t rows, const principal_plane& pc);

}  // namespace vorn
