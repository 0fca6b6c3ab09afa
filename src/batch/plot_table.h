#pragma once
// The plot table and its per-cycle work: what each plot's axes are bound to, the ranges it was
// opened with, and where each of its curves stands.
//
// Needs no window, no application and no display. Drawing goes to a plot_canvas that the caller
// gives (the plot windows draw onto their surfaces); a plot advances only when it is stepped.
//
// A plot is prepared in slot currentplot: its axes are bound to parameters, to its own time
// counter or to unit and link features (BindToPlot). StartPlot opens it and moves currentplot on.
// Slots are never freed: ten plots can be opened in a program's life.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/limits.h"

namespace vorn {

// Slots of one axis of one plot.
inline constexpr int plot_axis_slots = 10;
// The longest plot name kept; a longer name is cut to this when the plot opens.
inline constexpr int max_plot_name = 9;

// The plot table. currentplot is the number of plots opened so far; slot currentplot is the plot
// being prepared. Slots are never freed.
extern int16_t currentplot;
extern char plot_name_array[max_plots][max_plot_name + 1];
// [s][p]: slot s of an axis of plot p; the first null slot ends the axis's list. The addresses
// are of parameters, time counters, or unit and link features: none is ever freed.
extern float* plot_parameter_pointers_array_x[plot_axis_slots][max_plots];
extern float* plot_parameter_pointers_array_y[plot_axis_slots][max_plots];
extern float* plot_parameter_pointers_array_z[plot_axis_slots][max_plots];
extern float plot_counter_array[max_plots];  // each plot's time counter
// The ranges typed when the plot was opened. Y is kept negated (Y_max = minus the upper bound);
// Z is kept as absolute values and takes no part in drawing.
extern float X_max[max_plots];
extern float X_min[max_plots];
extern float Y_max[max_plots];
extern float Y_min[max_plots];
extern float Z_max[max_plots];
extern float Z_min[max_plots];
// Where the axes cross: fraction of the width from the left, of the height from the top.
extern float X_zero[max_plots];
extern float Y_zero[max_plots];
extern int16_t plot_point[max_plots];  // 1: points; 0: lines
// [s][p]: the column last drawn for X slot s and the row last drawn for Y slot s of plot p.
extern int16_t old_x[plot_axis_slots][max_plots];
extern int16_t old_y[plot_axis_slots][max_plots];

// Lookups. FindPlot: the first slot whose stored name begins with all of plotname (case
// matters); 10 when none does; "" gives 0. NoPlotPointer: 0 when par is bound to an axis of plot
// FindPlot(plotname), otherwise 1. FindFirstEmptySlotPlot: the first free slot of the axis (0 X,
// 1 Y, 2 Z) of plot; 0 when all ten are taken, or when plot or axis lies outside the table (bind
// through BindToPlot, which refuses those).
int FindPlot(const char* plotname);
int NoPlotPointer(const char* plotname, const float* par);
int FindFirstEmptySlotPlot(int16_t plot, int16_t axis);
bool IsPlotSlot(int p);

// Binds a value to an axis of the plot being prepared by the binding rule (a full axis replaces
// slot 0), under the name its chart's legend gives it. Binds nothing and returns false when value
// is null, the axis is not 0..2, or all ten plots have been opened.
bool BindToPlot(int16_t axis, float* value, std::string_view name = {});
// The name a value was bound under to slot s of an axis of plot p; "" when none was given or
// nothing is bound there.
const std::string& BoundName(int16_t axis, int s, int p);

// The bounds a plot is opened with, as typed.
struct plot_ranges {
  float XLower = 0, XUpper = 0;
  float YLower = 0, YUpper = 0;
  float ZLower = 0, ZUpper = 0;
};
// Why the plot being prepared cannot open with these ranges (all ten plots taken, or X or Y
// without two different finite bounds), or null when it can.
const char* PlotRefusal(const plot_ranges& ranges);

// Where plot p draws on an area of W x H pixels. The axes cross at (X0, Y0); the lower X bound
// lies at the left edge and the upper at column W, the upper Y bound at the top and the lower at
// row H. Computed in double from the stored floats.
struct plot_geometry {
  int16_t W = 0;
  int16_t H = 0;
  double XRange = 0;  // upper minus lower X bound
  double YRange = 0;  // upper minus lower Y bound
  double X0 = 0;
  double Y0 = 0;

  // Drawable only when both ranges are finite and not empty; PlotRefusal refuses any other.
  bool Valid() const;
  // The column of an X value and the row of a Y value; none for NaN. Far outside positions are
  // kept within +-32767, off the area, instead of wrapping round onto it.
  std::optional<int16_t> Column(float v) const;
  std::optional<int16_t> Row(float v) const;
};
plot_geometry GeometryOf(int p, int16_t w, int16_t h);

// A pixel position (the fraction cut off towards zero, kept within +-32767), or none for NaN.
// Every cycle of a plot asks these: defined here, so that the optional positions stay in
// registers (returned from a call, one is stored in halves and read back whole, which stalls).
inline std::optional<int16_t> Position(double at) {
  // Pixel positions are 16-bit; a value far outside the range is kept just inside that, so it
  // stays off screen instead of wrapping round onto it.
  constexpr double max_position = 32767.0;
  if (std::isnan(at)) return std::nullopt;
  return static_cast<int16_t>(std::clamp(at, -max_position, max_position));
}

inline bool plot_geometry::Valid() const {
  return std::isfinite(XRange) && std::isfinite(YRange) && XRange != 0 && YRange != 0;
}

inline std::optional<int16_t> plot_geometry::Column(float v) const {
  return Position(std::trunc(W * double{v} / XRange + X0));
}

inline std::optional<int16_t> plot_geometry::Row(float v) const {
  return Position(std::trunc(Y0 - H * double{v} / YRange));
}

// Opens the plot being prepared (PlotRefusal must have said null) under name, cut to
// max_plot_name, drawn by points (true) or lines, on an area of w x h: every curve starts where
// its values are now, the time counter at 0. Returns its slot; currentplot moves on.
int16_t StartPlot(const std::string& name, const plot_ranges& ranges, bool points, int16_t w,
                  int16_t h);

// What one step of a plot draws on.
class plot_canvas {
 public:
  virtual ~plot_canvas() = default;
  // The background and the axes alone: a curve has reached the right edge and starts again.
  virtual void Clear() = 0;
  // One line from (x0, y0) to (x1, y1), its end point excluded.
  virtual void Line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) = 0;
};
// One cycle of open plot p on an area of geometry g (Valid): a line (or point) per pair of bound
// X and Y values from where each curve stands to where its values are now, onto canvas; a
// curve past the right edge clears the canvas and starts at the left; the time counter counts
// on (from 0 after a clear).
void StepPlot(int p, const plot_geometry& g, plot_canvas& canvas);

// Start values, for tests.
void ResetPlotTable();

}  // namespace vorn
