// The plot table, the Plots window (layout, bindings, the mode boxes, several windows at once) and
// the plot windows (opening, the pixels they draw cycle by cycle, closing, repaints).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "shell/plots_window.h"
#include "shell_test.h"

namespace vorn {
namespace {

constexpr rgb red{255, 0, 0};
constexpr rgb black{0, 0, 0};
constexpr rgb grey{192, 192, 192};

// The test experiment's parameters.
float a_value = 0.0f;
float b_value = 0.0f;

class PlotsTest : public ShellTest {
 protected:
  // The test experiment with the parameters "a" and "b"; each cycle runs `each_cycle`, if set.
  void StartWithParameters() {
    a_value = 0.0f;
    b_value = 0.0f;
    on_test_build = [] {
      InstallParameter("a", &a_value);
      InstallParameter("b", &b_value);
    };
    Start(test_experiment);
  }

  PlotsWindow* OpenPlots() {
    return static_cast<PlotsWindow*>(Open(VornWindow::id_plots, "Plots"));
  }

  // Chooses an entry of the parameter list and presses X (0), Y (1) or Z (2).
  void Bind(TWindow* plots, std::string_view entry, int axis) {
    ASSERT_TRUE(Driver().Choose(plots, PlotsWindow::id_parameter, entry));
    ASSERT_TRUE(Driver().Press(plots, static_cast<int16_t>(PlotsWindow::id_x + axis)));
  }

  void SetRanges(TWindow* plots, std::string_view x_lower, std::string_view x_upper,
                 std::string_view y_lower, std::string_view y_upper) {
    ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_min_x, x_lower));
    ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_max_x, x_upper));
    ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_min_y, y_lower));
    ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_max_y, y_upper));
  }

  // Presses "Open"; returns the new plot's window, or null when none opened.
  PlotWindow* OpenPlot(TWindow* plots) {
    const int16_t before = currentplot;
    EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_open));
    if (currentplot == before) return nullptr;
    return PlotWinds[before];
  }

  // Runs n cycles through a Run window.
  void RunCycles(int n) {
    if (run_ == nullptr) run_ = Open(VornWindow::id_run, "Run");
    ShellTest::RunCycles(run_, std::to_string(n));
  }

  rgb Pixel(TWindow* window, int x, int y) { return Driver().Pixel(window, x, y); }

  // The red pixels of a window, as (x, y) pairs in row order.
  static std::vector<std::pair<int, int>> RedPixels(const TWindow* window) {
    std::vector<std::pair<int, int>> found;
    const surface& pixels = window->Surface();
    for (int y = 0; y < pixels.Height(); ++y) {
      for (int x = 0; x < pixels.Width(); ++x) {
        if (pixels.Pixel(x, y) == red) found.emplace_back(x, y);
      }
    }
    return found;
  }

  // The columns of row y that are red.
  static std::vector<int> RedColumns(const TWindow* window, int y) {
    std::vector<int> found;
    for (int x = 0; x < window->Surface().Width(); ++x) {
      if (window->Surface().Pixel(x, y) == red) found.push_back(x);
    }
    return found;
  }

  static std::vector<int> Columns(int from, int to) {
    std::vector<int> all;
    for (int x = from; x <= to; ++x) all.push_back(x);
    return all;
  }

  // A plot of "a" on X against "b" on Y, both -1 .. 1, in points mode.
  PlotWindow* OpenPointPlot() {
    PlotsWindow* plots = OpenPlots();
    EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_points));
    Bind(plots, "a", 0);
    Bind(plots, "b", 1);
    return OpenPlot(plots);
  }

  // A plot of time on X (0 .. 100) against "a" on Y (-1 .. 1) in lines or points mode.
  PlotWindow* OpenTimePlot(bool points) {
    PlotsWindow* plots = OpenPlots();
    if (points) {
      EXPECT_TRUE(Driver().Press(plots, PlotsWindow::id_points));
    }
    Bind(plots, "time", 0);
    Bind(plots, "a", 1);
    SetRanges(plots, "0", "100", "-1.0", "1.0");
    return OpenPlot(plots);
  }

 private:
  TWindow* run_ = nullptr;
};

// The Plots window.

