// The Compare window: finding both sides, their difference, and the pictures.
#include "shell/compare_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "batch/pattern_labels.h"
#include "model/readings.h"
#include "model/records.h"
#include "model/state_file.h"
#include "model/value_names.h"
#include "shell/board.h"
#include "shell/boxes.h"
#include "shell/cells.h"
#include "shell/drawing_objects.h"
#include "shell/experiment_interface.h"
#include "shell/run_listeners.h"
#include "shell/timeline_states.h"

namespace vorn {

// Puts two network states side by side with their difference, and plots one value along two
// timeline branches. A change in a side or set control, or a finished cycle for a window that
// follows a run, only marks the sides stale; the next paint or picture update loads both states,
// measures their maps and forms the difference, and Draw then works from those stored results.
// Sizes and positions come from the live SetArray, not from the loaded states, so each use of the
// chosen slot checks it against currentset. Plotting takes a separate path: PlotChosen gathers
// both curves first and hands them to a plot window, which owns them from then on.
open_windows<CompareWindow> open_compare_windows{&CompareWindow::Publish};
open_windows<ComparePlotWindow> open_compare_plots{&ComparePlotWindow::Publish};

namespace {

constexpr int16_t window_width = 840;
// Side() and Draw both use this gap, so a change here moves the pictures and shrinks the cells
// together.
constexpr int16_t picture_gap = 30;  // between two pictures
constexpr int16_t title_height = 12;
// The upper limit in pixels for the cells of sets and maps alike; the lower limit, 3, is written
// where the sizes are clamped.
constexpr int16_t largest_side = 25;
constexpr rgb white{255, 255, 255};

// Null when the application carries no experiment, since ExperimentOf then returns null members,
// so callers test the result before using it.
const patterns_declaration* PatternsOf(const TWindow& window) {
  return ExperimentOf(window).Patterns;
}

// A cycle typed as the Timeline's "Cycle:" takes it: the name "# All Cycles" showed. Empty:
// the newest (nullopt).
bool TypedCycle(const std::string& text, std::optional<int64_t>* name) {
  // Text of only spaces and tabs counts as empty here; Follows() applies the same test, and the
  // two must agree on what "newest" means.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    name->reset();
    return true;
  }
  char* end = nullptr;
  const long long typed = std::strtoll(text.c_str() + first, &end, 10);
  // strtoll leaves end at its starting point when it finds no digits, so "abc" is refused rather
  // than read as cycle 0.
  if (end == text.c_str() + first) return false;
  *name = typed;
  return true;
}

// Without a timeline source the list is empty and IsBranch is false for any text. That keeps Find
// and PlotChosen from calling the source's other functions.
std::vector<std::string> Branches() {
  return timeline_states_source.BranchNames != nullptr ? timeline_states_source.BranchNames()
                                                       : std::vector<std::string>{};
}

bool IsBranch(const std::string& text) {
  const std::vector<std::string> names = Branches();
  return std::find(names.begin(), names.end(), text) != names.end();
}

// Cell q of a grid of `columns` at (left, top), as a set window draws a value there.
void DrawValueCell(dc_handle dc, int left, int top, int16_t columns, int16_t side, int q,
                   cell_square square) {
  // Cells run row by row and step by side - 1, so neighbours share a border line. With 5 columns
  // and side 10, cell 7 is column 2 of row 1 and starts at left + 18, top + 9.
  const int h = left + (q % columns) * (side - 1);
  const int v = top + (q / columns) * (side - 1);
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_black_pen));
  Rectangle(dc, static_cast<int16_t>(h), static_cast<int16_t>(v), static_cast<int16_t>(h + side),
            static_cast<int16_t>(v + side));
  if (square.Colour == cell_square::none) return;
  // The null pen keeps the coloured square from getting an outline of its own inside the cell's
  // black border.
  SelectObject(dc, GetStockObject(stock_null_pen));
  SelectObject(dc, square.Colour == cell_square::red ? hBrush3 : hBrush2);
  Rectangle(
      dc, static_cast<int16_t>(h + square.Inset + 1), static_cast<int16_t>(v + square.Inset + 1),
      static_cast<int16_t>(h + side - square.Inset), static_cast<int16_t>(v + side - square.Inset));
}

