#pragma once
// The geometry of a map set, declared by an experiment in Build: where each member's cell sits,
// how far apart two cells are and which cells are a cell's neighbours. A set that was never
// declared is a rectangular, flat grid, the geometry every set had before grids could be
// declared, so its neighbours and distances are those of its rows and columns.
//
// Centres are in cell units. On a rectangular grid member i's centre is (Column, Row). On a
// hexagonal grid the odd rows are shifted right by half a cell and the rows lie sqrt(3)/2 apart,
// so that every cell's six neighbours are at distance 1. On a toroidal map the last column
// touches the first and the last row the first: distances and neighbours wrap around, the map
// being Columns wide and Rows rows high (Rows * sqrt(3)/2 on a hexagonal grid, whose wrap is
// seamless when Rows is even).
//
// Also the original units of an input set's features: a map is trained on normalised values,
// and views that show weights in the data's own units turn them back through these.
//
// The declarations are kept per set until ResetModel; a set's record is never freed, so its
// address names it for the whole run.

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace vorn {

enum class grid_shape : uint8_t {
  rectangular,  // rows and columns of squares; 8 neighbours
  hexagonal,    // odd rows shifted right by half a cell; 6 neighbours
};

enum class grid_topology : uint8_t {
  flat,      // the map has edges
  toroidal,  // the map wraps around in both directions
};

struct map_grid {
  grid_shape Shape = grid_shape::rectangular;
  grid_topology Topology = grid_topology::flat;
};

// Declaring and reading a set's grid; MapGridOf gives rectangular, flat for a set never declared
// (and for null). A null set is not declared.
void SetMapGrid(const set* s, map_grid g);
map_grid MapGridOf(const set* s);

// A position on the grid, in cell units.
struct grid_point {
  double X = 0;  // to the right
  double Y = 0;  // downward
};

// The centre of member `member`'s cell; (0, 0) for a null set or a number that is no member.
grid_point GridCentre(const set* s, int16_t member);
// The distance between the centres of two members' cells, the shorter way round on a torus;
// 0 when either is no member.
double GridDistance(const set* s, int16_t a, int16_t b);
// The members next to `member`: on a rectangular grid the 8 around it (rows and columns each
// differing by at most one), on a hexagonal grid the 6 at distance 1; on a torus across the
// edges too. Each appears once, never the member itself, and none for a number that is no member.
// Rectangular cells list theirs by the steps (row, column) (-1,-1) (-1,0) (-1,1) (0,-1) (0,1)
// (1,0) (1,1) (1,-1), hexagonal cells left, right, then the row above and the row below each
// left to right; the U-matrix adds its distances in this order.
std::vector<int16_t> GridNeighboursOf(const set* s, int16_t member);

// An input set's original units: original = Offset[k] + Scale[k] * value for feature k (member
// k's value). Identity for a set never declared and for a feature beyond the tables given.
// REQUIRES: offset and scale have the same length.
void SetFeatureUnits(const set* input, std::vector<double> offset, std::vector<double> scale);
double OriginalValue(const set* input, int16_t k, double value);

// Forgets every declaration; ResetModel calls it.
void ForgetMapGrids();

}  // namespace vorn