TEST_F(PlotsTest, PlotsWindowLayoutAndFirstState) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  ASSERT_NE(plots, nullptr);
  EXPECT_EQ(plots->Parent(), Main());
  EXPECT_EQ(plots->Attr.Style, style_popup_window);
  EXPECT_EQ(plots->Attr.W, 227);
  EXPECT_EQ(plots->Attr.H, 237);

  struct child {
    control_kind Kind;
    int16_t Id;
    const char* Text;
    int16_t X, Y, W, H;
  };
  const control_kind s = control_kind::static_text, e = control_kind::edit,
                     c = control_kind::combo_box, b = control_kind::button,
                     k = control_kind::check_box;
  const child expected[] = {
      {s, -1, "Plot name:", 5, 5, 70, 24},  {e, 145, "Plot0", 80, 5, 90, 24},
      {s, -1, "Parameter:", 5, 35, 70, 24}, {c, 146, "", 80, 35, 90, 76},
      {b, 189, "X", 175, 35, 17, 25},       {b, 190, "Y", 190, 35, 17, 25},
      {b, 191, "Z", 205, 35, 17, 25},       {s, -1, "X:", 5, 68, 20, 24},
      {e, 159, "-1.0", 28, 65, 45, 24},     {s, -1, "<=>", 74, 68, 25, 24},
      {e, 153, "1.0", 100, 65, 45, 24},     {s, -1, "Y:", 5, 98, 20, 24},
      {e, 160, "-1.0", 28, 95, 45, 24},     {s, -1, "<=>", 74, 98, 25, 24},
      {e, 154, "1.0", 100, 95, 45, 24},     {s, -1, "Z:", 5, 128, 20, 24},
      {e, 155, "-1.0", 28, 125, 45, 24},    {s, -1, "<=>", 74, 128, 25, 24},
      {e, 161, "1.0", 100, 125, 45, 24},    {k, 162, "Points", 5, 155, 70, 25},
      {k, 163, "Lines", 80, 155, 70, 25},   {b, 156, "Open", 5, 185, 120, 25},
  };
  ASSERT_EQ(plots->Controls().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TControl& got = *plots->Controls()[i];
    SCOPED_TRACE(std::to_string(i) + " " + expected[i].Text);
    EXPECT_EQ(got.Kind(), expected[i].Kind);
    EXPECT_EQ(got.Id(), expected[i].Id);
    EXPECT_EQ(got.Text(), expected[i].Text);
    EXPECT_EQ(got.Attr.X, expected[i].X);
    EXPECT_EQ(got.Attr.Y, expected[i].Y);
    EXPECT_EQ(got.Attr.W, expected[i].W);
    EXPECT_EQ(got.Attr.H, expected[i].H);  // the combo box: (2 + 1) x 17 + 25 for two parameters
    if (got.Kind() == b) {
      EXPECT_TRUE(static_cast<const TButton&>(got).IsDefault());
    }
    if (got.Kind() == e) {
      EXPECT_EQ(static_cast<const TEdit&>(got).TextLimit(), got.Id() == 145 ? 99 : 29);
    }
  }
  const auto* combo = plots->ParameterCombo();
  EXPECT_EQ(combo->ComboKind(), combo_kind::drop_down_list);
  EXPECT_FALSE(combo->IsSorted());
  EXPECT_EQ(combo->TextLimit(), 39);
  EXPECT_EQ(combo->Entries(), (std::vector<std::string>{"a", "b", "cycle", "time"}));
  EXPECT_FALSE(static_cast<TCheckBox*>(plots->Control(PlotsWindow::id_points))->GetCheck());
  EXPECT_TRUE(static_cast<TCheckBox*>(plots->Control(PlotsWindow::id_lines))->GetCheck());
  EXPECT_EQ(plotwindow_open, 1);
  EXPECT_EQ(PlotNameField(), "Plot0");
}

TEST_F(PlotsTest, WithoutParametersTheListHoldsTheCycleAndTime) {
  Start(test_experiment);
  PlotsWindow* plots = OpenPlots();
  ASSERT_NE(plots, nullptr);
  EXPECT_EQ(plots->ParameterCombo()->Attr.H, 42);
  EXPECT_EQ(plots->ParameterCombo()->Entries(), (std::vector<std::string>{"cycle", "time"}));
}

