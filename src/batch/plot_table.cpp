// The plot table: the bindings and ranges of each plot and the step of its curves each cycle.
#include "batch/plot_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "batch/start_values.h"

namespace vorn {

int16_t currentplot = 0;
char plot_name_array[max_plots][max_plot_name + 1] = {};
float* plot_parameter_pointers_array_x[plot_axis_slots][max_plots] = {};
float* plot_parameter_pointers_array_y[plot_axis_slots][max_plots] = {};
float* plot_parameter_pointers_array_z[plot_axis_slots][max_plots] = {};
float plot_counter_array[max_plots] = {};
float X_max[max_plots] = {};
float X_min[max_plots] = {};
float Y_max[max_plots] = {};
float Y_min[max_plots] = {};
float Z_max[max_plots] = {};
float Z_min[max_plots] = {};
float X_zero[max_plots] = {};
float Y_zero[max_plots] = {};
int16_t plot_point[max_plots] = {};
int16_t old_x[plot_axis_slots][max_plots] = {};
int16_t old_y[plot_axis_slots][max_plots] = {};

namespace {

const start_values plot_table_start{currentplot};

// [axis][s][p]: the legend's name of what is bound to slot s of an axis of plot p.
std::string bound_names[3][plot_axis_slots][max_plots];

// An axis table as its rows: rows[s][p] is slot s of plot p.
using axis_rows = float* (*)[max_plots];

// The table of axis 0 (X), 1 (Y) or 2 (Z), or null for any other axis.
axis_rows AxisTable(int16_t axis) {
  switch (axis) {
    case 0: return plot_parameter_pointers_array_x;
    case 1: return plot_parameter_pointers_array_y;
    case 2: return plot_parameter_pointers_array_z;
    default: return nullptr;
  }
}

// The number of bound slots of an axis: the first free slot, or all ten.
int BoundSlots(axis_rows table, int p) {
  int n = 0;
  while (n < plot_axis_slots && table[n][p] != nullptr) ++n;
  return n;
}

// Two bounds that make a range: both numbers, and different.
bool MakeRange(float lower, float upper) {
  return std::isfinite(lower) && std::isfinite(upper) && lower != upper;
}

}  // namespace

bool IsPlotSlot(int p) { return p >= 0 && p < max_plots; }

plot_geometry GeometryOf(int p, int16_t w, int16_t h) {
  plot_geometry g;
  g.W = w;
  g.H = h;
  g.XRange = double{X_max[p]} - X_min[p];
  // Both Y bounds are kept negated: the upper minus the lower bound is Y_min - Y_max.
  g.YRange = double{Y_min[p]} - Y_max[p];
  g.X0 = std::trunc(w * double{X_zero[p]});
  g.Y0 = std::trunc(h * double{Y_zero[p]});
  return g;
}

// The table.

int FindPlot(const char* plotname) {
  if (plotname == nullptr || *plotname == '\0') return 0;
  const std::size_t length = std::strlen(plotname);
  for (int p = 0; p < max_plots; ++p) {
    if (std::strncmp(plot_name_array[p], plotname, length) == 0) return p;
  }
  return max_plots;
}

int NoPlotPointer(const char* plotname, const float* par) {
  const int p = FindPlot(plotname);
  if (!IsPlotSlot(p)) return 1;
  for (int16_t axis = 0; axis < 3; ++axis) {
    auto* table = AxisTable(axis);
    for (int s = 0; s < plot_axis_slots; ++s) {
      if (table[s][p] != nullptr && table[s][p] == par) return 0;
    }
  }
  return 1;
}

int FindFirstEmptySlotPlot(int16_t plot, int16_t axis) {
  auto* table = AxisTable(axis);
  if (table == nullptr || !IsPlotSlot(plot)) return 0;
  const int n = BoundSlots(table, plot);
  return n < plot_axis_slots ? n : 0;
}

bool BindToPlot(int16_t axis, float* value, std::string_view name) {
  auto* table = AxisTable(axis);
  if (value == nullptr || table == nullptr || !IsPlotSlot(currentplot)) return false;
  const int s = FindFirstEmptySlotPlot(currentplot, axis);
  table[s][currentplot] = value;
  bound_names[axis][s][currentplot] = name;
  return true;
}

const std::string& BoundName(int16_t axis, int s, int p) {
  static const std::string none;
  if (AxisTable(axis) == nullptr || s < 0 || s >= plot_axis_slots || !IsPlotSlot(p)) return none;
  return bound_names[axis][s][p];
}

const char* PlotRefusal(const plot_ranges& r) {
  if (!IsPlotSlot(currentplot)) return "All 10 plots are taken!";
  if (!MakeRange(r.XLower, r.XUpper) || !MakeRange(r.YLower, r.YUpper))
    return "X and Y need two different bounds!";
  return nullptr;
}

int16_t StartPlot(const std::string& name, const plot_ranges& r, bool points, int16_t w,
                  int16_t h) {
  const int16_t p = currentplot;
  const std::size_t kept = std::min<std::size_t>(name.size(), max_plot_name);
  std::memset(plot_name_array[p], 0, sizeof plot_name_array[p]);
  std::memcpy(plot_name_array[p], name.data(), kept);
  plot_point[p] = points ? 1 : 0;
  X_max[p] = r.XUpper;
  X_min[p] = r.XLower;
  Y_max[p] = -r.YUpper;
  Y_min[p] = -r.YLower;
  Z_max[p] = std::fabs(r.ZUpper);
  Z_min[p] = std::fabs(r.ZLower);
  X_zero[p] = static_cast<float>(-double{r.XLower} / (double{r.XUpper} - r.XLower));
  Y_zero[p] = static_cast<float>(double{r.YUpper} / (double{r.YUpper} - r.YLower));

  // Every curve starts where its values are now, so no first line comes in from a corner.
  const plot_geometry g = GeometryOf(p, w, h);
  for (int s = 0; s < BoundSlots(plot_parameter_pointers_array_x, p); ++s) {
    if (auto x = g.Column(*plot_parameter_pointers_array_x[s][p])) old_x[s][p] = *x;
  }
  for (int s = 0; s < BoundSlots(plot_parameter_pointers_array_y, p); ++s) {
    if (auto y = g.Row(*plot_parameter_pointers_array_y[s][p])) old_y[s][p] = *y;
  }
  plot_counter_array[p] = 0;
  ++currentplot;
  return p;
}

void StepPlot(int p, const plot_geometry& g, plot_canvas& canvas) {
  for (int j = 0; j < plot_axis_slots; ++j) {
    const float* x = plot_parameter_pointers_array_x[j][p];
    if (x == nullptr) break;
    const std::optional<int16_t> to_x = g.Column(*x);
    if (!to_x) continue;  // not a number: nothing to draw for this value
    const int16_t from_x = old_x[j][p];
    if (*to_x >= g.W) {
      // The curve has reached the right edge: start again at the left of a clean canvas.
      old_x[j][p] = 0;
      canvas.Clear();
      plot_counter_array[p] = 0;
      continue;
    }
    old_x[j][p] = *to_x;
    for (int k = 0; k < plot_axis_slots; ++k) {
      const float* y = plot_parameter_pointers_array_y[k][p];
      if (y == nullptr) break;
      const std::optional<int16_t> to_y = g.Row(*y);
      if (!to_y) continue;
      if (plot_point[p] == 1) {
        // A line of one step, its end point excluded, is the single pixel before it.
        canvas.Line(static_cast<int16_t>(*to_x - 1), static_cast<int16_t>(*to_y - 1), *to_x, *to_y);
      } else {
        canvas.Line(from_x, old_y[k][p], *to_x, *to_y);
      }
      old_y[k][p] = *to_y;
    }
  }
  plot_counter_array[p] += 1;
}

void ResetPlotTable() {
  plot_table_start.Restore();
  for (auto& axis : bound_names) {
    for (auto& slot : axis) {
      for (std::string& name : slot) name.clear();
    }
  }
  std::memset(plot_name_array, 0, sizeof plot_name_array);
  for (auto* table : {plot_parameter_pointers_array_x, plot_parameter_pointers_array_y,
                      plot_parameter_pointers_array_z}) {
    std::fill(&table[0][0], &table[0][0] + plot_axis_slots * max_plots, nullptr);
  }
  for (float* column :
       {plot_counter_array, X_max, X_min, Y_max, Y_min, Z_max, Z_min, X_zero, Y_zero}) {
    std::fill(column, column + max_plots, 0.0f);
  }
  std::fill(std::begin(plot_point), std::end(plot_point), int16_t{0});
  std::fill(&old_x[0][0], &old_x[0][0] + plot_axis_slots * max_plots, int16_t{0});
  std::fill(&old_y[0][0], &old_y[0][0] + plot_axis_slots * max_plots, int16_t{0});
}

}  // namespace vorn
