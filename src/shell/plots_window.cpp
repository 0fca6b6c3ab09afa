// The plot table, the Plots window and the plot windows.
//
// A plot window keeps no picture of its curve: each cycle draws one more line (or point) per
// pair of bound X and Y values straight into the window, and a repaint shows only the background
// and the axes. The platform keeps every window's pixels, so covering and uncovering a plot
// leaves its curve in place; a resize repaints it, which clears the curve, and the next cycle
// continues from the positions last drawn.
#include "shell/plots_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include "model/registry.h"
#include "shell/drawing_objects.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

int16_t currentplot = 0;
char plot_name_array[max_plots][max_plot_name + 1] = {};
PlotWindow* PlotWinds[max_plots] = {};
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

TEdit* EditPlots = nullptr;
TComboBox* ComboParametersPlots = nullptr;
TEdit* EditPlotsRangeMinX = nullptr;
TEdit* EditPlotsRangeMaxX = nullptr;
TEdit* EditPlotsRangeMinY = nullptr;
TEdit* EditPlotsRangeMaxY = nullptr;
TEdit* EditPlotsRangeMinZ = nullptr;
TEdit* EditPlotsRangeMaxZ = nullptr;
TCheckBox* PlotPoints = nullptr;
TCheckBox* PlotLines = nullptr;
open_windows<PlotsWindow> open_plots_windows{&PlotsWindow::Publish};

namespace {

// The combo box entry that stands for the plot's own time counter.
constexpr const char* time_entry = "time";

// Pixel positions are 16-bit; a value far outside the range is kept just inside that, so it
// stays off screen instead of wrapping round onto it.
constexpr double max_position = 32767.0;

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

bool IsPlotSlot(int p) { return p >= 0 && p < max_plots; }

// The number of bound slots of an axis: the first free slot, or all ten.
int BoundSlots(axis_rows table, int p) {
  int n = 0;
  while (n < plot_axis_slots && table[n][p] != nullptr) ++n;
  return n;
}

// A pixel position (the fraction cut off towards zero), or none for NaN.
std::optional<int16_t> Position(double at) {
  if (std::isnan(at)) return std::nullopt;
  return static_cast<int16_t>(std::clamp(at, -max_position, max_position));
}

// Where plot p draws in a window of whole size W x H. The axes cross at (x0, y0); xmin lies at
// the left edge and xmax at column W, ymax at the top and ymin at row H. Computed in double from
// the stored floats.
struct plot_geometry {
  int16_t W = 0;
  int16_t H = 0;
  double XRange = 0;  // xmax - xmin
  double YRange = 0;  // ymax - ymin
  double X0 = 0;
  double Y0 = 0;

  // Drawable only when both ranges are finite and not empty; OpenPlot refuses any other.
  bool Valid() const {
    return std::isfinite(XRange) && std::isfinite(YRange) && XRange != 0 && YRange != 0;
  }
  std::optional<int16_t> Column(float v) const {
    return Position(std::trunc(W * double{v} / XRange + X0));
  }
  std::optional<int16_t> Row(float v) const {
    return Position(std::trunc(Y0 - H * double{v} / YRange));
  }
};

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

// The light-grey background with a black outline of which only the top and left edges fall
// inside, and the two black axes. The black pen stays selected afterwards. The background is
// 700 x 700, or larger when the window's drawing area is.
void DrawBackgroundAndAxes(dc_handle dc, const TWindow& window, const plot_geometry& g) {
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_black_pen));
  const auto cover = [](int16_t client) {
    return static_cast<int16_t>(std::clamp(client + 1, 700, 32767));
  };
  Rectangle(dc, 0, 0, cover(window.ClientWidth()), cover(window.ClientHeight()));
  const int16_t x0 = Position(g.X0).value_or(0);
  const int16_t y0 = Position(g.Y0).value_or(0);
  MoveTo(dc, 0, y0);
  LineTo(dc, g.W, y0);
  MoveTo(dc, x0, 0);
  LineTo(dc, x0, g.H);
}

