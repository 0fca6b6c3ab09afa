// Grids of map sets worked out by hand: centres, distances and neighbours on rectangular and
// hexagonal grids, flat and toroidal; the U-matrix and the topographic error on them; the
// original units of an input set.
#include "model/map_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

using MapGridTest = ModelTest;

// The four combinations of shape and topology, kept as constants so that each row of the case
// tables can name its grid directly.
constexpr map_grid rect_flat{grid_shape::rectangular, grid_topology::flat};
constexpr map_grid rect_torus{grid_shape::rectangular, grid_topology::toroidal};
constexpr map_grid hex_flat{grid_shape::hexagonal, grid_topology::flat};
constexpr map_grid hex_torus{grid_shape::hexagonal, grid_topology::toroidal};
const double h = std::sqrt(3.0) / 2.0;

const char* Named(map_grid g) {
  if (g.Shape == grid_shape::hexagonal)
    return g.Topology == grid_topology::toroidal ? "hex/torus" : "hex/flat";
  return g.Topology == grid_topology::toroidal ? "rect/torus" : "rect/flat";
}

set* GridSet(int16_t rows, int16_t columns, map_grid g) {
  set* s = MakeSet("Map", rows, columns);
  SetMapGrid(s, g);
  return s;
}

TEST_F(MapGridTest, AnUndeclaredSetIsRectangularAndFlat) {
  set* s = MakeSet("Map", 3, 4);
  EXPECT_EQ(MapGridOf(s).Shape, grid_shape::rectangular);
  EXPECT_EQ(MapGridOf(s).Topology, grid_topology::flat);
  EXPECT_EQ(MapGridOf(nullptr).Shape, grid_shape::rectangular);
  SetMapGrid(s, hex_torus);
  EXPECT_EQ(MapGridOf(s).Shape, grid_shape::hexagonal);
  EXPECT_EQ(MapGridOf(s).Topology, grid_topology::toroidal);
  // The reset drops the declaration, so the same pointer asked about again gets the answer of a
  // set that never had one.
  ResetModel();
  EXPECT_EQ(MapGridOf(s).Shape, grid_shape::rectangular);
  EXPECT_EQ(MapGridOf(s).Topology, grid_topology::flat);
}

TEST_F(MapGridTest, CentresAreColumnAndRowWithOddHexagonalRowsShiftedByHalfACell) {
  set* rect = GridSet(3, 4, rect_flat);
  set* hex = GridSet(3, 4, hex_flat);
  struct expected {
    int16_t member;
    double rect_x, rect_y, hex_x, hex_y;
  };
  // With 4 columns, member 5 is row 1, column 1: its odd row moves the hexagonal x to 1.5. Member
  // 11 is row 2, column 3: an even row, so x stays 3 and y is 2h.
  for (const expected& e : {expected{0, 0, 0, 0, 0}, expected{5, 1, 1, 1.5, h},
                            expected{4, 0, 1, 0.5, h}, expected{11, 3, 2, 3, 2 * h}}) {
    SCOPED_TRACE(e.member);
    EXPECT_DOUBLE_EQ(GridCentre(rect, e.member).X, e.rect_x);
    EXPECT_DOUBLE_EQ(GridCentre(rect, e.member).Y, e.rect_y);
    EXPECT_DOUBLE_EQ(GridCentre(hex, e.member).X, e.hex_x);
    EXPECT_DOUBLE_EQ(GridCentre(hex, e.member).Y, e.hex_y);
  }
  // Indices run from 0 to 11 here, so 12 is the first past the end; like a null set, it gets the
  // coordinate 0.
  EXPECT_DOUBLE_EQ(GridCentre(rect, 12).X, 0.0);  // no member
  EXPECT_DOUBLE_EQ(GridCentre(nullptr, 0).Y, 0.0);
}

struct distance_case {
  map_grid grid;
  int16_t rows, columns, a, b;
  double distance;
};

// GoogleTest finds this operator through the namespace of its argument and prints a failing case
// with it, so it has to stay in the same namespace as the struct.
std::ostream& operator<<(std::ostream& os, const distance_case& c) {
  return os << Named(c.grid) << " " << c.rows << "x" << c.columns << " " << c.a << "-" << c.b;
}

class GridDistanceTest : public ModelTest, public ::testing::WithParamInterface<distance_case> {};

TEST_P(GridDistanceTest, BetweenCentresTheShorterWayRoundOnATorus) {
  const distance_case& c = GetParam();
  set* s = GridSet(c.rows, c.columns, c.grid);
  EXPECT_NEAR(GridDistance(s, c.a, c.b), c.distance, 1e-12);
  // Asked again with the ends swapped, because a wrap that looked at the sign of the difference
  // could be right in one direction only.
  EXPECT_NEAR(GridDistance(s, c.b, c.a), c.distance, 1e-12);
}