TEST_F(PlotsTest, ExactlyOneOfPointsAndLinesIsChecked) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  auto* points = static_cast<TCheckBox*>(plots->Control(PlotsWindow::id_points));
  auto* lines = static_cast<TCheckBox*>(plots->Control(PlotsWindow::id_lines));
  struct step {
    int16_t Click;
    bool Points, Lines;
  };
  const step steps[] = {
      {PlotsWindow::id_points, true, false},  // checking Points unchecks Lines
      {PlotsWindow::id_points, false, true},  // unchecking Points checks Lines again
      {PlotsWindow::id_lines, true, false},   // unchecking Lines checks Points
      {PlotsWindow::id_lines, false, true},
  };
  for (const step& s : steps) {
    ASSERT_TRUE(Driver().Press(plots, s.Click));
    EXPECT_EQ(points->GetCheck(), s.Points);
    EXPECT_EQ(lines->GetCheck(), s.Lines);
  }
}

TEST_F(PlotsTest, SeveralPlotsWindowsEachActThroughTheirOwnControls) {
  StartWithParameters();
  PlotsWindow* first = OpenPlots();
  PlotsWindow* second = OpenPlots();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(EditPlots, second->Control(PlotsWindow::id_name));
  EXPECT_EQ(PlotLines, second->Control(PlotsWindow::id_lines));

  // The older window binds and opens through its own fields, whatever the newest one holds.
  ASSERT_TRUE(Driver().Type(second, PlotsWindow::id_name, ""));
  ASSERT_TRUE(Driver().Press(first, PlotsWindow::id_points));
  Bind(first, "a", 0);
  EXPECT_EQ(plot_parameter_pointers_array_x[0][0], &a_value);
  ASSERT_NE(OpenPlot(first), nullptr);
  EXPECT_STREQ(plot_name_array[0], "Plot0");
  EXPECT_EQ(plot_point[0], 1);
  EXPECT_EQ(PlotWinds[0]->Parent(), first);

  // Closing the newest names the older one; the flag stays up while any is open.
  ASSERT_TRUE(Driver().Close(second));
  EXPECT_EQ(plotwindow_open, 1);
  EXPECT_EQ(EditPlots, first->Control(PlotsWindow::id_name));
  EXPECT_EQ(ComboParametersPlots, first->ParameterCombo());
  EXPECT_EQ(EditPlotsRangeMaxY, first->Control(PlotsWindow::id_max_y));
  EXPECT_EQ(PlotPoints, first->Control(PlotsWindow::id_points));
  ASSERT_TRUE(Driver().Close(first));
  EXPECT_EQ(plotwindow_open, 0);
  EXPECT_EQ(EditPlots, nullptr);
  EXPECT_EQ(PlotLines, nullptr);
  EXPECT_EQ(PlotNameField(), "");
}

TEST_F(PlotsTest, ANewPlotsWindowNamesTheNextPlot) {
  StartWithParameters();
  PlotsWindow* first = OpenPlots();
  ASSERT_NE(OpenPlot(first), nullptr);
  EXPECT_EQ(Driver().Text(first, PlotsWindow::id_name), "Plot0");  // an open one keeps its text
  EXPECT_EQ(Driver().Text(OpenPlots(), PlotsWindow::id_name), "Plot1");
}

// The table and the binding rule.

TEST_F(PlotsTest, TheDuplicateTestLooksAtThePlotOfThatName) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  Bind(plots, "a", 0);
  ASSERT_NE(OpenPlot(plots), nullptr);  // Plot0 has "a" on X

  // The plot being prepared is Plot1; the name field still says Plot0, which has "a": refused.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "Plot0"));
  Bind(plots, "a", 0);
  Bind(plots, "a", 0);
  EXPECT_EQ(FindFirstEmptySlotPlot(1, 0), 0);
  // Named Plot1, which no plot is called yet: bound twice.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "Plot1"));
  Bind(plots, "a", 0);
  Bind(plots, "a", 0);
  EXPECT_EQ(plot_parameter_pointers_array_x[0][1], &a_value);
  EXPECT_EQ(plot_parameter_pointers_array_x[1][1], &a_value);
  EXPECT_EQ(plot_parameter_pointers_array_x[2][1], nullptr);
  // An empty name binds nothing.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, ""));
  Bind(plots, "b", 1);
  EXPECT_EQ(plot_parameter_pointers_array_y[0][1], nullptr);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(PlotsTest, TimeIsTheCounterOfThePlotBeingPrepared) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  ASSERT_NE(OpenPlot(plots), nullptr);
  Bind(plots, "time", 0);
  Bind(plots, "b", 2);
  EXPECT_EQ(plot_parameter_pointers_array_x[0][1], &plot_counter_array[1]);
  EXPECT_EQ(plot_parameter_pointers_array_z[0][1], &b_value);
}