// The plot whose window this is, or -1.
int PlotOf(const PlotWindow* window) {
  for (int p = 0; p < max_plots; ++p) {
    if (PlotWinds[p] == window) return p;
  }
  return -1;
}

// Two bounds that make a range: both numbers, and different.
bool MakeRange(float lower, float upper) {
  return std::isfinite(lower) && std::isfinite(upper) && lower != upper;
}

float FieldValue(const TEdit* field) { return TextToFloat(TextOf(field).c_str()); }

}  // namespace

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

std::string PlotNameField() { return TextOf(EditPlots); }

bool BindToPlot(int16_t axis, float* value) {
  auto* table = AxisTable(axis);
  if (value == nullptr || table == nullptr || !IsPlotSlot(currentplot)) return false;
  table[FindFirstEmptySlotPlot(currentplot, axis)][currentplot] = value;
  return true;
}

void DrawIntoPlots() {
  const int plots = std::clamp<int>(currentplot, 0, max_plots);
  for (int p = 0; p < plots; ++p) {
    PlotWindow* window = PlotWinds[p];
    if (window == nullptr || window->HWindow == 0) continue;
    const plot_geometry g = GeometryOf(p, window->Attr.W, window->Attr.H);
    if (!g.Valid()) continue;
    const window_handle handle = window->HWindow;
    const dc_handle dc = GetDC(handle);
    if (dc == 0) continue;
    SelectObject(dc, hBrush1);
    SelectObject(dc, hPen1);
    for (int j = 0; j < plot_axis_slots; ++j) {
      const float* x = plot_parameter_pointers_array_x[j][p];
      if (x == nullptr) break;
      const std::optional<int16_t> to_x = g.Column(*x);
      if (!to_x) continue;  // not a number: nothing to draw for this value
      const int16_t from_x = old_x[j][p];
      if (*to_x >= g.W) {
        // The curve has reached the right edge: start again at the left of a clean window.
        old_x[j][p] = 0;
        DrawBackgroundAndAxes(dc, *window, g);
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
          MoveTo(dc, static_cast<int16_t>(*to_x - 1), static_cast<int16_t>(*to_y - 1));
        } else {
          MoveTo(dc, from_x, old_y[k][p]);
        }
        LineTo(dc, *to_x, *to_y);
        old_y[k][p] = *to_y;
      }
    }
    plot_counter_array[p] += 1;
    ReleaseDC(handle, dc);
  }
}

void ResetPlotTable() {
  currentplot = 0;
  std::memset(plot_name_array, 0, sizeof plot_name_array);
  std::fill(std::begin(PlotWinds), std::end(PlotWinds), nullptr);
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
  open_plots_windows.Clear();
}

// Plots window.