// Cell q with the labels of the patterns it wins.
void DrawLabelCell(dc_handle dc, int left, int top, int16_t columns, int16_t side, int q,
                   const std::string& labels) {
  // The background goes first, because it would otherwise paint over the text.
  DrawValueCell(dc, left, top, columns, side, q, {});
  const int h = left + (q % columns) * (side - 1);
  const int v = top + (q / columns) * (side - 1);
  const std::vector<std::string> lines = CellTextLines(labels, TextRoom(side));
  // Text lines are 8 pixels apart and start 2 pixels inside the cell, so the third begins at v +
  // 18.
  for (std::size_t i = 0; i < lines.size(); ++i)
    ExtTextOut(dc, static_cast<int16_t>(h + 2), static_cast<int16_t>(v + 2 + 8 * i),
               rect{static_cast<int16_t>(h + 1), static_cast<int16_t>(v + 1),
                    static_cast<int16_t>(h + side - 2), static_cast<int16_t>(v + side - 2)},
               lines[i]);
}

// Six significant digits: 0.123456789 becomes "0.123457", and very large or small values switch to
// exponent form, which keeps the labels short.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

// Gives an empty vector, not an error, when the slot is out of range in either the state or the
// live network, or when the state holds too few units. Callers read empty as "nothing to show".
std::vector<float> SetOutputs(const network_snapshot& state, int16_t slot) {
  std::vector<float> outputs;
  if (slot < 0 || static_cast<std::size_t>(slot) >= state.Sets.size() || slot >= currentset)
    return outputs;
  std::vector<int16_t> lengths;
  // The units of a state are one flat list, so the lengths of the live sets are needed to find
  // where this set's units begin.
  for (int16_t s = 0; s < currentset; ++s) lengths.push_back(SetArray[s]->Length);
  const std::size_t first = FirstUnitOf(lengths, slot);
  const std::size_t n = static_cast<std::size_t>(lengths[slot]);
  if (first + n > state.Units.size()) return outputs;
  for (std::size_t i = first; i < first + n; ++i) outputs.push_back(state.Units[i].Output);
  return outputs;
}

// Sides of unequal size give a default result with no values, and Draw then leaves the third grid
// out. Outputs {1, 0} against {0.5, 2} give {0.5, -2} with Largest 2.
set_difference Difference(const network_snapshot& a, const network_snapshot& b, int16_t slot) {
  set_difference d;
  const std::vector<float> x = SetOutputs(a, slot);
  const std::vector<float> y = SetOutputs(b, slot);
  if (x.size() != y.size()) return d;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float v = x[i] - y[i];
    d.Values.push_back(v);
    if (std::isnan(v)) ++d.NotANumber;
    // A comparison with NaN is false, so a NaN difference never becomes Largest; it is only
    // counted.
    if (std::fabs(v) > d.Largest) d.Largest = std::fabs(v);
  }
  return d;
}

CompareWindow* OpenCompareWindow(TWindow* owner, std::string_view a, std::string_view b) {
  // Without an application there is nothing to make the window, so the caller gets null and must
  // test for it.
  if (owner == nullptr || owner->GetApplication() == nullptr) return nullptr;
  return owner->GetApplication()->MakeWindow(std::make_unique<CompareWindow>(owner, a, b));
}