// On a torus each axis counts the smaller of the direct gap and the grid's extent less that gap.
// On 3 x 4, members 0 and 11 are 3 columns and 2 rows apart, which become 4 - 3 = 1 and 3 - 2 = 1,
// hence sqrt(2). On the 4 x 4 hexagonal torus member 10 is at (2, 2h), half-way round on both
// axes, so wrapping gains nothing and the root is of 4 + 3.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, GridDistanceTest,
    ::testing::Values(distance_case{rect_flat, 3, 4, 0, 11, std::sqrt(13.0)},  // (0,0)-(3,2)
                      distance_case{rect_flat, 3, 4, 5, 5, 0.0},
                      distance_case{rect_torus, 3, 4, 0, 11, std::sqrt(2.0)},  // 1 left, 1 up
                      distance_case{rect_torus, 3, 4, 0, 3, 1.0},
                      distance_case{rect_torus, 3, 4, 1, 6, std::sqrt(2.0)},  // no wrap needed
                      distance_case{hex_flat, 3, 4, 0, 4, 1.0},               // (0,0)-(0.5,h)
                      distance_case{hex_flat, 3, 4, 0, 5, std::sqrt(3.0)},
                      distance_case{hex_flat, 3, 4, 0, 8, std::sqrt(3.0)},  // two rows down
                      distance_case{hex_flat, 3, 4, 0, 11, std::sqrt(9.0 + 3.0)},
                      distance_case{hex_torus, 4, 4, 0, 12, 1.0},  // (0.5,3h): h up, half left
                      distance_case{hex_torus, 4, 4, 0, 15, 1.0},  // (3.5,3h)
                      distance_case{hex_torus, 4, 4, 0, 3, 1.0},
                      distance_case{hex_torus, 4, 4, 0, 10, std::sqrt(4.0 + 3.0)},
                      distance_case{rect_flat, 3, 4, 0, 12, 0.0}));  // no member

struct neighbours_case {
  map_grid grid;
  int16_t rows, columns, member;
  std::vector<int16_t> neighbours;
};

std::ostream& operator<<(std::ostream& os, const neighbours_case& c) {
  return os << Named(c.grid) << " " << c.rows << "x" << c.columns << " member " << c.member;
}

class GridNeighboursOfTest : public ModelTest,
                             public ::testing::WithParamInterface<neighbours_case> {};

TEST_P(GridNeighboursOfTest, InTheOrderOfTheSteps) {
  const neighbours_case& c = GetParam();
  // Vectors compare element by element, so the right neighbours in another order fail too.
  EXPECT_EQ(GridNeighboursOf(GridSet(c.rows, c.columns, c.grid), c.member), c.neighbours);
}

// Rectangular steps go up-left, up, up-right, left, right, down, down-right, down-left; hexagonal
// ones go left, right, up-left, up-right, down-left, down-right. In an odd hexagonal row the cells
// above and below are those of the same column and the next: member 5 gives 4, 6, then 1, 2, then
// 9, 10. Steps off a flat grid are dropped. On the 2 x 2 torus several steps reach one member,
// which keeps its first place only.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, GridNeighboursOfTest,
    ::testing::Values(neighbours_case{rect_flat, 3, 4, 0, {1, 4, 5}},
                      neighbours_case{rect_flat, 3, 4, 5, {0, 1, 2, 4, 6, 9, 10, 8}},
                      neighbours_case{rect_torus, 3, 4, 0, {11, 8, 9, 3, 1, 4, 5, 7}},
                      neighbours_case{rect_torus, 2, 2, 0, {3, 2, 1}},  // each once
                      neighbours_case{hex_flat, 3, 4, 0, {1, 4}},
                      neighbours_case{hex_flat, 3, 4, 4, {5, 0, 1, 8, 9}},
                      neighbours_case{hex_flat, 3, 4, 5, {4, 6, 1, 2, 9, 10}},
                      neighbours_case{hex_flat, 3, 4, 6, {5, 7, 2, 3, 10, 11}},
                      neighbours_case{hex_torus, 4, 4, 0, {3, 1, 15, 12, 7, 4}},
                      neighbours_case{hex_torus, 4, 4, 7, {6, 4, 3, 0, 11, 8}},
                      neighbours_case{rect_flat, 3, 4, -1, {}},
                      neighbours_case{hex_flat, 1, 1, 0, {}}));

