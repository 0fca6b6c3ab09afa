#pragma once
// The Compare window: two states of the network side by side. "A:" and "B:" each choose a
// branch of the timeline, at its newest cycle or at the cycle typed beside it under "Cycle:", or
// a state file typed by name; "Set:" chooses one of the network's sets. Three pictures, left to
// right: the set as A has it, as B has it, and A - B, each unit's Output difference drawn red
// (zero and positive) or blue (negative) as a set window draws an Output, scaled to the largest
// difference, which is written beside it. For a map with declared patterns, both Winner maps
// and both QE and TE below them. "Plot" plots the value chosen under "Plot:" (the Plots
// window's list, or any value typed as a batch run names it: a parameter, a unit feature, QE, TE)
// over every cycle of both branches in one plot window, a curve each: A's red, B's blue.
//
// A choice at a branch's newest cycle follows that branch while it runs: the window is a drawing
// window (pictures, movies), redrawn when seen after every cycle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/map_measures.h"
#include "model/state.h"
#include "platform/platform.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class CompareWindow;

extern open_windows<CompareWindow> open_compare_windows;

// Opens a Compare window owned by owner with A and B as typed ("main", a state file's name).
CompareWindow* OpenCompareWindow(TWindow* owner, std::string_view a, std::string_view b);

// One side of the comparison as the window found it.
struct compare_side {
  bool Found = false;                    // whether the choice gave a state
  std::string Why;                       // why not
  network_snapshot State;                // the state chosen
  std::optional<map_measures> Measures;  // with declared patterns
};

// A - B of one set: each member's Output difference and the largest magnitude among them.
struct set_difference {
  std::vector<float> Values;  // member i: A's Output - B's, formed in float
  float Largest = 0.0f;       // the largest |difference|; 0 when they are all equal
  int NotANumber = 0;         // differences that are NaN (a side whose map ran away), not drawn
};
// The Outputs of the set at `slot` in a state (empty when the state has no such set), and the
// difference of two states' Outputs there.
std::vector<float> SetOutputs(const network_snapshot& state, int16_t slot);
set_difference Difference(const network_snapshot& a, const network_snapshot& b, int16_t slot);

class CompareWindow : public listed_window<CompareWindow, open_compare_windows> {
 public:
  enum : int16_t {
    id_a = 370,        // "A:": a branch, or a state file typed by name
    id_a_cycle = 371,  // its "Cycle:", empty for the newest
    id_b = 372,
    id_b_cycle = 373,
    id_set = 374,          // "Set:"
    id_plot = 375,         // "Plot:": the value to plot over both branches
    id_plot_button = 376,  // "Plot"
    id_why = 377,          // why a side gave no state
  };
  static constexpr int16_t pictures_top = 120;

  CompareWindow(TWindow* parent, std::string_view a, std::string_view b);

  void SetupWindow() override;
  void Paint(dc_handle dc, paint_struct& ps) override;
  void UpdatePicture() override;
  static void Publish(CompareWindow*) {}

  // The two sides as last found, the set chosen, and A - B.
  const compare_side& A() const { return a_; }
  const compare_side& B() const { return b_; }
  int16_t Slot() const { return slot_; }
  const set_difference& Shown() const { return difference_; }
  // Finds both sides again from the choices when the picture is next seen.
  void Refresh();
  // Finds them now (the picture does when it is drawn).
  void FindSides();
  // Whether a side follows the network as it runs (a branch at its newest cycle).
  bool Follows() const;
  // Plots the value typed over both branches; false (told in a box) when A or B is no branch or
  // the value names nothing. The plot window made is the newest of open_compare_plots.
  bool PlotChosen();

 private:
  void Find(int16_t id, int16_t cycle_id, compare_side& side);
  void Draw(dc_handle dc);
  int16_t Side() const;    // the cells' side in pixels
  int16_t Height() const;  // the window's, for its pictures

  TComboBox* a_choice_;
  TEdit* a_cycle_;
  TComboBox* b_choice_;
  TEdit* b_cycle_;
  TComboBox* set_;
  TStatic* why_;
  compare_side a_;
  compare_side b_;
  set_difference difference_;
  int16_t slot_ = 0;
  bool sides_stale_ = true;
  drawing_window_entry drawing_{*this};
};

// A plot of one value over the cycles of two branches: A's curve red, B's blue, each from its
// line's oldest cycle to its newest, the axes and the value's range written beside them. A
// drawing window (pictures, movies); it shows what was plotted and does not follow a run.
class ComparePlotWindow;
extern open_windows<ComparePlotWindow> open_compare_plots;

struct plot_curve {
  std::string Name;             // the branch
  std::vector<int64_t> Cycles;  // each point's cycle, by its name
  std::vector<float> Values;    // the value after it
};

class ComparePlotWindow : public listed_window<ComparePlotWindow, open_compare_plots> {
 public:
  ComparePlotWindow(TWindow* parent, std::string_view value, plot_curve a, plot_curve b);
  void Paint(dc_handle dc, paint_struct& ps) override;
  static void Publish(ComparePlotWindow*) {}
  const plot_curve& A() const { return a_; }
  const plot_curve& B() const { return b_; }

 private:
  void DrawCurve(dc_handle dc, const plot_curve& c, gdi_handle pen) const;
  plot_curve a_;
  plot_curve b_;
  double x_low_ = 0, x_high_ = 1, y_low_ = 0, y_high_ = 1;  // the ranges drawn
  drawing_window_entry drawing_{*this};
};

// Marks every Compare window that follows a running branch stale; the run driver's hook after
// each cycle.
void CompareAfterCycle();

}  // namespace vorn
