#pragma once
// The Plots window that prepares the plots of the plot table (plot_table.h), and the plot windows
// that draw the values bound to X against those bound to Y, cycle by cycle.
//
// A plot is prepared in slot currentplot: its axes are bound to parameters, to its own time
// counter (Plots window) or to unit and link features (the control windows, through BindToPlot).
// "Open" gives it a window and moves currentplot on. Slots are never freed: ten plots can be
// opened in a program's life, whether or not their windows are still open.

#include <cstdint>
#include <string>
#include <string_view>

#include "batch/plot_table.h"
#include "model/limits.h"
#include "platform/platform.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class PlotsWindow;
class PlotWindow;

// Each plot's open window, or null before it opens and once it has closed.
extern PlotWindow* PlotWinds[max_plots];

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
// Every open Plots window, oldest first. plotwindow_open (window_registry.h) is 1 while any is
// open.
extern open_windows<PlotsWindow> open_plots_windows;

// The plot whose open window this is, or -1 (not a plot window, or closed).
int PlotOf(const TWindow* window);

// Writes the chart of the plot whose window this is (batch/chart.h) as an SVG to path, with the
// same checks, question and telling as SavePicture (pictures.h); "No plot window chosen!" for any
// other window.
bool SaveChart(TWindow& window, const std::string& path, TWindow* owner);

// The whole text of the newest Plots window's plot-name field, or "" when none is open.
std::string PlotNameField();

// Draws this cycle's point into every open plot; called after each cycle.
void DrawIntoPlots();

// Start values, for tests: no plot has a window, no Plots window is open.
void ResetPlotWindows();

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

  drawing_window_entry drawing_{*this};
};

}  // namespace vorn
