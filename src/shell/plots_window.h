#pragma once
// The plot table, the Plots window that prepares plots, and the plot windows that draw the values
// bound to X against those bound to Y, cycle by cycle.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/limits.h"
#include "platform/platform.h"

namespace vorn {

class PlotsWindow;
class PlotWindow;

// Slots of one axis of one plot.
inline constexpr int plot_axis_slots = 10;

// The plot table. currentplot is the number of plots opened so far; slot currentplot is the plot
// being prepared. Slots are never freed.
extern int16_t currentplot;
extern char plot_name_array[max_plots][10];
extern PlotWindow* PlotWinds[max_plots];  // the plot's open window, or null
// [s][p]: slot s of an axis of plot p; the first null slot ends the axis's list.
extern float* plot_parameter_pointers_array_x[plot_axis_slots][max_plots];
extern float* plot_parameter_pointers_array_y[plot_axis_slots][max_plots];
extern float* plot_parameter_pointers_array_z[plot_axis_slots][max_plots];
extern float plot_counter_array[max_plots];  // each plot's time counter

// The controls of the newest open Plots window, null when none is open.
extern TEdit* EditPlots;

// The first slot of the axis (0 X, 1 Y, 2 Z) of plot that holds no pointer; 0 when all are taken.
int FindFirstEmptySlotPlot(int16_t plot, int16_t axis);

// The whole text of the newest Plots window's plot-name field, or "" when none is open.
std::string PlotNameField();

// Binds a value to an axis of the plot being prepared by the binding rule (a full axis replaces
// slot 0). Binds nothing and returns false when value is null, the axis is not 0..2, or all ten
// plots have been opened.
bool BindToPlot(int16_t axis, float* value);

// Draws this cycle's point into every open plot; called after each cycle.
void DrawIntoPlots();

// Start values, for tests.
void ResetPlotTable();

}  // namespace vorn