// Whatever the grid, being neighbours goes both ways, and hexagonal neighbours lie at distance 1
// where the grid is seamless.
TEST_F(MapGridTest, NeighboursAreMutualAndHexagonalOnesOneApart) {
  struct shape {
    map_grid grid;
    int16_t rows, columns;
  };
  // On the 1 x 3 torus a step up or down comes back to the same row, so steps meet the cell itself
  // and repeat others; being neighbours must still go both ways.
  for (const shape& g : {shape{rect_flat, 4, 5}, shape{rect_torus, 3, 5}, shape{hex_flat, 5, 4},
                         shape{hex_torus, 4, 6}, shape{hex_torus, 5, 4}, shape{hex_torus, 3, 3},
                         shape{rect_torus, 1, 3}}) {
    SCOPED_TRACE(::testing::Message() << Named(g.grid) << " " << g.rows << "x" << g.columns);
    ResetModel();
    set* s = GridSet(g.rows, g.columns, g.grid);
    for (int16_t a = 0; a < s->Length; ++a) {
      for (int16_t b : GridNeighboursOf(s, a)) {
        const std::vector<int16_t> back = GridNeighboursOf(s, b);
        EXPECT_NE(std::find(back.begin(), back.end(), a), back.end()) << a << " " << b;
        // On a torus the last row meets row 0. With 4 rows, row 3 is shifted and row 0 is not, as
        // with adjoining rows elsewhere. With 5, rows 0 and 4 are both unshifted, the half-cell
        // offset is missing at the seam, and distance 1 cannot be expected there.
        const bool seamless = g.grid.Topology == grid_topology::flat || g.rows % 2 == 0;
        if (g.grid.Shape == grid_shape::hexagonal && seamless) {
          EXPECT_NEAR(GridDistance(s, a, b), 1.0, 1e-12) << a << " " << b;
        }
      }
    }
  }
}

// A 2 x 2 map with one weight each, 0, 1, 3 and 7: on a hexagonal grid members 0 and 3 are not
// neighbours (0 touches 1 and 2, 3 touches 1 and 2), on a rectangular one every pair is.
TEST_F(MapGridTest, TheUMatrixAndTheTopographicErrorFollowTheGrid) {
  for (const map_grid g : {rect_flat, hex_flat}) {
    SCOPED_TRACE(::testing::Message() << Named(g));
    ResetModel();
    set* in = MakeSet("In", 1, 1);
    set* map = GridSet(2, 2, g);
    const float weights[4] = {0, 1, 3, 7};
    // Equal limits leave no room for a random draw, so each link weighs exactly weights[i].
    for (int16_t i = 0; i < 4; ++i)
      CreateLink(weights[i], weights[i], map->Members[i], in->Members[0], 0);
    const u_matrix m = UMatrix(map, in);
    const bool hex = g.Shape == grid_shape::hexagonal;
    EXPECT_DOUBLE_EQ(m.Values[0], hex ? (1.0 + 3.0) / 2 : (1.0 + 3.0 + 7.0) / 3);
    // Member 1 touches all the others on both grids: at x = 1 it sits between members 2 and 3,
    // which the shifted row puts at 0.5 and 1.5. Both means are therefore 9 / 3.
    EXPECT_DOUBLE_EQ(m.Values[1], hex ? (1.0 + 2.0 + 6.0) / 3 : (1.0 + 2.0 + 6.0) / 3);
    EXPECT_DOUBLE_EQ(m.Values[3], hex ? (4.0 + 6.0) / 2 : (7.0 + 6.0 + 4.0) / 3);
    EXPECT_EQ(GridNeighbours(map, 0, 3), !hex);
    // Each pair is a pattern's best and second-best member. On the hexagonal grid only {0, 3} are
    // not neighbours, one pair in four.
    EXPECT_DOUBLE_EQ(TopographicErrorOf(map, {{0, 3}, {0, 1}, {3, 2}, {1, 2}}), hex ? 0.25 : 0.0);
  }
}

TEST_F(MapGridTest, OriginalUnitsAreOffsetPlusScaleTimesTheValue) {
  set* in = MakeSet("In", 1, 3);
  EXPECT_DOUBLE_EQ(OriginalValue(in, 0, 0.25), 0.25);  // never declared
  SetFeatureUnits(in, {10.0, -1.0}, {2.0, 0.5});
  // 10 + 2 x 0.25 = 10.5 for feature 0; for feature 1 below, -1 + 0.5 x -4 = -3.
  EXPECT_DOUBLE_EQ(OriginalValue(in, 0, 0.25), 10.5);
  EXPECT_DOUBLE_EQ(OriginalValue(in, 1, -4.0), -3.0);
  EXPECT_DOUBLE_EQ(OriginalValue(in, 2, 0.25), 0.25);  // beyond the tables
  EXPECT_DOUBLE_EQ(OriginalValue(in, -1, 0.25), 0.25);
  EXPECT_DOUBLE_EQ(OriginalValue(MakeSet("Other", 1, 3), 0, 0.25), 0.25);
  ResetModel();
  EXPECT_DOUBLE_EQ(OriginalValue(in, 0, 0.25), 0.25);
}

}  // namespace
}  // namespace vorn