CompareWindow::CompareWindow(TWindow* parent, std::string_view a, std::string_view b)
    : listed_window(parent, "Compare") {
  Attr.Style = style_popup_window;
  Attr.W = window_width;
  Attr.H = 560;
  // Builds one row of controls and stores the two that are needed later through the pointers
  // passed in, so A and B are laid out alike.
  auto side_row = [this](int16_t y, std::string_view label, int16_t id, int16_t cycle_id,
                         std::string_view text, TComboBox** choice, TEdit** cycle_field) {
    MakeChild<TStatic>(-1, label, 5, static_cast<int16_t>(y + 3), 20, 20);
    *choice = MakeChild<TComboBox>(id, 25, y, 330, 150, combo_kind::drop_down, 255);
    for (const std::string& name : Branches()) (*choice)->AddString(name);
    (*choice)->SetText(text);
    MakeChild<TStatic>(-1, "Cycle:", 365, static_cast<int16_t>(y + 3), 40, 20);
    *cycle_field = MakeChild<TEdit>(cycle_id, "", 410, y, 90, 24, 12);
  };
  side_row(5, "A:", id_a, id_a_cycle, a, &a_choice_, &a_cycle_);
  side_row(33, "B:", id_b, id_b_cycle, b, &b_choice_, &b_cycle_);
  MakeChild<TStatic>(-1, "Set:", 5, 64, 30, 20);
  set_ = MakeChild<TComboBox>(id_set, 40, 61, 140, 200, combo_kind::drop_down_list, 0);
  for (int16_t s = 0; s < currentset; ++s) set_->AddString(SetArray[s]->Name);
  // Starts at the last set, and the declared map replaces it below if there is one. With no sets
  // slot_ is 0, which is not below currentset, so the later range checks still reject it.
  slot_ = static_cast<int16_t>(std::max(0, currentset - 1));
  if (const patterns_declaration* d = parent != nullptr ? PatternsOf(*parent) : nullptr;
      d != nullptr && d->Table != nullptr && d->Table().Map != nullptr)
    slot_ = d->Table().Map->Index;
  set_->SetSelIndex(slot_);
  // Must come after slot_ is settled, because Height() reads it; this replaces the provisional
  // height above.
  Attr.H = Height();
  MakeChild<TStatic>(-1, "Plot:", 190, 64, 35, 20);
  // The Plots window's list (the parameters, then the readings such as QE and TE); any other
  // value a batch run names may be typed.
  auto* plot = MakeChild<TComboBox>(id_plot, 230, 61, 200, 200, combo_kind::drop_down, 200);
  for (const std::string& name : BindableNames()) plot->AddString(name);
  plot->SetText("QE");
  MakeChild<TButton>(id_plot_button, "Plot", 440, 61, 60, 24, false);
  OnControl(id_plot_button, [this](TMessage&) { PlotChosen(); });
  why_ = MakeChild<TStatic>(id_why, "", 5, 92, window_width - 10, 20);
  // All four controls lead to the same Refresh, so several edits before the next paint cost one
  // search.
  for (int16_t id : {id_a, id_a_cycle, id_b, id_b_cycle})
    OnControl(id, [this](TMessage&) { Refresh(); });
  OnControl(id_set, [this](TMessage&) {
    // A negative index means no line is selected; the set shown before then stays.
    if (set_->GetSelIndex() >= 0) slot_ = static_cast<int16_t>(set_->GetSelIndex());
    Refresh();
  });
}

void CompareWindow::SetupWindow() { listed_window::SetupWindow(); }

// Picks the set's own square size unless three grids would not fit. The room is (840 - 120 - 60) /
// 3 = 220 pixels each, so 10 columns allow 220 / 10 + 1 = 23. The minimum of 3 wins over the fit,
// so a set of more than 110 columns takes more than its share.
int16_t CompareWindow::Side() const {
  if (slot_ < 0 || slot_ >= currentset) return 2;
  const set* s = SetArray[slot_];
  const int room = (window_width - 4 * picture_gap - 60) / 3;
  const int fit = s->Columns > 0 ? room / s->Columns + 1 : largest_side;
  return static_cast<int16_t>(std::clamp<int>(std::min<int>(s->SquareSize, fit), 3, largest_side));
}