PlotsWindow::PlotsWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 227;
  Attr.H = 237;
  MakeChild<TStatic>(-1, "Plot name:", 5, 5, 70, 24);
  name_ = MakeChild<TEdit>(id_name, "", 80, 5, 90, 24, 99);
  MakeChild<TStatic>(-1, "Parameter:", 5, 35, 70, 24);
  parameter_ =
      MakeChild<TComboBox>(id_parameter, 80, 35, 90, 24, combo_kind::drop_down_list, 39, false);
  MakeChild<TButton>(id_x, "X", 175, 35, 17, 25, true);
  MakeChild<TButton>(id_y, "Y", 190, 35, 17, 25, true);
  MakeChild<TButton>(id_z, "Z", 205, 35, 17, 25, true);
  // One row per axis: its lower bound, "<=>", its upper bound.
  const auto range_row = [this](const char* label, int16_t y, int16_t lower_id, int16_t upper_id,
                                TEdit*& lower, TEdit*& upper) {
    MakeChild<TStatic>(-1, label, 5, static_cast<int16_t>(y + 3), 20, 24);
    lower = MakeChild<TEdit>(lower_id, "-1.0", 28, y, 45, 24, 29);
    MakeChild<TStatic>(-1, "<=>", 74, static_cast<int16_t>(y + 3), 25, 24);
    upper = MakeChild<TEdit>(upper_id, "1.0", 100, y, 45, 24, 29);
  };
  range_row("X:", 65, id_min_x, id_max_x, min_x_, max_x_);
  range_row("Y:", 95, id_min_y, id_max_y, min_y_, max_y_);
  range_row("Z:", 125, id_min_z, id_max_z, min_z_, max_z_);
  points_ = MakeChild<TCheckBox>(id_points, "Points", 5, 155, 70, 25);
  lines_ = MakeChild<TCheckBox>(id_lines, "Lines", 80, 155, 70, 25);
  MakeChild<TButton>(id_open, "Open", 5, 185, 120, 25, true);

  OnControl(id_x, &PlotsWindow::PlotX);
  OnControl(id_y, &PlotsWindow::PlotY);
  OnControl(id_z, &PlotsWindow::PlotZ);
  OnControl(id_points, &PlotsWindow::ReCheckPts);
  OnControl(id_lines, &PlotsWindow::ReCheckLns);
  OnControl(id_open, &PlotsWindow::OpenPlot);
}

void PlotsWindow::SetupWindow() {
  listed_window::SetupWindow();
  for (int i = 0; i < max_parameters && up_installed[i] == 1; ++i) {
    parameter_->AddString(up_names[i] != nullptr ? up_names[i] : "");
  }
  parameter_->AddString(time_entry);
  char name[24];
  std::snprintf(name, sizeof name, "%s%d", "Plot", static_cast<int>(currentplot));
  name_->SetText(name);
  lines_->SetCheck(true);
}

void PlotsWindow::Publish(PlotsWindow* newest) {
  plotwindow_open = newest != nullptr ? 1 : 0;
  EditPlots = newest != nullptr ? newest->name_ : nullptr;
  ComboParametersPlots = newest != nullptr ? newest->parameter_ : nullptr;
  EditPlotsRangeMinX = newest != nullptr ? newest->min_x_ : nullptr;
  EditPlotsRangeMaxX = newest != nullptr ? newest->max_x_ : nullptr;
  EditPlotsRangeMinY = newest != nullptr ? newest->min_y_ : nullptr;
  EditPlotsRangeMaxY = newest != nullptr ? newest->max_y_ : nullptr;
  EditPlotsRangeMinZ = newest != nullptr ? newest->min_z_ : nullptr;
  EditPlotsRangeMaxZ = newest != nullptr ? newest->max_z_ : nullptr;
  PlotPoints = newest != nullptr ? newest->points_ : nullptr;
  PlotLines = newest != nullptr ? newest->lines_ : nullptr;
}

void PlotsWindow::SetPlot(int16_t axis) {
  const std::string name = TextOf(name_);
  const std::string entry = TextOf(parameter_);
  float* value = nullptr;
  for (int i = 0; i < max_parameters && up_installed[i] == 1; ++i) {
    if (up_names[i] != nullptr && entry == up_names[i]) value = up[i];
  }
  if (entry == time_entry && IsPlotSlot(currentplot)) value = &plot_counter_array[currentplot];
  if (value == nullptr || name.empty()) return;
  // The duplicate test looks at the plot of that name; the binding goes to the plot being
  // prepared.
  if (NoPlotPointer(name.c_str(), value) == 0) return;
  BindToPlot(axis, value);
}

void PlotsWindow::PlotX() { SetPlot(0); }
void PlotsWindow::PlotY() { SetPlot(1); }
void PlotsWindow::PlotZ() { SetPlot(2); }

void PlotsWindow::ReCheckPts(TMessage& msg) {
  if (msg.NotifyCode() != notify_clicked) return;
  lines_->SetCheck(!points_->GetCheck());
}

