#pragma once
// The plot table, the Plots window that prepares plots, and the plot windows that draw the values
// bound to X against those bound to Y, cycle by cycle.
//
// A plot is prepared in slot currentplot: its axes are bound to parameters, to its own time
// counter (Plots window) or to unit and link features (the control windows, through BindToPlot).
// "Open" gives it a window and moves currentplot on. Slots are never freed: ten plots can be
// opened in a program's life, whether or not their windows are still open.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/limits.h"
#include "platform/platform.h"
#include "shell/open_windows.h"

namespace vorn {

class PlotsWindow;
class PlotWindow;

// Slots of one axis of one plot.
inline constexpr int plot_axis_slots = 10;
// The longest plot name kept; a longer name field is cut to this when the plot opens.
inline constexpr int max_plot_name = 9;

// The plot table. currentplot is the number of plots opened so far; slot currentplot is the plot
// being prepared. Slots are never freed.
extern int16_t currentplot;
extern char plot_name_array[max_plots][max_plot_name + 1];
extern PlotWindow* PlotWinds[max_plots];  // the plot's open window, or null once it has closed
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

// The controls of the newest open Plots window, null when none is open. They change with the
// newest Plots window and never name a control of a closed one.
extern TEdit* EditPlots;                 // plot name
extern TComboBox* ComboParametersPlots;  // parameters and "time"
extern TEdit* EditPlotsRangeMinX;
extern TEdit* EditPlotsRangeMaxX;
extern TEdit* EditPlotsRangeMinY;
extern TEdit* EditPlotsRangeMaxY;
extern TEdit* EditPlotsRangeMinZ;
extern TEdit* EditPlotsRangeMaxZ;
extern TCheckBox* PlotPoints;
extern TCheckBox* PlotLines;
// Every open Plots window, oldest first. plotwindow_open (main_window.h) is 1 while any is open.
extern open_windows<PlotsWindow> open_plots_windows;

// Lookups. FindPlot: the first slot whose stored name begins with all of plotname (case
// matters); 10 when none does; "" gives 0. NoPlotPointer: 0 when par is bound to an axis of plot
// FindPlot(plotname), otherwise 1. FindFirstEmptySlotPlot: the first free slot of the axis (0 X,
// 1 Y, 2 Z) of plot; 0 when all ten are taken, or when plot or axis lies outside the table (bind
// through BindToPlot, which refuses those).
int FindPlot(const char* plotname);
int NoPlotPointer(const char* plotname, const float* par);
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

// Names the plot, binds parameters or its time counter to its axes, takes the ranges and the
// mode, and opens the plot being prepared. Each window acts through its own controls.
class PlotsWindow : public listed_window<PlotsWindow, open_plots_windows> {
 public:
  enum : int16_t {
    id_name = 145,
    id_parameter = 146,
    id_x = 189,
    id_y = 190,
    id_z = 191,
    id_min_x = 159,
    id_max_x = 153,
    id_min_y = 160,
    id_max_y = 154,
    id_min_z = 155,
    id_max_z = 161,
    id_points = 162,
    id_lines = 163,
    id_open = 156,
  };

  PlotsWindow(TWindow* parent, std::string_view title);

  TComboBox* ParameterCombo() const { return parameter_; }

  // The chosen parameter, or the time counter of the plot being prepared, to an axis (0 X, 1 Y,
  // 2 Z), unless the name field is empty or the plot of that name already has it bound.
  void SetPlot(int16_t axis);
  void PlotX();
  void PlotY();
  void PlotZ();
  // Keep exactly one of "Points" and "Lines" checked.
  void ReCheckPts(TMessage& msg);
  void ReCheckLns(TMessage& msg);
  // Opens the plot being prepared in a window of its own, owned by this window.
  void OpenPlot();

  void SetupWindow() override;
  static void Publish(PlotsWindow* newest);

 private:
  // All owned by this window.
  TEdit* name_;
  TComboBox* parameter_;
  TEdit* min_x_;
  TEdit* max_x_;
  TEdit* min_y_;
  TEdit* max_y_;
  TEdit* min_z_;
  TEdit* max_z_;
  TCheckBox* points_;
  TCheckBox* lines_;
};

// One open plot. It is found through PlotWinds; closing it clears its entry there, so the plot
// is drawn no more.
class PlotWindow : public TWindow {
 public:
  PlotWindow(TWindow* parent, std::string_view title);
  ~PlotWindow() override;

  // The background and the axes; the curve drawn so far is not kept.
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void WMDestroy(TMessage& msg) override;

 private:
  void Forget();
};

}  // namespace vorn