TEST_F(PlotsTest, AnEleventhPlotIsRefused) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  for (int p = 0; p < max_plots; ++p) ASSERT_NE(OpenPlot(plots), nullptr) << p;
  EXPECT_EQ(currentplot, 10);
  const std::size_t windows = App().Windows().size();

  Bind(plots, "time", 0);
  Bind(plots, "a", 1);
  EXPECT_FALSE(BindToPlot(0, &a_value));
  EXPECT_EQ(OpenPlot(plots), nullptr);
  EXPECT_EQ(currentplot, 10);
  EXPECT_EQ(App().Windows().size(), windows);
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  EXPECT_EQ(Driver().Boxes()[0].Text, "All 10 plots are taken!");
  // The plots already open draw on.
  RunCycles(1);
  EXPECT_EQ(plot_counter_array[9], 1.0f);
}

// Opening.

TEST_F(PlotsTest, APlotWindowIsOwnedByItsPlotsWindowAndDrawnAtOnce) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "Speeds of all"));
  PlotWindow* plot = OpenPlot(plots);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->Title(), "Speeds of");  // nine characters
  EXPECT_STREQ(plot_name_array[0], "Speeds of");
  EXPECT_EQ(plot->Parent(), plots);
  EXPECT_EQ(plot->Attr.Style, style_popup | style_visible | style_caption | style_sysmenu |
                                  style_sizing_border | style_minimize_box | style_maximize_box |
                                  style_hscroll | style_vscroll);
  EXPECT_EQ(plot->Attr.W, 400);
  EXPECT_EQ(plot->Attr.H, 200);
  // The drawing area is smaller than the whole window: 394 x 176.
  EXPECT_EQ(plot->Surface().Width(), 394);
  EXPECT_EQ(plot->Surface().Height(), 176);

  // Background: the black outline's top and left edges, light grey inside; axes at (200, 100).
  EXPECT_EQ(Pixel(plot, 0, 0), black);
  EXPECT_EQ(Pixel(plot, 393, 0), black);
  EXPECT_EQ(Pixel(plot, 0, 175), black);
  EXPECT_EQ(Pixel(plot, 1, 1), grey);
  EXPECT_EQ(Pixel(plot, 393, 175), grey);
  EXPECT_EQ(Pixel(plot, 199, 50), grey);
  EXPECT_EQ(Pixel(plot, 201, 50), grey);
  EXPECT_EQ(Pixel(plot, 50, 99), grey);
  EXPECT_EQ(Pixel(plot, 50, 101), grey);
  for (int x = 0; x < 394; ++x) EXPECT_EQ(Pixel(plot, x, 100), black) << x;
  for (int y = 0; y < 176; ++y) EXPECT_EQ(Pixel(plot, 200, y), black) << y;
  EXPECT_TRUE(RedPixels(plot).empty());
  EXPECT_EQ(currentplot, 1);
  EXPECT_EQ(plot_counter_array[0], 0.0f);
}

TEST_F(PlotsTest, RangesAreReadWholeAndStoredAsTheGeometryNeedsThem) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  SetRanges(plots, "-0.00005", "12345678", "-3", "1");
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_min_z, "-7"));
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_max_z, "-2"));
  ASSERT_NE(OpenPlot(plots), nullptr);
  EXPECT_EQ(X_min[0], -0.00005f);
  EXPECT_EQ(X_max[0], 12345678.0f);
  EXPECT_EQ(Y_max[0], -1.0f);  // Y negated
  EXPECT_EQ(Y_min[0], 3.0f);
  EXPECT_EQ(Z_max[0], 2.0f);  // Z as absolute values
  EXPECT_EQ(Z_min[0], 7.0f);
  EXPECT_FLOAT_EQ(Y_zero[0], 0.25f);
  // The axes cross a quarter down: y0 = trunc(200 x 0.25).
  EXPECT_EQ(Pixel(PlotWinds[0], 100, 50), black);
}