// Adds up the same offsets that Draw uses, plus 10 pixels below, so a change to the layout must be
// made in both. It counts the maps' room whenever a map is declared, whether or not the sides can
// be measured.
int16_t CompareWindow::Height() const {
  int h = pictures_top + title_height + 10;
  if (slot_ >= 0 && slot_ < currentset) h += SetArray[slot_]->Rows * (Side() - 1) + 1;
  const patterns_declaration* d = Parent() != nullptr ? PatternsOf(*Parent()) : nullptr;
  if (d != nullptr && d->Table != nullptr && d->Table().Map != nullptr) {
    const set* map = d->Table().Map;
    const int side = std::clamp<int>(map->SquareSize, 3, largest_side);
    h += 20 + title_height + map->Rows * (side - 1) + 1;
  }
  // The limits apply to the client area, before caption and borders are added. A 10 by 10 set with
  // side 10 and no map needs 142 + 91 = 233, which is raised to 300.
  return static_cast<int16_t>(std::clamp(h, 300, 1000) + frame_metrics::caption +
                              2 * frame_metrics::border);
}

void CompareWindow::Find(int16_t id, int16_t cycle_id, compare_side& side) {
  // Clearing first means a failed search leaves no state or measures from the previous choice.
  side = compare_side{};
  const std::string text = Control(id)->Text();
  // A branch name wins over a state file of the same name, and the cycle field is read only for a
  // branch.
  if (IsBranch(text)) {
    std::optional<int64_t> cycle;
    if (!TypedCycle(Control(cycle_id)->Text(), &cycle)) {
      side.Why = "Cycle: a whole number, or nothing for the newest";
      return;
    }
    side.Found = timeline_states_source.StateAt(text, cycle, side.State, &side.Why);
  } else if (text.empty()) {
    side.Why = "No branch or state file chosen";
  } else {
    side.Found = ReadStateFile(text, side.State, nullptr, &side.Why);
  }
  if (!side.Found) return;
  if (const patterns_declaration* d = PatternsOf(*this)) {
    map_measures m;
    // Measures stays empty when the state cannot be measured; the set pictures are still drawn,
    // but no Winner maps.
    if (MeasureState(side.State, *d, &m)) side.Measures = std::move(m);
  }
}

// Does no loading itself, so it is cheap to call after each cycle. The flag is set even before the
// window is made, and the first paint acts on it.
void CompareWindow::Refresh() {
  sides_stale_ = true;
  if (IsMade()) MarkStale();
}

void CompareWindow::FindSides() {
  // Cleared before the search, so a Refresh arriving during it still leaves the sides marked
  // stale.
  sides_stale_ = false;
  // Branches made or renamed since are listed; what is typed stays.
  const std::vector<std::string> names = Branches();
  for (TComboBox* choice : {a_choice_, b_choice_}) {
    // An unchanged list is left alone instead of being rebuilt at each search.
    if (choice->Entries() == names) continue;
    const std::string typed = choice->Text();
    choice->ClearList();
    for (const std::string& name : names) choice->AddString(name);
    choice->SetText(typed);
  }
  Find(id_a, id_a_cycle, a_);
  Find(id_b, id_b_cycle, b_);
  std::string why;
  if (!a_.Found) why = "A: " + a_.Why;
  // Both reasons can appear together, as in "A: ...; B: ...". When both sides are found the text
  // is empty, which clears an older message.
  if (!b_.Found) why += (why.empty() ? "B: " : "; B: ") + b_.Why;
  why_->SetText(why);
  // Depends on slot_ as well as on the states, which is why choosing another set also goes through
  // Refresh.
  difference_ = a_.Found && b_.Found ? Difference(a_.State, b_.State, slot_) : set_difference{};
}

// One following side is enough. A state file or a typed cycle does not count, so a window with
// only those is not searched again after a cycle.
bool CompareWindow::Follows() const {
  for (int16_t id : {id_a, id_b}) {
    const int16_t cycle_id = id == id_a ? id_a_cycle : id_b_cycle;
    if (IsBranch(Control(id)->Text()) &&
        Control(cycle_id)->Text().find_first_not_of(" \t") == std::string::npos)
      return true;
  }
  return false;
}

void CompareWindow::Paint(dc_handle dc, paint_struct&) {
  if (sides_stale_) FindSides();
  Draw(dc);
}

