// The grids of map sets and the original units of input sets, kept per set.
#include "model/map_grid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace vorn {

namespace {

struct feature_units {
  std::vector<double> Offset;
  std::vector<double> Scale;
};

std::unordered_map<const set*, map_grid>& Grids() {
  static std::unordered_map<const set*, map_grid> grids;
  return grids;
}

std::unordered_map<const set*, feature_units>& Units() {
  static std::unordered_map<const set*, feature_units> units;
  return units;
}

const double row_height = std::sqrt(3.0) / 2.0;  // between hexagonal rows

bool IsMember(const set* s, int16_t member) {
  return s != nullptr && s->Columns > 0 && member >= 0 && member < s->Length;
}

// The shorter of d and its way round a circle of length `around`.
double Wrapped(double d, double around) {
  d = std::fabs(d);
  return std::min(d, around - d);
}

// (row, column) steps to a rectangular cell's neighbours, in the order the U-matrix adds them.
constexpr int rect_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                  {0, 1},   {1, 0},  {1, 1},  {1, -1}};
// The same for a hexagonal cell in an even row; a cell in an odd row, shifted right by half a
// cell, takes its neighbours above and below one column further right.
constexpr int hex_steps[6][2] = {{0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {1, -1}, {1, 0}};

}  // namespace

void SetMapGrid(const set* s, map_grid g) {
  if (s != nullptr) Grids()[s] = g;
}

map_grid MapGridOf(const set* s) {
  const auto found = Grids().find(s);
  return found == Grids().end() ? map_grid{} : found->second;
}

grid_point GridCentre(const set* s, int16_t member) {
  if (!IsMember(s, member)) return {};
  const int row = member / s->Columns;
  const int column = member % s->Columns;
  if (MapGridOf(s).Shape == grid_shape::rectangular) return {double(column), double(row)};
  return {column + (row % 2 == 1 ? 0.5 : 0.0), row * row_height};
}

double GridDistance(const set* s, int16_t a, int16_t b) {
  if (!IsMember(s, a) || !IsMember(s, b)) return 0.0;
  const grid_point p = GridCentre(s, a);
  const grid_point q = GridCentre(s, b);
  double dx = p.X - q.X;
  double dy = p.Y - q.Y;
  const map_grid g = MapGridOf(s);
  if (g.Topology == grid_topology::toroidal) {
    const bool hex = g.Shape == grid_shape::hexagonal;
    dx = Wrapped(dx, s->Columns);
    dy = Wrapped(dy, hex ? s->Rows * row_height : double(s->Rows));
  }
  return std::sqrt(dx * dx + dy * dy);
}

namespace {

// The neighbours by the steps alone (see GridNeighboursOf), not yet made symmetric.
std::vector<int16_t> StepNeighbours(const set* s, int16_t member) {
  std::vector<int16_t> neighbours;
  const map_grid g = MapGridOf(s);
  const bool torus = g.Topology == grid_topology::toroidal;
  const int rows = s->Rows;
  const int columns = s->Columns;
  const int row = member / columns;
  const int column = member % columns;
  const auto add = [&](int r, int c) {
    if (torus) {
      r = (r + rows) % rows;
      c = (c + columns) % columns;
    } else if (r < 0 || r >= rows || c < 0 || c >= columns) {
      return;
    }
    const int other = r * columns + c;
    if (other == member || other >= s->Length) return;
    if (std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end()) return;
    neighbours.push_back(static_cast<int16_t>(other));
  };
  if (g.Shape == grid_shape::hexagonal) {
    const int shift = row % 2;  // odd rows reach one column further right above and below
    for (const auto& step : hex_steps)
      add(row + step[0], column + step[1] + (step[0] != 0) * shift);
  } else {
    for (const auto& step : rect_steps) add(row + step[0], column + step[1]);
  }
  return neighbours;
}

}  // namespace

std::vector<int16_t> GridNeighboursOf(const set* s, int16_t member) {
  if (!IsMember(s, member)) return {};
  std::vector<int16_t> neighbours = StepNeighbours(s, member);
  const map_grid g = MapGridOf(s);
  if (g.Shape != grid_shape::hexagonal || g.Topology != grid_topology::toroidal || s->Rows % 2 == 0)
    return neighbours;
  // An odd number of hexagonal rows meets an even row across the wrap, where the steps of the
  // two sides do not agree; a cell is then also next to the cells that count it as theirs.
  const int rows = s->Rows;
  const int columns = s->Columns;
  for (int dr : {-1, 1}) {
    for (int dc = -2; dc <= 2; ++dc) {
      const int r = (member / columns + dr + rows) % rows;
      const int c = ((member % columns + dc) % columns + columns) % columns;
      const auto other = static_cast<int16_t>(r * columns + c);
      if (other == member || other >= s->Length) continue;
      if (std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end()) continue;
      const std::vector<int16_t> theirs = StepNeighbours(s, other);
      if (std::find(theirs.begin(), theirs.end(), member) != theirs.end())
        neighbours.push_back(other);
    }
  }
  return neighbours;
}

void SetFeatureUnits(const set* input, std::vector<double> offset, std::vector<double> scale) {
  if (input != nullptr) Units()[input] = {std::move(offset), std::move(scale)};
}

double OriginalValue(const set* input, int16_t k, double value) {
  const auto found = Units().find(input);
  if (found == Units().end() || k < 0) return value;
  const feature_units& u = found->second;
  const auto at = static_cast<std::size_t>(k);
  if (at >= u.Offset.size() || at >= u.Scale.size()) return value;
  return u.Offset[at] + u.Scale[at] * value;
}

void ForgetMapGrids() {
  Grids().clear();
  Units().clear();
}

}  // namespace vorn
