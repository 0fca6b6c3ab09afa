// The cell grid shared by set windows and link maps: where cells lie, how big their windows are,
// the square that shows a value, and the memory that lets a refresh skip unchanged cells.

#include "shell/cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/map_grid.h"
#include "model/records.h"

namespace vorn {
namespace {

// A set record with only what the grid reads.
set Shape(int16_t columns, int16_t rows, int16_t side, int16_t length) {
  set s{};
  s.ScreenMtrx[0] = columns;
  s.ScreenMtrx[1] = rows;
  s.SquareSize = side;
  s.Length = length;
  return s;
}

TEST(CellGridTest, CellsOfAShape) {
  const struct {
    int16_t Columns, Rows, Side, Length;
    int16_t Cells;
  } cases[] = {
      {10, 10, 25, 100, 100},
      {15, 2, 25, 30, 30},
      // A shape with fewer positions than units draws the positions it has.
      {5, 2, 25, 30, 10},
      {10, 10, 25, 7, 7},
      // No columns, no rows or an empty set: nothing to draw and nothing to divide by.
      {0, 10, 25, 100, 0},
      {10, 0, 25, 100, 0},
      {-3, 10, 25, 100, 0},
      {10, 10, 25, 0, 0},
      // The hit test divides by S - 1.
      {10, 10, 1, 100, 0},
      {10, 10, 0, 100, 0},
      {10, 10, 2, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows) + ", S " +
                 std::to_string(c.Side) + ", length " + std::to_string(c.Length));
    const set s = Shape(c.Columns, c.Rows, c.Side, c.Length);
    EXPECT_EQ(GridOf(&s).Cells, c.Cells);
  }
  EXPECT_EQ(GridOf(nullptr).Cells, 0);
}

TEST(CellGridTest, CellEdgesAdvanceByOneLessThanTheSide) {
  const set s = Shape(10, 10, 25, 100);
  const cell_grid grid = GridOf(&s);
  EXPECT_EQ(grid.Left(0), 5);
  EXPECT_EQ(grid.Top(0), 5);
  // Cell 37 is row 3, column 7.
  EXPECT_EQ(grid.Left(37), 173);
  EXPECT_EQ(grid.Top(37), 77);
  EXPECT_EQ(grid.Left(99), 5 + 9 * 24);
  EXPECT_EQ(grid.Top(99), 5 + 9 * 24);
}

TEST(CellGridTest, HitTestUsesUnsignedPositionsAndGivesSharedOutlinesToTheRightAndBelow) {
  const set s = Shape(10, 10, 25, 95);
  const cell_grid grid = GridOf(&s);
  const struct {
    int16_t X, Y;
    int Cell;
  } cases[] = {
      {6, 6, 0},      {5, 6, -1},  // on the grid's left edge: outside
      {28, 6, 0},     {29, 6, 1},  // the outline shared by cells 0 and 1
      {6, 29, 10},    {173 + 1, 77 + 1, 37},
      {245, 6, -1},                    // 5 + 10 x 24 is the far edge
      {243, 220, 89}, {243, 230, -1},  // cell 99 would be here, but the set has 95 units
      {-1, 6, -1},                     // 65535 as an unsigned position: far right
      {6, -20, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")");
    EXPECT_EQ(grid.CellAt(c.X, c.Y), c.Cell);
  }
  const set none = Shape(0, 10, 25, 95);
  EXPECT_EQ(GridOf(&none).CellAt(6, 6), -1);
}

// A hexagonal grid of 3 columns and 2 rows of side 25: the odd row starts 12 pixels right, and
// the strips the shift leaves empty (the odd row's first 12 pixels, the even row's last 12) hold
// no cell. A one-row hexagonal grid has no odd row and lies as a rectangular one.
TEST(CellGridTest, AHexagonalGridShiftsItsOddRowsByHalfACell) {
  set s = Shape(3, 2, 25, 6);
  SetMapGrid(&s, {grid_shape::hexagonal, grid_topology::flat});
  const cell_grid grid = GridOf(&s);
  EXPECT_EQ(grid.Shift, 12);
  EXPECT_EQ(grid.Left(2), 53);
  EXPECT_EQ(grid.Left(3), 17);
  EXPECT_EQ(grid.Top(3), 29);
  EXPECT_EQ(grid.Left(5), 65);
  const struct {
    int16_t X, Y;
    int Cell;
  } cases[] = {
      {6, 6, 0},    {29, 6, 1},   {76, 6, 2},   {77, 6, -1}, {88, 6, -1},  // even row
      {10, 30, -1}, {17, 30, -1}, {18, 30, 3},  {30, 30, 3}, {41, 30, 4},  // odd row
      {88, 30, 5},  {89, 30, -1}, {88, 53, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")");
    EXPECT_EQ(grid.CellAt(c.X, c.Y), c.Cell);
  }
  EXPECT_TRUE(grid.Inside(88, 6));
  EXPECT_EQ(GridWindowWidth(&s), 3 * 24 + 38 + 12);
  EXPECT_EQ(GridWindowHeight(&s), 2 * 24 + 53);

  set row = Shape(3, 1, 25, 3);
  SetMapGrid(&row, {grid_shape::hexagonal, grid_topology::flat});
  EXPECT_EQ(GridOf(&row).Shift, 0);
  EXPECT_EQ(GridWindowWidth(&row), 3 * 24 + 38);
  ForgetMapGrids();
}

TEST(CellGridTest, WindowSizeIsFormedIn32BitsAndHeldIn16) {
  const struct {
    int16_t Columns, Rows, Side;
    int16_t Width, Height;
  } cases[] = {
      {10, 10, 25, 278, 293},
      {15, 2, 25, 398, 101},
      {1, 1, 15, 52, 67},
      {0, 0, 25, 38, 53},
      // 1500 x 24 + 38 = 36038 does not fit into 16 bits.
      {1500, 1, 25, 32767, 77},
      {1, 1500, 25, 62, 32767},
      {-1500, 1, 25, -32768, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows) + ", S " +
                 std::to_string(c.Side));
    const set s = Shape(c.Columns, c.Rows, c.Side, 1);
    EXPECT_EQ(GridWindowWidth(&s), c.Width);
    EXPECT_EQ(GridWindowHeight(&s), c.Height);
  }
}