// Brings the picture up to date without waiting for a paint message, with the same stale check as
// Paint.
void CompareWindow::UpdatePicture() {
  if (sides_stale_) FindSides();
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc); });
}

void CompareWindow::Draw(dc_handle dc) {
  surface& s = Surface();
  // Only the area from pictures_top down is cleared, which leaves the rows of controls above it
  // alone.
  s.Fill(0, pictures_top, s.Width(), s.Height(), white);
  if (slot_ < 0 || slot_ >= currentset) return;
  const set* shown = SetArray[slot_];
  const int16_t side = Side();
  const int grid_w = shown->Columns * (side - 1) + 1;
  const int grid_h = shown->Rows * (side - 1) + 1;
  const int top = pictures_top + title_height;
  const int n = shown->Length;
  const std::vector<float> a = a_.Found ? SetOutputs(a_.State, slot_) : std::vector<float>{};
  const std::vector<float> b = b_.Found ? SetOutputs(b_.State, slot_) : std::vector<float>{};
  const char* titles[] = {"A", "B", "A - B"};
  for (int p = 0; p < 3; ++p) {
    const int left = 5 + p * (grid_w + picture_gap);
    TextOut(dc, static_cast<int16_t>(left), static_cast<int16_t>(pictures_top), titles[p]);
    const std::vector<float>& values = p == 0 ? a : p == 1 ? b : difference_.Values;
    // A side that was not found, or has no such set, has no values here: its title stays and its
    // grid is left out.
    if (static_cast<int>(values.size()) != n) continue;
    for (int q = 0; q < n; ++q) {
      float v = values[static_cast<std::size_t>(q)];
      // Scales the differences into -1 to 1, so 0.5 and -2 with Largest 2 become 0.25 and -1. The
      // test avoids dividing by zero when the sides are equal.
      if (p == 2) v = difference_.Largest > 0.0f ? v / difference_.Largest : 0.0f;
      DrawValueCell(dc, left, top, shown->Columns, side, q, OutputSquare(v, side));
    }
    if (p == 2) {
      const int16_t x = static_cast<int16_t>(left + grid_w + 4);
      TextOut(dc, x, static_cast<int16_t>(top), "largest " + Number(difference_.Largest));
      if (difference_.NotANumber > 0)
        TextOut(dc, x, static_cast<int16_t>(top + 10),
                std::to_string(difference_.NotANumber) + " not a number");
    }
  }
  // The maps are drawn only as a pair; if one side has no measures, neither appears.
  if (!a_.Measures || !b_.Measures) return;
  // The Winner maps below, A's and B's, with their errors.
  const set* map = a_.Measures->Winners.Map;
  if (map == nullptr) return;
  const int16_t map_side = static_cast<int16_t>(std::clamp<int>(map->SquareSize, 3, largest_side));
  const int map_top = top + grid_h + 20;
  // The pointer is not tested because Measures is filled only when a declaration was found.
  const pattern_table table = PatternsOf(*this)->Table();
  int left = 5;
  for (const compare_side* c : {&a_, &b_}) {
    const map_measures& m = *c->Measures;
    TextOut(dc, static_cast<int16_t>(left), static_cast<int16_t>(map_top),
            std::string(c == &a_ ? "A" : "B") + ": QE " + Number(m.QE) + "  TE " + Number(m.TE));
    for (int q = 0; q < map->Length; ++q)
      DrawLabelCell(dc, left, map_top + title_height, map->Columns, map_side, q,
                    CellLabels(m.Winners, table, static_cast<int16_t>(q)));
    // Steps by the map's own width, which may differ from that of the set shown above.
    left += map->Columns * (map_side - 1) + 1 + picture_gap;
  }
}

