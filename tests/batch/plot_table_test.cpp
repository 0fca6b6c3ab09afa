// The plot table without any window: lookups, bindings, opening a plot and its steps onto a
// canvas.

#include "batch/plot_table.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace vorn {
namespace {

class PlotTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlotTable(); }
  void TearDown() override { ResetPlotTable(); }
};

TEST_F(PlotTableTest, FindPlotMatchesABeginningOfAStoredName) {
  std::strcpy(plot_name_array[0], "Plot0");
  std::strcpy(plot_name_array[1], "Speed");
  std::strcpy(plot_name_array[2], "Speedy");
  struct lookup {
    const char* Name;
    int Slot;
  };
  const lookup cases[] = {
      {"", 0},         {"Plot0", 0},  {"P", 0},      {"Speed", 1}, {"Speedy", 2},
      {"Speedy2", 10}, {"speed", 10}, {"Plot1", 10}, {"x", 10},
  };
  for (const lookup& c : cases) EXPECT_EQ(FindPlot(c.Name), c.Slot) << c.Name;
}

TEST_F(PlotTableTest, NoPlotPointerLooksAtEveryAxisOfThePlotOfThatName) {
  float x = 0, y = 0, z = 0, other = 0;
  std::strcpy(plot_name_array[0], "A");
  std::strcpy(plot_name_array[1], "B");
  plot_parameter_pointers_array_x[0][1] = &x;
  plot_parameter_pointers_array_y[3][1] = &y;
  plot_parameter_pointers_array_z[9][1] = &z;
  EXPECT_EQ(NoPlotPointer("B", &x), 0);
  EXPECT_EQ(NoPlotPointer("B", &y), 0);
  EXPECT_EQ(NoPlotPointer("B", &z), 0);
  EXPECT_EQ(NoPlotPointer("B", &other), 1);
  EXPECT_EQ(NoPlotPointer("A", &x), 1);
  EXPECT_EQ(NoPlotPointer("C", &x), 1);  // no plot of that name
}

TEST_F(PlotTableTest, AnEleventhBindingToAnAxisReplacesSlotZero) {
  float values[11] = {};
  for (float& v : values) EXPECT_TRUE(BindToPlot(1, &v));
  EXPECT_EQ(plot_parameter_pointers_array_y[0][0], &values[10]);
  for (int s = 1; s < plot_axis_slots; ++s) {
    EXPECT_EQ(plot_parameter_pointers_array_y[s][0], &values[s]);
  }
  EXPECT_EQ(FindFirstEmptySlotPlot(0, 1), 0);
  EXPECT_EQ(FindFirstEmptySlotPlot(0, 0), 0);  // empty: slot 0 too
  // Nothing is bound that cannot be: a null value or an axis that does not exist.
  EXPECT_FALSE(BindToPlot(1, nullptr));
  EXPECT_FALSE(BindToPlot(3, &values[0]));
  EXPECT_FALSE(BindToPlot(-1, &values[0]));
  EXPECT_EQ(FindFirstEmptySlotPlot(0, 3), 0);
  EXPECT_EQ(FindFirstEmptySlotPlot(10, 0), 0);
}

TEST_F(PlotTableTest, RangesAreRefusedUnlessXAndYHaveTwoDifferentFiniteBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(PlotRefusal({-1, 1, -1, 1, 0, 0}), nullptr);  // Z takes no part
  for (const plot_ranges& r : {plot_ranges{1, 1, -1, 1}, plot_ranges{-1, 1, 2, 2},
                               plot_ranges{nan, 1, -1, 1}, plot_ranges{-1, 1, -1, inf}})
    EXPECT_STREQ(PlotRefusal(r), "X and Y need two different bounds!");
  currentplot = max_plots;
  EXPECT_STREQ(PlotRefusal({-1, 1, -1, 1}), "All 10 plots are taken!");
}

// What a step drew: Clear as a line from (-1, -1) to (-1, -1).
struct recording_canvas final : plot_canvas {
  struct line {
    int16_t X0, Y0, X1, Y1;
    friend bool operator==(const line&, const line&) = default;
  };
  std::vector<line> Drawn;
  void Clear() override { Drawn.push_back({-1, -1, -1, -1}); }
  void Line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) override {
    Drawn.push_back({x0, y0, x1, y1});
  }
};

TEST_F(PlotTableTest, StepsDrawFromWhereEachCurveStandsAndWrapAtTheRightEdge) {
  float x = 0.0f, y = 0.5f;
  ASSERT_TRUE(BindToPlot(0, &x));
  ASSERT_TRUE(BindToPlot(1, &y));
  // X 0 .. 100 on 100 columns, Y -1 .. 1 on 100 rows: the axes cross at (0, 50).
  const int16_t p = StartPlot("Curve-long", {0, 100, -1, 1, 0, 0}, false, 100, 100);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(currentplot, 1);
  EXPECT_STREQ(plot_name_array[0], "Curve-lon");  // cut to max_plot_name
  EXPECT_EQ(old_x[0][0], 0);
  EXPECT_EQ(old_y[0][0], 25);
  const plot_geometry g = GeometryOf(p, 100, 100);
  ASSERT_TRUE(g.Valid());

  recording_canvas canvas;
  x = 10.0f;
  y = -0.5f;
  StepPlot(p, g, canvas);
  x = 100.0f;  // at the right edge: a clean canvas, nothing drawn for this value
  StepPlot(p, g, canvas);
  x = 5.0f;
  StepPlot(p, g, canvas);
  using line = recording_canvas::line;
  EXPECT_EQ(canvas.Drawn, (std::vector<line>{{0, 25, 10, 75}, {-1, -1, -1, -1}, {0, 75, 5, 75}}));
  EXPECT_EQ(plot_counter_array[0], 2.0f);  // 0 at the clear, then one per step

  // Points mode draws the single pixel before each position.
  float px = 20.0f, py = 0.0f;
  ASSERT_TRUE(BindToPlot(0, &px));
  ASSERT_TRUE(BindToPlot(1, &py));
  const int16_t q = StartPlot("P", {0, 100, -1, 1, 0, 0}, true, 100, 100);
  recording_canvas points;
  StepPlot(q, GeometryOf(q, 100, 100), points);
  EXPECT_EQ(points.Drawn, (std::vector<line>{{19, 49, 20, 50}}));
}

}  // namespace
}  // namespace vorn