TEST(CellSquareTest, OutputSquareAtSide25) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float Output;
    uint8_t Colour;
    int16_t Inset;
  } cases[] = {
      {0.5f, cell_square::red, 6},
      {-0.25f, cell_square::blue, 9},
      {0.0f, cell_square::none, 0},
      {-0.0f, cell_square::none, 0},
      {0.04f, cell_square::none, 0},
      {0.05f, cell_square::red, 11},
      {1.0f, cell_square::red, 0},
      {7.3f, cell_square::red, 0},
      {-1.0f, cell_square::blue, 0},
      {-5.0f, cell_square::blue, 0},
      // The float nearest -0.2 is slightly larger in magnitude: 9 in double, 10 in float.
      {-0.2f, cell_square::blue, 9},
      {0.2f, cell_square::red, 9},
      {inf, cell_square::red, 0},
      {-inf, cell_square::blue, 0},
      {nan, cell_square::none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Output " + std::to_string(c.Output));
    const cell_square square = OutputSquare(c.Output, 25);
    EXPECT_EQ(square.Colour, c.Colour);
    if (c.Colour != cell_square::none) {
      EXPECT_EQ(square.Inset, c.Inset);
    }
  }
}

// The inset as the formula reads, in double: t = (S - S x m) x 1000 / 2, trunc(floor(t) / 1000);
// no square once it reaches S / 2. Outputs near every inset boundary of many cell sizes.
TEST(CellSquareTest, OutputSquareFollowsTheFormulaInDouble) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> any(-1.1f, 1.1f);
  int compared = 0;
  for (int16_t side = 2; side <= 40; ++side) {
    std::vector<float> outputs;
    for (int k = 0; k <= 2 * side; ++k) {
      const float boundary = static_cast<float>(k) / static_cast<float>(2 * side);
      for (float near :
           {boundary, std::nextafter(boundary, 0.0f), std::nextafter(boundary, 2.0f)}) {
        outputs.push_back(near);
        outputs.push_back(-near);
      }
    }
    for (int k = 0; k < 200; ++k) outputs.push_back(any(random));
    for (float output : outputs) {
      const double m = std::min(std::fabs(static_cast<double>(output)), 1.0);
      const double t = (side - side * m) * 1000 / 2;
      const double inset = std::trunc(std::floor(t) / 1000);
      const cell_square square = OutputSquare(output, side);
      ++compared;
      if (inset < side / 2) {
        ASSERT_EQ(square.Colour, output < 0 ? cell_square::blue : cell_square::red)
            << "S " << side << ", Output " << output;
        ASSERT_EQ(square.Inset, static_cast<int16_t>(inset))
            << "S " << side << ", Output " << output;
      } else {
        ASSERT_EQ(square.Colour, cell_square::none) << "S " << side << ", Output " << output;
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

// The table of thresholds gives OutputSquare's square for every float: densely over all bit
// patterns (every float of magnitude 2 and less is walked with a stride, NaNs and infinities
// included), and right at and around each threshold, for every side it covers and beyond.
TEST(CellSquareTest, TheThresholdTableGivesTheSquareOfTheRule) {
  std::vector<int16_t> sides;
  for (int16_t side = 0; side <= 35; ++side) sides.push_back(side);
  sides.push_back(1000);
  for (int16_t side : sides) {
    SCOPED_TRACE("S " + std::to_string(side));
    output_square_table table;
    table.Fit(side);
    auto expect_same = [&](uint32_t bits) {
      float output;
      std::memcpy(&output, &bits, sizeof output);
      ASSERT_EQ(table(output), OutputSquare(output, side)) << "bits " << bits;
    };
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 262139u)
      expect_same(static_cast<uint32_t>(bits));
    for (uint32_t bits = 0; bits <= 0x40000000u; bits += 31991u) {
      expect_same(bits);
      expect_same(bits | 0x80000000u);
    }
    // Around every change of inset: the magnitudes where the inset steps down, found by halving
    // the step in which a coarse walk saw it change.
    auto inset_of = [side](uint32_t bits) {
      float output;
      std::memcpy(&output, &bits, sizeof output);
      const cell_square square = OutputSquare(output, side);
      return square.Colour == cell_square::none ? -1 : int{square.Inset};
    };
    for (uint32_t bits = 16384u; bits <= 0x3F800000u; bits += 16384u) {
      uint32_t low = bits - 16384u, high = bits;
      if (inset_of(low) == inset_of(high)) continue;
      while (high - low > 1) {
        const uint32_t mid = low + (high - low) / 2;
        (inset_of(mid) == inset_of(low) ? low : high) = mid;
      }
      for (uint32_t near = high - 4; near <= high + 4; ++near) {
        expect_same(near);
        expect_same(near | 0x80000000u);
      }
    }
  }
  output_square_table table;
  table.Fit(25);
  EXPECT_EQ(table(0.5f), (cell_square{cell_square::red, 6}));
  EXPECT_EQ(table(-0.25f), (cell_square{cell_square::blue, 9}));
  EXPECT_EQ(table(std::numeric_limits<float>::quiet_NaN()), cell_square{});
  EXPECT_EQ(table(-std::numeric_limits<float>::infinity()), (cell_square{cell_square::blue, 0}));
}

TEST(CellSquareTest, SmallCellsNeverDrawOutsideTheirInterior) {
  for (int16_t side : {int16_t{2}, int16_t{3}, int16_t{4}, int16_t{15}}) {
    for (float output : {0.01f, 0.3f, 0.5f, 0.99f, 1.0f, -1.0f}) {
      SCOPED_TRACE("S " + std::to_string(side) + ", Output " + std::to_string(output));
      const cell_square square = OutputSquare(output, side);
      if (square.Colour == cell_square::none) continue;
      EXPECT_GE(square.Inset, 0);
      EXPECT_LT(square.Inset, side / 2);
    }
  }
}

TEST(CellSquareTest, WeightSquareAgainstTheExtremeOfItsSign) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float Weight, Largest, Smallest;
    uint8_t Colour;
    int16_t Inset;
  } cases[] = {
      {0.8f, 0.8f, -0.4f, cell_square::red, 0},   {0.4f, 0.8f, -0.4f, cell_square::red, 6},
      {-0.4f, 0.8f, -0.4f, cell_square::blue, 0}, {-0.1f, 0.8f, -0.4f, cell_square::blue, 9},
      {0.0f, 0.8f, -0.4f, cell_square::none, 0},  {nan, 0.8f, -0.4f, cell_square::none, 0},
      {inf, inf, -0.4f, cell_square::red, 0},     {1.0f, inf, -0.4f, cell_square::none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("weight " + std::to_string(c.Weight));
    const cell_square square = WeightSquare(c.Weight, c.Largest, c.Smallest, 25);
    EXPECT_EQ(square.Colour, c.Colour);
    if (c.Colour != cell_square::none) {
      EXPECT_EQ(square.Inset, c.Inset);
    }
  }
}

TEST(CellMemoryTest, AChangedSquareIsDrawnOnceAndForgettingDrawsAllAgain) {
  cell_memory memory;
  const set s = Shape(3, 1, 25, 3);
  memory.Reset(GridOf(&s));
  const cell_square red{cell_square::red, 6};
  const cell_square blue{cell_square::blue, 6};
  EXPECT_TRUE(memory.Changes(0, red));
  EXPECT_FALSE(memory.Changes(0, red));
  EXPECT_TRUE(memory.Changes(0, blue));
  EXPECT_TRUE(memory.Changes(1, cell_square{}));  // nothing shown yet, not even an empty cell
  EXPECT_FALSE(memory.Changes(1, cell_square{}));
  // Beyond the cells it was sized for everything is drawn.
  EXPECT_TRUE(memory.Changes(3, red));
  EXPECT_TRUE(memory.Changes(3, red));
  EXPECT_TRUE(memory.Changes(-1, red));

  memory.Forget();
  EXPECT_TRUE(memory.Changes(0, blue));
  EXPECT_TRUE(memory.Changes(1, cell_square{}));
}

TEST(CellMemoryTest, AnotherGridForgetsEverything) {
  cell_memory memory;
  set s = Shape(3, 2, 25, 6);
  memory.Fit(GridOf(&s));
  const cell_square red{cell_square::red, 6};
  EXPECT_TRUE(memory.Changes(4, red));
  memory.Fit(GridOf(&s));
  EXPECT_FALSE(memory.Changes(4, red));
  // Cell 4 now lies in another place.
  s.ScreenMtrx[0] = 2;
  s.ScreenMtrx[1] = 3;
  memory.Fit(GridOf(&s));
  EXPECT_TRUE(memory.Changes(4, red));
  s.SquareSize = 15;
  memory.Fit(GridOf(&s));
  EXPECT_TRUE(memory.Changes(4, red));
}

}  // namespace
}  // namespace vorn
