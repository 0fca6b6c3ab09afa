// The Plots window and the plot windows.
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

#include "batch/chart.h"
#include "model/readings.h"
#include "model/registry.h"
#include "model/utf8.h"
#include "shell/boxes.h"
#include "shell/drawing_objects.h"
#include "shell/files_window.h"
#include "shell/texts.h"
#include "shell/window_registry.h"

namespace vorn {

PlotWindow* PlotWinds[max_plots] = {};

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

// A plot window's drawing context as the canvas of a plot's step.
class window_canvas final : public plot_canvas {
 public:
  window_canvas(dc_handle dc, const TWindow& window, const plot_geometry& g)
      : dc_(dc), window_(window), g_(g) {}
  void Clear() override { DrawBackgroundAndAxes(dc_, window_, g_); }
  void Line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) override {
    MoveTo(dc_, x0, y0);
    LineTo(dc_, x1, y1);
  }

 private:
  dc_handle dc_;
  const TWindow& window_;
  const plot_geometry& g_;
};

float FieldValue(const TEdit* field) { return TextToFloat(TextOf(field).c_str()); }

}  // namespace

int PlotOf(const TWindow* window) {
  if (window == nullptr) return -1;
  for (int p = 0; p < max_plots; ++p) {
    if (PlotWinds[p] == window) return p;
  }
  return -1;
}

std::string PlotNameField() { return TextOf(EditPlots); }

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
    window_canvas canvas(dc, *window, g);
    KeepChartStep(p);
    StepPlot(p, g, canvas);
    ReleaseDC(handle, dc);
  }
}

bool SaveChart(TWindow& window, const std::string& path, TWindow* owner) {
  const window_handle owner_handle = owner != nullptr ? owner->HWindow : 0;
  const int p = PlotOf(&window);
  if (p < 0) {
    ErrorBox(owner_handle, "No plot window chosen!");
    return false;
  }
  if (!MayWriteFile(path.c_str(), owner, true)) return false;
  std::string why;
  if (WriteChartSvg(p, path, &why)) return true;
  ErrorBox(owner_handle, why);
  return false;
}

void ResetPlotWindows() {
  std::fill(std::begin(PlotWinds), std::end(PlotWinds), nullptr);
  ResetCharts();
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
  for (const std::string& name : BindableNames()) parameter_->AddString(name);
  parameter_->AddString(time_entry);
  char name[24];
  std::snprintf(name, sizeof name, "%s%d", "Plot", static_cast<int>(currentplot));
  name_->SetText(name);
  lines_->SetCheck(true);
}

void PlotsWindow::Publish(PlotsWindow* newest) {
  plotwindow_open = newest != nullptr ? 1 : 0;
  PublishControls(newest, published{EditPlots, &PlotsWindow::name_},
                  published{ComboParametersPlots, &PlotsWindow::parameter_},
                  published{EditPlotsRangeMinX, &PlotsWindow::min_x_},
                  published{EditPlotsRangeMaxX, &PlotsWindow::max_x_},
                  published{EditPlotsRangeMinY, &PlotsWindow::min_y_},
                  published{EditPlotsRangeMaxY, &PlotsWindow::max_y_},
                  published{EditPlotsRangeMinZ, &PlotsWindow::min_z_},
                  published{EditPlotsRangeMaxZ, &PlotsWindow::max_z_},
                  published{PlotPoints, &PlotsWindow::points_},
                  published{PlotLines, &PlotsWindow::lines_});
}

void PlotsWindow::SetPlot(int16_t axis) {
  const std::string name = TextOf(name_);
  const std::string entry = TextOf(parameter_);
  float* value = BindableNamed(entry);
  if (entry == time_entry && IsPlotSlot(currentplot)) value = &plot_counter_array[currentplot];
  if (value == nullptr || name.empty()) return;
  // The duplicate test looks at the plot of that name; the binding goes to the plot being
  // prepared.
  if (NoPlotPointer(name.c_str(), value) == 0) return;
  BindToPlot(axis, value, entry);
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
  // The whole fields are read: a bound cut short would silently be another number.
  plot_ranges ranges;
  ranges.XUpper = FieldValue(max_x_);
  ranges.XLower = FieldValue(min_x_);
  ranges.YUpper = FieldValue(max_y_);
  ranges.YLower = FieldValue(min_y_);
  ranges.ZUpper = FieldValue(max_z_);
  ranges.ZLower = FieldValue(min_z_);
  if (const char* refusal = PlotRefusal(ranges)) {
    ErrorBox(HWindow, refusal);
    return;
  }
  const std::string name(FirstBytes(TextOf(name_), max_plot_name));

  TApplication* app = GetApplication();
  if (app == nullptr) return;
  PlotWindow* window = app->MakeWindow(std::make_unique<PlotWindow>(this, name));
  // A window that could not be made has been deleted: the plot stays in preparation.
  if (window == nullptr) return;

  const int16_t p = StartPlot(name, ranges, points_->GetCheck(), window->Attr.W, window->Attr.H);
  PlotWinds[p] = window;
  StartChart(p);
  // The first picture: the repaint made while the window was being made found no plot yet.
  const dc_handle dc = GetDC(window->HWindow);
  DrawBackgroundAndAxes(dc, *window, GeometryOf(p, window->Attr.W, window->Attr.H));
  ReleaseDC(window->HWindow, dc);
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