TEST_F(PlotsTest, BoundsThatMakeNoRangeAreRefused) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  struct ranges {
    const char *XLower, *XUpper, *YLower, *YUpper;
  };
  const ranges refused[] = {
      {"1.0", "1.0", "-1", "1"}, {"-1", "1", "0.5", "0.5"}, {"abc", "0", "-1", "1"},
      {"-1", "inf", "-1", "1"},  {"-1", "1", "nan", "1"},   {"-1", "1", "-1", "1e39"},
  };
  for (const ranges& r : refused) {
    SCOPED_TRACE(std::string(r.XLower) + " " + r.XUpper + " " + r.YLower + " " + r.YUpper);
    Driver().ClearBoxes();
    SetRanges(plots, r.XLower, r.XUpper, r.YLower, r.YUpper);
    EXPECT_EQ(OpenPlot(plots), nullptr);
    EXPECT_EQ(currentplot, 0);
    ASSERT_EQ(Driver().Boxes().size(), 1u);
    EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
    EXPECT_EQ(Driver().Boxes()[0].Text, "X and Y need two different bounds!");
  }
  EXPECT_TRUE(plots->OwnedWindows().empty());
  // Equal Z bounds do not matter: Z is not drawn.
  SetRanges(plots, "-1", "1", "-1", "1");
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_min_z, "0"));
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_max_z, "0"));
  EXPECT_NE(OpenPlot(plots), nullptr);
}

TEST_F(PlotsTest, EveryBoundCurveStartsAtItsOwnPosition) {
  // All ten X slots bound: the starting positions are still taken for every slot.
  float x[plot_axis_slots];
  float y[2] = {0.5f, -0.5f};
  for (int s = 0; s < plot_axis_slots; ++s) {
    x[s] = -1.0f + 0.2f * static_cast<float>(s);
    ASSERT_TRUE(BindToPlot(0, &x[s]));
  }
  ASSERT_TRUE(BindToPlot(1, &y[0]));
  ASSERT_TRUE(BindToPlot(1, &y[1]));
  StartWithParameters();
  ASSERT_NE(OpenPlot(OpenPlots()), nullptr);
  for (int s = 0; s < plot_axis_slots; ++s) {
    EXPECT_EQ(old_x[s][0], static_cast<int16_t>(std::trunc(400.0 * x[s] / 2.0 + 200.0))) << s;
  }
  EXPECT_EQ(old_y[0][0], 50);
  EXPECT_EQ(old_y[1][0], 150);
}

TEST_F(PlotsTest, AYValueBeyondTheXValuesStartsAtItsOwnRowToo) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  Bind(plots, "time", 0);
  Bind(plots, "a", 1);
  Bind(plots, "b", 1);
  SetRanges(plots, "0", "100", "-1", "1");
  b_value = 0.5f;
  PlotWindow* plot = OpenPlot(plots);
  RunCycles(2);
  // Both curves are flat: b's runs along row 50 and never comes down from the top edge.
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 3));
  EXPECT_EQ(RedColumns(plot, 100), Columns(0, 3));
  EXPECT_EQ(RedPixels(plot).size(), 8u);
}

// Drawing.

TEST_F(PlotsTest, AValuePairLandsWhereTheGeometrySays) {
  StartWithParameters();
  PlotWindow* plot = OpenPointPlot();
  ASSERT_NE(plot, nullptr);
  // (0.5, 0.5) lies at column 300, row 50; a point sets the pixel just before it.
  a_value = 0.5f;
  b_value = 0.5f;
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{299, 49}}));
  EXPECT_EQ(old_x[0][0], 300);
  EXPECT_EQ(old_y[0][0], 50);
  // (-1, 1) is the top-left corner: the point before it is off the window.
  a_value = -1.0f;
  b_value = 1.0f;
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{299, 49}}));
  EXPECT_EQ(old_x[0][0], 0);
  EXPECT_EQ(old_y[0][0], 0);
}