bool CompareWindow::PlotChosen() {
  const std::string a = Control(id_a)->Text(), b = Control(id_b)->Text();
  // State files are refused here, since a curve needs the cycles of a branch.
  if (!IsBranch(a) || !IsBranch(b)) {
    ErrorBox(HWindow, "Plot: choose a branch for A: and for B:");
    return false;
  }
  const std::string name = ColonSpelling(Control(id_plot)->Text());
  const patterns_declaration* d = PatternsOf(*this);
  std::function<float()> value;
  float measured = 0.0f;
  value_list list;
  // This call only tests whether the name is a map error; its result is dropped, and the function
  // below measures again each time it is called.
  if (d != nullptr && MapErrorNamed(*d, name, &measured)) {
    value = [d, name] {
      float v = 0.0f;
      MapErrorNamed(*d, name, &v);
      return v;
    };
  } else if (const std::string refusal = AddValues(list, name); !refusal.empty()) {
    ErrorBox(HWindow, "Plot: " + refusal + " (" + value_name_examples + ")");
    return false;
  } else if (list.Size() != 1) {
    // A name that stands for several values would need several curves per branch, so exactly one
    // is required.
    ErrorBox(HWindow,
             "Plot: " + name + " names " + std::to_string(list.Size()) + " values; name one");
    return false;
  } else {
    // Keeps the pointer, not the number, so each call reads the value as it stands then. The
    // pointer is copied, so the list itself need not outlive this block.
    value = [at = list.Values[0]] { return *at; };
  }
  plot_curve curves[2] = {{a, {}, {}}, {b, {}, {}}};
  for (plot_curve& c : curves) {
    std::string why;
    // Both curves are gathered before any window is made, so a failure on B leaves no plot showing
    // A alone.
    if (!timeline_states_source.ValuesAlong(c.Name, value, c.Cycles, c.Values, &why)) {
      ErrorBox(HWindow, "Plot: " + why);
      return false;
    }
  }
  TApplication* app = GetApplication();
  return app != nullptr && app->MakeWindow(std::make_unique<ComparePlotWindow>(
                               this, name, std::move(curves[0]), std::move(curves[1]))) != nullptr;
}

// The plot window.

namespace {

constexpr int16_t plot_left = 60;  // room for the values' range
constexpr int16_t plot_top = 20;   // for the legend
constexpr int16_t plot_margin = 12;

}  // namespace

// The base class is initialised first, so the title reads both names before the curves are moved
// into the members. Each curve must have a cycle for every value, as the two lists are read by the
// same index.
ComparePlotWindow::ComparePlotWindow(TWindow* parent, std::string_view value, plot_curve a,
                                     plot_curve b)
    : listed_window(parent, std::string(value) + " over " + a.Name + " and " + b.Name),
      a_(std::move(a)),
      b_(std::move(b)) {
  Attr.Style = style_popup_window;
  Attr.W = 600;
  Attr.H = 300;
  bool any = false;
  for (const plot_curve* c : {&a_, &b_}) {
    for (std::size_t i = 0; i < c->Values.size(); ++i) {
      const double x = static_cast<double>(c->Cycles[i]), y = c->Values[i];
      // NaN and infinite values would spoil the ranges, so they take no part in them; DrawCurve
      // leaves a gap there.
      if (!std::isfinite(y)) continue;
      // The first finite point replaces the default 0 to 1 range; otherwise a plot of cycles 500
      // to 600 would start at 0. With no finite point the defaults stay.
      if (!any) x_low_ = x_high_ = x, y_low_ = y_high_ = y;
      any = true;
      x_low_ = std::min(x_low_, x), x_high_ = std::max(x_high_, x);
      y_low_ = std::min(y_low_, y), y_high_ = std::max(y_high_, y);
    }
  }
  // DrawCurve divides by both ranges, so neither may be zero. A single cycle 5 gives 5 to 6, and a
  // constant value 3 gives 2 to 4, which puts its line at mid-height.
  if (!(x_high_ > x_low_)) x_high_ = x_low_ + 1;
  if (!(y_high_ > y_low_)) y_low_ -= 1, y_high_ += 1;
}

