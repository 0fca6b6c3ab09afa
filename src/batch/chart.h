#pragma once
// A plot's chart: what it keeps of a plot from the moment the plot opens, and the SVG picture of
// the whole of it made to be read (axes with ticks and numbers, a legend with the bound names,
// one colour per Y value, the plot's time counter unwrapped into the steps since it opened).
//
// A plot window shows only the curve since it last reached the right edge; its chart keeps every
// step, up to chart_points points (a point: one X and one Y value of one step). Past that it
// keeps every second step it has, then every second of those, and so on: the chart always covers
// the whole time since the plot opened, at most chart_points points of it, evenly spaced.
//
// Needs no window: the plot table (plot_table.h) says what is bound, KeepChartStep is called
// after each step of an open plot.

#include <cstdint>
#include <string>

namespace vorn {

inline constexpr int64_t chart_points = 1000000;

// Starts plot p's chart as the plot opens (StartPlot has run): its names, its bounds, no step.
void StartChart(int p);
// Keeps the values plot p's axes are bound to now, as its next step. Call before StepPlot, so
// that the time counter reads the step's own time.
void KeepChartStep(int p);
// The steps since plot p opened, and those of them its chart keeps.
int64_t ChartSteps(int p);
int64_t ChartKeptSteps(int p);
// The chart of plot p as an SVG document; "" when the plot has not opened.
std::string ChartSvg(int p);
// Writes ChartSvg(p) to path, replacing what is there; false with the reason in one line.
bool WriteChartSvg(int p, const std::string& path, std::string* why);

// Start values, for tests: no chart.
void ResetCharts();

}  // namespace vorn