TEST_F(PlotsTest, LinesJoinEachPositionToThePreviousOne) {
  StartWithParameters();
  a_value = 0.5f;  // row 50, where the curve starts
  PlotWindow* plot = OpenTimePlot(false);
  ASSERT_NE(plot, nullptr);
  RunCycles(1);  // time 0: column 0 again, nothing drawn
  EXPECT_TRUE(RedPixels(plot).empty());
  RunCycles(1);  // time 1: 4 columns on
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 3));
  RunCycles(48);
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 195));
  // A change of value draws the slope from the last position, the end point excluded.
  a_value = 0.0f;  // row 100
  RunCycles(1);    // time 50: column 200
  EXPECT_EQ(Pixel(plot, 196, 50), red);
  EXPECT_EQ(Pixel(plot, 200, 100), black);  // the axes' crossing, not reached
  EXPECT_EQ(RedPixels(plot).size(), 196u + 50u);
}

TEST_F(PlotsTest, PointsModeSetsOnePixelPerValuePairAndCycle) {
  StartWithParameters();
  PlotWindow* plot = OpenTimePlot(true);
  ASSERT_NE(plot, nullptr);
  a_value = 0.5f;
  RunCycles(3);  // time 0, 1, 2: columns 0, 4, 8; the point of column 0 is off the window
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{3, 49}, {7, 49}}));
}

TEST_F(PlotsTest, TimeOnXWrapsAtTheRightEdgeEveryHundredCycles) {
  StartWithParameters();
  PlotWindow* plot = OpenTimePlot(false);
  ASSERT_NE(plot, nullptr);
  a_value = 0.5f;
  RunCycles(100);  // time 0 .. 99: up to column 396, of which 393 is the last on screen
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 393));
  EXPECT_EQ(plot_counter_array[0], 100.0f);
  RunCycles(1);  // column 400: the window is cleared, the count starts again
  EXPECT_TRUE(RedPixels(plot).empty());
  EXPECT_EQ(Pixel(plot, 0, 50), black);  // the axes: X from 0 puts the Y axis at the left edge
  EXPECT_EQ(Pixel(plot, 100, 100), black);
  EXPECT_EQ(plot_counter_array[0], 1.0f);
  RunCycles(1);
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 3));
  RunCycles(98);  // the next wrap comes 100 cycles after the last
  EXPECT_EQ(RedColumns(plot, 50), Columns(0, 393));
  RunCycles(1);
  EXPECT_TRUE(RedPixels(plot).empty());
}

TEST_F(PlotsTest, AfterAWrapTheLaterXValuesOfThatCycleAreDrawnWithTheAxesPen) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  ASSERT_TRUE(Driver().Press(plots, PlotsWindow::id_points));
  Bind(plots, "time", 0);
  Bind(plots, "b", 0);
  Bind(plots, "a", 1);
  SetRanges(plots, "0", "100", "-1.0", "1.0");
  PlotWindow* plot = OpenPlot(plots);
  ASSERT_NE(plot, nullptr);
  a_value = 0.5f;   // row 50
  b_value = 50.0f;  // column 200
  RunCycles(100);
  EXPECT_EQ(Pixel(plot, 199, 49), red);
  // The wrap redraws background and axes, whose black pen then draws b's point of this cycle.
  RunCycles(1);
  EXPECT_TRUE(RedPixels(plot).empty());
  EXPECT_EQ(Pixel(plot, 199, 49), black);
  // The next cycle takes the red pen again.
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{3, 49}, {199, 49}}));
}

TEST_F(PlotsTest, EveryXValueIsDrawnAgainstEveryYValue) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  ASSERT_TRUE(Driver().Press(plots, PlotsWindow::id_points));
  Bind(plots, "a", 0);
  Bind(plots, "b", 0);
  Bind(plots, "a", 1);
  Bind(plots, "b", 1);
  PlotWindow* plot = OpenPlot(plots);
  a_value = -0.25f;  // column 150, row 125
  b_value = 0.25f;   // column 250, row 75
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot),
            (std::vector<std::pair<int, int>>{{149, 74}, {249, 74}, {149, 124}, {249, 124}}));
}