void PlotsWindow::ReCheckLns(TMessage& msg) {
  if (msg.NotifyCode() != notify_clicked) return;
  points_->SetCheck(!lines_->GetCheck());
}

void PlotsWindow::OpenPlot() {
  if (!IsPlotSlot(currentplot)) {
    MessageBox(HWindow, "All 10 plots are taken!", "Error", mb_ok);
    return;
  }
  const int16_t p = currentplot;
  const std::string name = TextOf(name_).substr(0, max_plot_name);
  // The whole fields are read: a bound cut short would silently be another number.
  const float x_upper = FieldValue(max_x_);
  const float x_lower = FieldValue(min_x_);
  const float y_upper = FieldValue(max_y_);
  const float y_lower = FieldValue(min_y_);
  const float z_upper = FieldValue(max_z_);
  const float z_lower = FieldValue(min_z_);
  if (!MakeRange(x_lower, x_upper) || !MakeRange(y_lower, y_upper)) {
    MessageBox(HWindow, "X and Y need two different bounds!", "Error", mb_ok);
    return;
  }

  TApplication* app = GetApplication();
  if (app == nullptr) return;
  PlotWindow* window = app->MakeWindow(std::make_unique<PlotWindow>(this, name));
  // A window that could not be made has been deleted: the plot stays in preparation.
  if (window == nullptr) return;

  std::memset(plot_name_array[p], 0, sizeof plot_name_array[p]);
  std::memcpy(plot_name_array[p], name.data(), name.size());
  plot_point[p] = points_->GetCheck() ? 1 : 0;
  PlotWinds[p] = window;
  X_max[p] = x_upper;
  X_min[p] = x_lower;
  Y_max[p] = -y_upper;
  Y_min[p] = -y_lower;
  Z_max[p] = std::fabs(z_upper);
  Z_min[p] = std::fabs(z_lower);
  X_zero[p] = static_cast<float>(-double{x_lower} / (double{x_upper} - x_lower));
  Y_zero[p] = static_cast<float>(double{y_upper} / (double{y_upper} - y_lower));

  // The first picture: the repaint made while the window was being made found no plot yet.
  const plot_geometry g = GeometryOf(p, window->Attr.W, window->Attr.H);
  const dc_handle dc = GetDC(window->HWindow);
  DrawBackgroundAndAxes(dc, *window, g);
  ReleaseDC(window->HWindow, dc);

  // Every curve starts where its values are now, so no first line comes in from a corner.
  for (int s = 0; s < BoundSlots(plot_parameter_pointers_array_x, p); ++s) {
    if (auto x = g.Column(*plot_parameter_pointers_array_x[s][p])) old_x[s][p] = *x;
  }
  for (int s = 0; s < BoundSlots(plot_parameter_pointers_array_y, p); ++s) {
    if (auto y = g.Row(*plot_parameter_pointers_array_y[s][p])) old_y[s][p] = *y;
  }
  plot_counter_array[p] = 0;
  ++currentplot;
}

// Plot windows.

PlotWindow::PlotWindow(TWindow* parent, std::string_view title) : TWindow(parent, title) {
  Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
  Attr.W = 400;
  Attr.H = 200;
}

PlotWindow::~PlotWindow() { Forget(); }

void PlotWindow::Paint(dc_handle paint_dc, paint_struct&) {
  // While the window is being made no plot names it yet: OpenPlot draws it then.
  const int p = PlotOf(this);
  if (p < 0) return;
  const plot_geometry g = GeometryOf(p, Attr.W, Attr.H);
  if (g.Valid()) DrawBackgroundAndAxes(paint_dc, *this, g);
}

void PlotWindow::WMDestroy(TMessage&) { Forget(); }

void PlotWindow::Forget() {
  for (PlotWindow*& entry : PlotWinds) {
    if (entry == this) entry = nullptr;
  }
}

}  // namespace vorn
