#include "shell/plots_window.h"

namespace vorn {

int16_t currentplot = 0;
char plot_name_array[max_plots][10] = {};
PlotWindow* PlotWinds[max_plots] = {};
float* plot_parameter_pointers_array_x[plot_axis_slots][max_plots] = {};
float* plot_parameter_pointers_array_y[plot_axis_slots][max_plots] = {};
float* plot_parameter_pointers_array_z[plot_axis_slots][max_plots] = {};
float plot_counter_array[max_plots] = {};
TEdit* EditPlots = nullptr;

// The plot table comes with the Plots window; until then no plot exists.
int FindFirstEmptySlotPlot(int16_t, int16_t) { return 0; }
std::string PlotNameField() { return {}; }
bool BindToPlot(int16_t, float*) { return false; }
void DrawIntoPlots() {}
void ResetPlotTable() {}

}  // namespace vorn