TEST_F(PlotsTest, FarAndNaNValuesNeverLandOnTheWindow) {
  StartWithParameters();
  PlotWindow* plot = OpenTimePlot(true);
  ASSERT_NE(plot, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 655.86 gives row -65485: cut to 16 bits it would be row 51, on screen.
  for (float v : {655.86f, -655.36f, 1e30f, -inf, nan}) {
    a_value = v;
    RunCycles(1);
    EXPECT_TRUE(RedPixels(plot).empty()) << v;
  }
  EXPECT_EQ(old_y[0][0], 32767);  // -inf was the last number; NaN leaves it
  // A NaN on X draws nothing for that value and does not wrap the plot.
  float x = nan;
  plot_parameter_pointers_array_x[0][0] = &x;
  a_value = 0.5f;
  RunCycles(1);
  EXPECT_TRUE(RedPixels(plot).empty());
  EXPECT_EQ(old_x[0][0], 16);  // time 4 was the last column drawn
  x = 50.0f;                   // column 200
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{199, 49}}));
}

// Closing and repaints.

TEST_F(PlotsTest, AClosedPlotIsDrawnNoMore) {
  StartWithParameters();
  PlotsWindow* plots = OpenPlots();
  PlotWindow* first = OpenPlot(plots);
  PlotWindow* second = OpenPlot(plots);
  ASSERT_NE(second, nullptr);
  Bind(plots, "time", 0);
  ASSERT_TRUE(Driver().Close(first));
  EXPECT_EQ(PlotWinds[0], nullptr);
  EXPECT_EQ(PlotWinds[1], second);
  RunCycles(2);
  EXPECT_EQ(plot_counter_array[0], 0.0f);
  EXPECT_EQ(plot_counter_array[1], 2.0f);

  // Closing the Plots window closes its plots too; runs go on without them.
  ASSERT_TRUE(Driver().Close(plots));
  EXPECT_EQ(PlotWinds[1], nullptr);
  EXPECT_EQ(Driver().FindAll("Plot1").size(), 0u);
  RunCycles(2);
  EXPECT_EQ(plot_counter_array[1], 2.0f);
  EXPECT_EQ(currentplot, 2);  // the slots stay taken
}

TEST_F(PlotsTest, AResizeRepaintsBackgroundAndAxesForTheNewSize) {
  StartWithParameters();
  PlotWindow* plot = OpenPointPlot();
  a_value = 0.5f;
  b_value = 0.5f;
  RunCycles(1);
  ASSERT_EQ(Pixel(plot, 299, 49), red);

  // The user makes the window 800 x 400 (maximised or not): the curve goes, the axes move to
  // (400, 200), and the next point is drawn for the new size.
  ASSERT_TRUE(App().Resized(plot->HWindow, 800, 400));
  EXPECT_TRUE(RedPixels(plot).empty());
  EXPECT_EQ(Pixel(plot, 400, 10), black);
  EXPECT_EQ(Pixel(plot, 10, 200), black);
  EXPECT_EQ(Pixel(plot, 200, 10), grey);
  EXPECT_EQ(Pixel(plot, 750, 350), grey);  // the background covers the whole drawing area
  RunCycles(1);
  EXPECT_EQ(RedPixels(plot), (std::vector<std::pair<int, int>>{{599, 99}}));
}

// End to end with the built-in experiment.

TEST_F(PlotsTest, TimeAgainstLrateIsDrawnCycleByCycleAndWraps) {
  Start();
  PlotsWindow* plots = OpenPlots();
  Bind(plots, "time", 0);
  Bind(plots, "lrate", 1);
  SetRanges(plots, "0", "100", "0", "0.1");
  PlotWindow* plot = OpenPlot(plots);
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->Title(), "Plot0");
  // lrate 0.05 is half-way up: row trunc(200 - 200 x 0.05 / 0.1) = 100.
  const int row = static_cast<int>(std::trunc(200.0 - 200.0 * double{0.05f} / double{0.1f}));
  for (int n = 1; n <= 5; ++n) {
    RunCycles(1);
    EXPECT_EQ(RedColumns(plot, row).size(), static_cast<std::size_t>(4 * (n - 1))) << n;
  }
  RunCycles(95);
  EXPECT_EQ(RedColumns(plot, row), Columns(0, 393));
  RunCycles(1);
  EXPECT_TRUE(RedColumns(plot, row).empty());
  RunCycles(3);
  EXPECT_EQ(RedColumns(plot, row), Columns(0, 11));
}

}  // namespace
}  // namespace vorn