void ComparePlotWindow::Paint(dc_handle dc, paint_struct&) {
  const int16_t w = ClientWidth(), h = ClientHeight();
  const int16_t right = static_cast<int16_t>(w - plot_margin);
  // The extra 10 pixels hold the cycle labels under the axis. DrawCurve subtracts the same
  // amounts, and the curves fit the axes only while both agree.
  const int16_t bottom = static_cast<int16_t>(h - plot_margin - 10);
  SelectObject(dc, GetStockObject(stock_black_pen));
  MoveTo(dc, plot_left, plot_top);
  LineTo(dc, plot_left, bottom);
  LineTo(dc, right, bottom);
  TextOut(dc, 2, plot_top, Number(y_high_));
  TextOut(dc, 2, static_cast<int16_t>(bottom - font_cell_height), Number(y_low_));
  TextOut(dc, plot_left, static_cast<int16_t>(bottom + 4), Number(x_low_));
  const std::string last = Number(x_high_);
  // Moves the last cycle's label left by its own width, so that it ends at the right edge of the
  // axis.
  TextOut(dc, static_cast<int16_t>(right - font_cell_width * static_cast<int>(last.size())),
          static_cast<int16_t>(bottom + 4), last);
  const gdi_handle blue = CreatePen(pen_solid, 1, RGB(0, 0, 255));
  // B goes first, so A's red line stays visible where the curves coincide.
  DrawCurve(dc, b_, blue);
  DrawCurve(dc, a_, hPen1);
  SetTextColor(dc, RGB(255, 0, 0));
  TextOut(dc, plot_left, 4, "A: " + a_.Name);
  SetTextColor(dc, RGB(0, 0, 255));
  TextOut(dc, static_cast<int16_t>(plot_left + w / 2 - 30), 4, "B: " + b_.Name);
  SetTextColor(dc, RGB(0, 0, 0));
  // The blue pen must not be selected in the dc when it is deleted, and the shared hPen1 should
  // not be left selected either.
  SelectObject(dc, GetStockObject(stock_black_pen));
  DeleteObject(blue);
}

// Maps cycles linearly across the width and values down from the top, as pixel rows grow
// downwards: y_high_ lands on plot_top. With w = 100, cycle 5 of 0 to 10 lands at 60 + 50 = 110.
void ComparePlotWindow::DrawCurve(dc_handle dc, const plot_curve& c, gdi_handle pen) const {
  const double w = ClientWidth() - plot_margin - plot_left;
  const double h = ClientHeight() - plot_margin - 10 - plot_top;
  SelectObject(dc, pen);
  bool drawing = false;
  for (std::size_t i = 0; i < c.Values.size(); ++i) {
    const double y = c.Values[i];
    if (!std::isfinite(y)) {
      // Breaks the line, so the next finite point starts a new piece instead of being joined
      // across the gap.
      drawing = false;
      continue;
    }
    const auto px = static_cast<int16_t>(std::lround(
        plot_left + w * (static_cast<double>(c.Cycles[i]) - x_low_) / (x_high_ - x_low_)));
    const auto py =
        static_cast<int16_t>(std::lround(plot_top + h * (y_high_ - y) / (y_high_ - y_low_)));
    if (drawing) {
      LineTo(dc, px, py);
    } else {
      MoveTo(dc, px, py);
      // Draws a one-pixel dot, so a point with no finite neighbour still shows. LineTo moves the
      // current position, hence the second MoveTo back to the point.
      LineTo(dc, static_cast<int16_t>(px + 1), py);
      MoveTo(dc, px, py);
    }
    drawing = true;
  }
}

void CompareAfterCycle() {
  // Only the windows following a run are drawn again; each finds its sides when seen. Without
  // one, a cycle lists no windows (and allocates nothing for it).
  if (open_compare_windows.Empty()) return;
  for (TWindow* w : DrawingWindows()) {
    auto* c = open_compare_windows.WithHandle(w->HWindow);
    // The handle lookup gives null for drawing windows of other kinds, which are passed over.
    if (c != nullptr && c->Follows()) c->Refresh();
  }
}

namespace {

// Registers the hook during static initialisation, so no other code has to call it; the comma
// expression only gives the constant a value to hold.
const bool listening = (ListenToRuns({.Refreshed = &CompareAfterCycle}), true);

}  // namespace

}  // namespace vorn
