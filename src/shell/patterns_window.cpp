// The Patterns window, the Winner map and the U-matrix, their refresh every "Every:" cycles, and
// the presentation of one pattern between cycles.
#include "shell/patterns_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/designations.h"
#include "batch/pattern_labels.h"
#include "model/model.h"
#include "model/readings.h"
#include "shell/boxes.h"
#include "shell/cells.h"
#include "shell/drawing_objects.h"
#include "shell/experiment_interface.h"
#include "shell/link_maps.h"
#include "shell/map_planes.h"
#include "shell/mouse.h"
#include "shell/run_listeners.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"

namespace vorn {

// Each list calls its kind's Publish whenever its newest window changes. MeasuresWanted also reads
// the lists, to tell whether a view is open.
open_windows<PatternsWindow> open_patterns_windows{&PatternsWindow::Publish};
open_windows<WinnerMapWindow> open_winner_maps{&WinnerMapWindow::Publish};
open_windows<UMatrixWindow> open_u_matrices{&UMatrixWindow::Publish};

namespace {

constexpr int32_t default_every = 100;
// The U-matrix window is as wide as the set window and this much more, for the scale.
constexpr int16_t scale_room = 26;
// The scale's values are cleared this many characters wide before they are drawn anew.
constexpr int scale_text_chars = 16;

// One state serves all the views: the Patterns windows show the same Every, and a change made in
// one of them holds for the rest.
struct map_view_state {
  // Zero or less stops the refresh during a run; MapViewsRunEnds still measures the network the
  // run ends with.
  int32_t Every = default_every;
  int32_t Since = 0;      // cycles of the run going on (or the last run) counted so far
  winners_table Winners;  // of the last refresh, for the winner maps' repaints and renames
};
map_view_state views;

// A presentation in progress: the network before it, and as it left it.
struct presentation {
  // Before and After mean something only while this is true; EndPresentation clears it and leaves
  // the two states where they are.
  bool Active = false;
  network_state Before;
  network_state After;
};
presentation presented;

// Looked up anew at each call from the main window's experiment; null when there is no application
// or main window, or when the experiment declares no patterns.
const patterns_declaration* Declaration() {
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return nullptr;
  return ExperimentOf(*app->MainWindow()).Patterns;
}

// Goes through the application's windows and picks those of kind W by their run-time type, leaving
// out the ones not yet made.
template <class W, class F>
void EachOpen(F each) {
  TApplication* app = TApplication::Current();
  if (app == nullptr) return;
  for (TWindow* window : app->Windows()) {
    if (auto* kind = dynamic_cast<W*>(window); kind != nullptr && kind->IsMade()) each(*kind);
  }
}

// The map's errors as the latest measuring left them, read through the readings "QE" and "TE".
float qe_reading = 0.0f;
// The address of each reading is its identity: AddMapReadings registers it and MeasuresWanted asks
// about the same one.
float te_reading = 0.0f;

// Whether anything shows or reads the map's measures: a view open, or a reading bound.
bool MeasuresWanted() {
  // Measuring the map is skipped when this is false, so a run with no view open and neither
  // reading bound does not pay for it.
  return !open_patterns_windows.Empty() || !open_winner_maps.Empty() || !open_u_matrices.Empty() ||
         ReadingAsked(&qe_reading) || ReadingAsked(&te_reading);
}

// Four decimals: a quantization of 0.5 named "QE" gives "QE: 0.5000".
std::string ErrorText(const char* name, double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%s: %.4f", name, value);
  return text;
}

// The numbering must match the order of a unit's features in network_state, because
// EndPresentation compares and restores Features[k][f] through it.
float* FeatureOf(unit* u, std::size_t f) {
  switch (f) {
    case 0: return &u->Output;
    case 1: return &u->Netinput;
    case 2: return &u->Free1;
    case 3: return &u->Free2;
    default: return &u->Free3;
  }
}

// Bits are compared, not values: a NaN equals the same NaN here, and 0.0 differs from -0.0. With
// == a feature left as NaN by a presentation would never be put back.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A window laid out like a set window of s, owned by the application's main window.
template <class W, class... Args>
W* MakeMapWindow(set* s, int16_t extra_width, Args&&... args) {
  // The main window is the owner, not the Patterns window whose button was pressed, so the map
  // does not depend on that window staying open.
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return nullptr;
  auto window = std::make_unique<W>(app->MainWindow(), std::forward<Args>(args)...);
  window->Attr.Style =
      style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
  // The sum is taken in 32 bits and only then clamped, so a wide set with the scale's room added
  // cannot wrap to a negative width.
  window->Attr.W = Clamp16(int32_t{GridWindowWidth(s)} + extra_width);
  window->Attr.H = GridWindowHeight(s);
  return app->MakeWindow(std::move(window));
}

}  // namespace

// Patterns window.

PatternsWindow* OpenPatternsWindow(TWindow* owner) {
  const patterns_declaration* d = Declaration();
  TApplication* app = TApplication::Current();
  // Without a pattern table there is nothing to list, and the caller gets null instead of an empty
  // window.
  if (d == nullptr || d->Table == nullptr || app == nullptr) return nullptr;
  return app->MakeWindow(std::make_unique<PatternsWindow>(owner, "Patterns", *d));
}

PatternsWindow::PatternsWindow(TWindow* parent, std::string_view title,
                               const patterns_declaration& d)
    : listed_window(parent, title), declaration_(d) {
  Attr.Style = style_popup_window;
  Attr.W = 300;
  Attr.H = 285;
  list_ = MakeChild<TListBox>(id_list, 7, 7, 120, 210, false);
  MakeChild<TStatic>(-1, "Label:", 135, 8, 45, 20);
  label_ = MakeChild<TEdit>(id_label, "", 180, 5, 110, 24, 31);
  MakeChild<TButton>(id_present, "Present", 135, 35, 80, 25, false);
  MakeChild<TButton>(id_winner_map, "Winner map", 135, 65, 100, 25, false);
  MakeChild<TButton>(id_u_matrix, "U-matrix", 135, 95, 70, 25, false);
  u_set_ = MakeChild<TEdit>(id_u_set, "", 210, 96, 80, 24, 31);
  MakeChild<TStatic>(-1, "Every:", 135, 131, 45, 20);
  every_ = MakeChild<TEdit>(id_every, "", 180, 128, 60, 24, 9);
  qe_ = MakeChild<TStatic>(id_qe, "QE:", 135, 160, 150, 20);
  te_ = MakeChild<TStatic>(id_te, "TE:", 135, 185, 150, 20);
  MakeChild<TButton>(id_components, "Components", 7, 225, 90, 25, false);
  MakeChild<TButton>(id_weight_space, "Weight space", 102, 225, 100, 25, false);
  OnControl(id_list, &PatternsWindow::ChoosePattern);
  OnControl(id_label, &PatternsWindow::Rename);
  OnControl(id_present, &PatternsWindow::PresentChosen);
  OnControl(id_winner_map, &PatternsWindow::OpenWinnerMap);
  OnControl(id_u_matrix, &PatternsWindow::OpenUMatrix);
  OnControl(id_every, &PatternsWindow::ChangeEvery);
  OnControl(id_components, &PatternsWindow::OpenComponents);
  OnControl(id_weight_space, &PatternsWindow::OpenWeightSpace);
}

void PatternsWindow::SetupWindow() {
  // The base class comes first: it puts this window in open_patterns_windows, so that
  // MeasuresWanted is true when RefreshMapViews runs below.
  listed_window::SetupWindow();
  const pattern_table t = declaration_.Table();
  // The labels must be taken from the table before ShowPatterns, which lists what PatternLabels
  // holds.
  TakePatternLabels(t);
  ShowPatterns();
  // The map itself is the first proposal for the U-matrix; the user may type another set's name
  // over it.
  u_set_->SetText(NameOf(t.Map));
  ShowEvery(views.Every);
  RefreshMapViews();
}

// Lists the patterns in one of two ways. Up to listed_patterns_most each has its own entry, such
// as "3: cat"; beyond that, patterns with the same label share one entry that tells their number.
// entries_ is filled in step with the list box, so entry i there stands for the patterns in
// entries_[i].
void PatternsWindow::ShowPatterns() {
  // The choice is kept by its position in the list, since clearing the list would lose it.
  const int chosen = list_->GetSelIndex();
  list_->ClearList();
  entries_.clear();
  const auto& labels = PatternLabels();
  if (labels.size() <= listed_patterns_most) {
    for (std::size_t p = 0; p < labels.size(); ++p) {
      list_->AddString(std::to_string(p) + ": " + labels[p]);
      entries_.push_back({static_cast<int16_t>(p)});
    }
  } else {
    // The keys are views into the labels, so the labels must not change while the list is being
    // built.
    std::unordered_map<std::string_view, std::size_t> entry_of;
    for (std::size_t p = 0; p < labels.size(); ++p) {
      // A label met before keeps its first entry number. Labels a, b, a give entry 0 the patterns
      // 0 and 2, and entry 1 the pattern 1.
      const auto [at, added] = entry_of.try_emplace(labels[p], entries_.size());
      if (added) entries_.emplace_back();
      entries_[at->second].push_back(static_cast<int16_t>(p));
    }
    // No entry is empty, for each got a pattern as soon as it was added, so front() is valid; it
    // is the lowest numbered pattern with that label.
    for (const auto& patterns : entries_) {
      list_->AddString(labels[static_cast<std::size_t>(patterns.front())] + " \xC3\x97" +
                       std::to_string(patterns.size()));
    }
  }
  list_->SetSelIndex(chosen);
}

// Null when nothing is chosen. The pointer leads into entries_ and is good only until ShowPatterns
// fills them again.
const std::vector<int16_t>* PatternsWindow::ChosenPatterns() const {
  const int entry = list_->GetSelIndex();
  if (entry < 0 || static_cast<std::size_t>(entry) >= entries_.size()) return nullptr;
  return &entries_[static_cast<std::size_t>(entry)];
}

void PatternsWindow::ShowChosenLabel() {
  // One pattern's label is enough, as patterns that share an entry were grouped by equal labels.
  if (const auto* chosen = ChosenPatterns()) label_->SetText(PatternLabel(chosen->front()));
}

void PatternsWindow::ShowErrors(const map_measures& m) {
  qe_->SetText(ErrorText("QE", m.QE));
  te_->SetText(ErrorText("TE", m.TE));
}

void PatternsWindow::ShowEvery(int32_t every) { every_->SetText(std::to_string(every)); }

void PatternsWindow::ChoosePattern(TMessage& msg) {
  if (msg.NotifyCode() != notify_sel_change && msg.NotifyCode() != notify_dbl_click) return;
  ShowChosenLabel();
}

void PatternsWindow::Rename(TMessage& msg) {
  if (msg.NotifyCode() != notify_edit_change) return;
  const auto* chosen = ChosenPatterns();
  if (chosen == nullptr) return;
  // Copied: listing anew replaces the entries.
  const std::vector<int16_t> patterns = *chosen;
  bool renamed = false;
  // SetPatternLabel stands before the || so that it is called for each pattern of the entry; the
  // other way round, the first success would skip the rest.
  for (int16_t p : patterns) renamed = SetPatternLabel(p, label_->Text()) || renamed;
  // When no label has changed, nothing is listed or laid out again.
  if (!renamed) return;
  EachOpen<PatternsWindow>([](PatternsWindow& w) { w.ShowPatterns(); });
  // A new label changes no winner, so the winners of the last refresh are shown again and the map
  // is not measured.
  EachOpen<WinnerMapWindow>([](WinnerMapWindow& w) { w.Show(views.Winners); });
}

void PatternsWindow::PresentChosen() {
  // An entry that groups several patterns presents the first of them.
  if (const auto* chosen = ChosenPatterns()) PresentPattern(declaration_, chosen->front());
}

void PatternsWindow::OpenWinnerMap() {
  set* map = declaration_.Table().Map;
  if (map == nullptr) {
    ErrorBox(HWindow, "The patterns name no map");
    return;
  }
  MakeMapWindow<WinnerMapWindow>(map, 0, std::string("Winner map ") + NameOf(map), map);
  // The new map window has no winners of its own yet; the refresh measures them and hands them to
  // the open winner maps.
  RefreshMapViews();
}

void PatternsWindow::OpenUMatrix() {
  const std::string name = u_set_->Text();
  set* s = FindSet(name.c_str());
  if (s == nullptr) {
    ErrorBox(HWindow, "There is no set " + name);
    return;
  }
  // The distances need weight vectors over one common input, so a set that draws its links from
  // several sets is refused.
  set* from = SingleSource(s);
  if (from == nullptr) {
    ErrorBox(HWindow, name + " does not take all its links from one set");
    return;
  }
  if (UMatrixWindow* made =
          MakeMapWindow<UMatrixWindow>(s, scale_room, "U-matrix " + name, s, from)) {
    // Measured from the links alone, so the window has its picture without a recall of the
    // patterns.
    made->Show();
  }
}

void PatternsWindow::OpenComponents() {
  if (OpenComponentsWindow(declaration_.Table()) == nullptr)
    ErrorBox(HWindow, "The patterns name no map");
}

void PatternsWindow::OpenWeightSpace() {
  if (OpenWeightSpaceWindow(declaration_.Table()) == nullptr)
    ErrorBox(HWindow, "The patterns name no map");
}

void PatternsWindow::ChangeEvery(TMessage& msg) {
  if (msg.NotifyCode() != notify_edit_change) return;
  char* end = nullptr;
  const std::string text = every_->Text();
  // strtol leaves end at the start when it finds no number, as for an empty field or a lone "-"
  // while the user is typing. Text after a number is ignored: "12x" reads as 12.
  const long every = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return;  // nothing readable yet: the count stays
  // Clamped before the cast so that a long number does not wrap; anything below -1 becomes -1,
  // which stops the refresh during runs as 0 does.
  SetMapViewsEvery(static_cast<int32_t>(std::clamp<long>(every, -1, INT32_MAX)));
  EachOpen<PatternsWindow>([this](PatternsWindow& w) {
    // The window being typed in is left out, so its text is not rewritten under the user's hands.
    if (&w != this) w.ShowEvery(views.Every);
  });
}

// Winner map.

WinnerMapWindow::WinnerMapWindow(TWindow* parent, std::string_view title, set* map)
    : listed_window(parent, title), map_(map) {}

void WinnerMapWindow::Paint(dc_handle paint_dc, paint_struct&) {
  DrawGridBackground(paint_dc, map_, Side());
  // Whole, because the background has just covered the cells and the record in drawn_ no longer
  // tells what is on the screen.
  Draw(paint_dc, true);
}

int16_t WinnerMapWindow::Side() const {
  return map_ != nullptr ? ZoomedSide(map_->SquareSize, zoom_) : 0;
}

void WinnerMapWindow::WMZoom(TMessage& msg) {
  if (!ZoomGridWindow(*this, map_, &zoom_, static_cast<int16_t>(msg.WParam), msg.X(), msg.Y()))
    return;
  // The room for text depends on the side of a cell, so the lines are laid out for the new zoom
  // before they are drawn.
  Lay();
  const dc_handle dc = GetDC(HWindow);
  DrawGridBackground(dc, map_, Side());
  Draw(dc, true);
  ReleaseDC(HWindow, dc);
}

// Takes a copy of the winners and joins the labels for each cell, then lays out the lines. It is
// also the way a renamed label reaches the map, since the labels are joined anew at each call.
void WinnerMapWindow::Show(const winners_table& w) {
  winners_ = w;
  const cell_grid grid = GridOf(map_, Side());
  labels_.assign(static_cast<std::size_t>(grid.Cells), {});
  if (w.Map == map_) {
    // Bounded by both sizes: cells beyond the end of the table keep an empty label.
    for (int q = 0; q < grid.Cells && static_cast<std::size_t>(q) < w.Won.size(); ++q)
      labels_[static_cast<std::size_t>(q)] = JoinedLabels(w.Won[q]);
  }
  Lay();
  if (IsMade()) MarkStale();
}

void WinnerMapWindow::UpdatePicture() {
  // Draws over the picture that is there, without a new background, so only cells whose lines have
  // changed need drawing.
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc, false); });
}

std::vector<std::string> WinnerCellLines(std::size_t wins, std::string_view labels,
                                         cell_text_room room) {
  // A cell that wins nothing stays blank, as does one too small for a single character.
  if (wins == 0 || room.Lines <= 0 || room.Chars <= 0) return {};
  // The count gets one line and the labels what is left: with room for 3 lines, 12 wins give "×12"
  // and at most two lines of labels.
  std::vector<std::string> lines =
      CellTextLines("\xC3\x97" + std::to_string(wins), {room.Chars, 1});
  const std::vector<std::string> rest = CellTextLines(labels, {room.Chars, room.Lines - 1});
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// Works from labels_ and winners_ as Show left them, so a zoom can lay out the text again without
// a new measuring.
void WinnerMapWindow::Lay() {
  const cell_text_room room = TextRoom(Side(), TextScale(Side()));
  cells_.assign(labels_.size(), {});
  for (std::size_t q = 0; q < labels_.size(); ++q) {
    // labels_ has an entry for each cell of the map, but the winners may cover fewer; a cell
    // beyond them counts no wins.
    const std::size_t wins = q < winners_.Won.size() ? winners_.Won[q].size() : 0;
    cells_[q] = WinnerCellLines(wins, labels_[q], room);
  }
}

namespace {

// The hover window of a Winner map cell: the cell, its count, and every label it wins, one a
// line, as wide and tall as they need.
class LabelsHoverWindow : public TWindow {
 public:
  static constexpr int16_t line_height = 15;
  LabelsHoverWindow(TWindow* parent, const std::vector<std::string>& lines)
      : TWindow(parent, "Labels") {
    Attr.Style = style_popup | style_visible | style_border;
    // Wide enough for the screen's font too, whose characters run to about 8 pixels.
    constexpr int char_room = 8;
    // At least 60 wide; a line of 10 characters asks for 10 * 8 + 10 = 90. Three lines make the
    // window 3 * 15 + 10 = 55 high, before the borders are added to both.
    int widest = 60;
    for (const std::string& line : lines)
      widest = std::max(widest, TextLength(line) * char_room + 10);
    Attr.W = Clamp16(widest + 2 * frame_metrics::border);
    Attr.H =
        Clamp16(static_cast<int32_t>(lines.size()) * line_height + 10 + 2 * frame_metrics::border);
    int16_t y = 5;
    for (const std::string& line : lines) {
      MakeChild<TStatic>(-1, line, 5, y, Clamp16(widest - 5), line_height);
      y = static_cast<int16_t>(y + line_height);
    }
  }
  // When the map closes and takes this window along, U_Wind must not go on naming it.
  void WMDestroy(TMessage&) override { HoverClosing(HWindow); }
};

}  // namespace

// Shows the hover for the cell at a client position, or hides it when the position is on no cell.
// A press and each move with the button held both come here.
void WinnerMapWindow::ShowLabelsAt(int16_t x, int16_t y) {
  const cell_grid grid = GridOf(map_, Side());
  const int q = grid.Inside(x, y) ? grid.CellAt(x, y) : -1;
  if (q < 0) {
    HideHover();
    return;
  }
  // The pointer is still on the cell already shown: making the window again at each move would
  // only flicker.
  if (q == u_index && U_Wind != 0) return;
  const std::vector<int16_t> none;
  // A reference, so none is declared in this scope and outlives its use; it stands in for a cell
  // that the winners do not reach.
  const std::vector<int16_t>& won =
      static_cast<std::size_t>(q) < winners_.Won.size() ? winners_.Won[q] : none;
  std::vector<std::string> lines{std::string(NameOf(map_)) + " " + std::to_string(q) +
                                 ": \xC3\x97" + std::to_string(won.size())};
  for (int16_t p : won) lines.emplace_back(PatternLabel(p));
  auto window = std::make_unique<LabelsHoverWindow>(this, lines);
  // The window's size is settled by its constructor, so the position can be chosen before it is
  // made, on whichever side has room.
  const screen_point at = HoverPosition(*this, x, y, Side(), window->Attr.H, window->Attr.W);
  window->Attr.X = at.X;
  window->Attr.Y = at.Y;
  TApplication* app = GetApplication();
  TWindow* made = app != nullptr ? app->MakeWindow(std::move(window)) : nullptr;
  // If the window could not be made, the hover already open and its u_index stay as they were.
  if (made == nullptr) return;
  ReplaceHover(made->HWindow);
  u_index = static_cast<int16_t>(q);
}

void WinnerMapWindow::WMLButtonDown(TMessage& msg) { ShowLabelsAt(msg.X(), msg.Y()); }

// The labels show only while the button is held.
void WinnerMapWindow::WMLButtonUp(TMessage&) { HideHover(); }

void WinnerMapWindow::WMMouseMove(TMessage& msg) {
  if ((msg.WParam & key_left_button) != 0) {
    ShowLabelsAt(msg.X(), msg.Y());
  } else if (U_Wind != 0 && u_index >= 0) {
    // The button is no longer down although a hover is open, as when it was released outside this
    // window and WMLButtonUp never came.
    HideHover();
  }
}

void WinnerMapWindow::WMMouseMoveNC(TMessage& msg) {
  if (msg.X() != 0) HideHover();
}

const std::vector<std::string>& WinnerMapWindow::CellText(int q) const {
  // Static, because a reference to it is returned for a cell out of range.
  static const std::vector<std::string> none;
  return q >= 0 && static_cast<std::size_t>(q) < cells_.size() ? cells_[q] : none;
}

void WinnerMapWindow::Draw(dc_handle dc, bool whole) {
  const cell_grid grid = GridOf(map_, Side());
  // Drawing a cell anew gives what it shows already when its lines are the same: those skipped.
  const bool known = !whole && grid == drawn_grid_;
  // Entries left from another grid do no harm: known is false then, and each is overwritten as its
  // cell is drawn.
  drawn_.resize(static_cast<std::size_t>(grid.Cells));
  for (int q = 0; q < grid.Cells; ++q) {
    const std::vector<std::string>& lines = CellText(q);
    std::vector<std::string>& drawn = drawn_[static_cast<std::size_t>(q)];
    if (known && drawn == lines) continue;
    DrawCellText(dc, grid, q, lines, TextScale(grid.Side));
    drawn = lines;
  }
  drawn_grid_ = grid;
}

// U-matrix.

uint8_t UMatrixGrey(const u_matrix& u, double value) {
  // Written as a negation so that a NaN bound ends here too. Equal bounds would otherwise divide
  // by zero; a map without differences is all white.
  if (!(u.Max > u.Min)) return 255;
  // Large distances are dark: with Min 1 and Max 3, a value of 1.5 has the share 0.25 and gives
  // grey 191.
  const double share = std::clamp((value - u.Min) / (u.Max - u.Min), 0.0, 1.0);
  return static_cast<uint8_t>(std::lround(255.0 * (1.0 - share)));
}

UMatrixWindow::UMatrixWindow(TWindow* parent, std::string_view title, set* map, set* from)
    : listed_window(parent, title), map_(map), from_(from) {}

void UMatrixWindow::Paint(dc_handle paint_dc, paint_struct&) {
  DrawGridBackground(paint_dc, map_, Side());
  Draw(paint_dc, true);
}

int16_t UMatrixWindow::Side() const {
  return map_ != nullptr ? ZoomedSide(map_->SquareSize, zoom_) : 0;
}

void UMatrixWindow::WMZoom(TMessage& msg) {
  // The scale's room is passed along, as it was added to the width when the window was made.
  if (!ZoomGridWindow(*this, map_, &zoom_, static_cast<int16_t>(msg.WParam), msg.X(), msg.Y(),
                      scale_room))
    return;
  const dc_handle dc = GetDC(HWindow);
  DrawGridBackground(dc, map_, Side());
  Draw(dc, true);
  ReleaseDC(HWindow, dc);
}

// Measures the set's own links; RefreshMapViews calls the other Show when it already has the
// matrix for this pair of sets.
void UMatrixWindow::Show() { Show(UMatrix(map_, from_)); }

void UMatrixWindow::Show(const u_matrix& measured) {
  u_ = measured;
  if (IsMade()) MarkStale();
}

void UMatrixWindow::UpdatePicture() {
  DrawNow(HWindow, [this](dc_handle dc) { Draw(dc, false); });
}

void UMatrixWindow::Draw(dc_handle dc, bool whole) {
  const cell_grid grid = GridOf(map_, Side());
  // With no cells there is no picture and no scale, and drawn_grid_ keeps its last value.
  if (grid.Cells == 0) return;
  // Drawing a cell anew gives what it shows already when its grey is the same, and the scale's
  // bar never changes: those are skipped once drawn in this grid.
  const bool known = !whole && grid == drawn_grid_;
  // One past the greys 0 to 255, so that drawn_ can tell a cell without a value from a white one.
  constexpr int16_t light_grey = 256;  // a cell without a value: hBrush1
  // New entries start at -1, which is neither a grey nor light_grey, so a cell without a record is
  // drawn.
  drawn_.resize(static_cast<std::size_t>(grid.Cells), -1);
  // One brush for each grey level drawn, made on first use and deleted at the end.
  std::array<gdi_handle, 256> greys{};
  auto grey = [&greys](uint8_t level) {
    // A handle of 0 marks a level not used yet, and is also what the clean-up loop below skips.
    if (greys[level] == 0) greys[level] = CreateSolidBrush(RGB(level, level, level));
    return greys[level];
  };
  SelectObject(dc, GetStockObject(stock_black_pen));
  for (int q = 0; q < grid.Cells; ++q) {
    const bool valued = static_cast<std::size_t>(q) < u_.Values.size();
    const int16_t level = valued ? UMatrixGrey(u_, u_.Values[q]) : light_grey;
    int16_t& drawn = drawn_[static_cast<std::size_t>(q)];
    if (known && drawn == level) continue;
    drawn = level;
    SelectObject(dc, valued ? grey(static_cast<uint8_t>(level)) : hBrush1);
    const int h = grid.Left(q), v = grid.Top(q);
    Rectangle(dc, Clamp16(h), Clamp16(v), Clamp16(h + grid.Side), Clamp16(v + grid.Side));
  }
  // The scale: a bar from black at the top (the largest value) to white at the bottom.
  const int left = 5 + grid.Columns * (grid.Side - 1) + grid.Shift + 7, right = left + 10;
  // One pixel of border is shared between neighbouring rows: 4 rows of side 21 make 4 * 20 + 1 =
  // 81 pixels, from 5 to 86.
  const int top = 5, bottom = 5 + grid.Rows * (grid.Side - 1) + 1;
  if (!known) {
    SelectObject(dc, hBrush1);
    Rectangle(dc, Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom));
    SelectObject(dc, GetStockObject(stock_null_pen));
    // The rows inside the bar's frame: from 5 to 86 there are 79, y 6 to 84, with the shares 0 to
    // 1.
    const int inside = bottom - top - 2;
    for (int y = top + 1; y < bottom - 1; ++y) {
      // A single row would give 0 divided by 0, so it is simply white.
      const double share = inside > 1 ? static_cast<double>(y - top - 1) / (inside - 1) : 1.0;
      SelectObject(dc, grey(static_cast<uint8_t>(std::lround(255.0 * share))));
      // With the null pen a rectangle comes out one pixel smaller at the right and bottom, so y +
      // 2 fills just row y and right leaves the frame standing.
      Rectangle(dc, Clamp16(left + 1), Clamp16(y), Clamp16(right), Clamp16(y + 2));
    }
  }
  drawn_grid_ = grid;
  // Another brush is selected before the greys are deleted, for GDI does not delete an object
  // still selected into a device context.
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_black_pen));
  for (gdi_handle brush : greys) {
    if (brush != 0) DeleteObject(brush);
  }
  // The values' texts draw only their strokes: the old ones are cleared first.
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, Clamp16(right + 1), Clamp16(top),
            Clamp16(right + 4 + scale_text_chars * font_cell_width), Clamp16(bottom + 2));
  SelectObject(dc, GetStockObject(stock_black_pen));
  char text[32];
  SetTextColor(dc, RGB(0, 0, 0));
  std::snprintf(text, sizeof text, "%.2f", u_.Max);
  TextOut(dc, Clamp16(right + 3), Clamp16(top), text);
  // The smallest value is left out when the bar is too short for two texts, which would overlap.
  if (bottom - font_cell_height > top + font_cell_height) {
    std::snprintf(text, sizeof text, "%.2f", u_.Min);
    TextOut(dc, Clamp16(right + 3), Clamp16(bottom - font_cell_height), text);
  }
}

// Refresh.

void ShowPatternLabels() {
  // Both steps are needed: the list shows the labels, and the "Label:" field holds a copy of the
  // chosen one.
  EachOpen<PatternsWindow>([](PatternsWindow& w) {
    w.ShowPatterns();
    w.ShowChosenLabel();
  });
  EachOpen<WinnerMapWindow>([](WinnerMapWindow& w) { w.Show(views.Winners); });
}

// Brings the views up to the network as it is now. One measuring serves them all: the readings,
// the errors in the Patterns windows, the winner maps and the matching U-matrices. It may be
// called between cycles as well as during a run.
void RefreshMapViews() {
  // Stands before the early return, so the map planes are updated even when nobody wants the
  // measures.
  UpdateMapPlanes();
  const patterns_declaration* d = Declaration();
  if (d == nullptr || d->Table == nullptr || d->Recall == nullptr || !MeasuresWanted()) return;
  const map_measures m = MeasureMap(*d);
  qe_reading = static_cast<float>(m.QE);
  te_reading = static_cast<float>(m.TE);
  // Kept after the measuring, so that a renamed label can be shown on the winner maps without
  // another one.
  views.Winners = m.Winners;
  EachOpen<PatternsWindow>([&m](PatternsWindow& w) { w.ShowErrors(m); });
  EachOpen<WinnerMapWindow>([&m](WinnerMapWindow& w) { w.Show(m.Winners); });
  // The U-matrix of the map from the patterns' input was measured with the rest.
  const pattern_table t = d->Table();
  EachOpen<UMatrixWindow>([&m, &t](UMatrixWindow& w) {
    // Only the matrix from the patterns' input to their map can be reused, and only if it was
    // measured; a window on another pair of sets measures its own.
    if (w.Map() == t.Map && w.From() == t.Input && !m.U.Values.empty()) {
      w.Show(m.U);
    } else {
      w.Show();
    }
  });
}

void UpdatePatternWindows() {
  ++views.Since;
  // With Every at 100 the views refresh at cycles 100, 200 and so on. The test for a positive
  // Every comes first, since the remainder by 0 is undefined.
  if (views.Every > 0 && views.Since % views.Every == 0 && MeasuresWanted()) RefreshMapViews();
}

// Counting from 0 makes the refreshes fall at the same cycles in each run, whatever the length of
// the run before.
void MapViewsRunStarts() { views.Since = 0; }

void AddMapReadings() {
  // Both readings refresh through the same function, which measures the two together.
  AddReading("QE", &qe_reading, &RefreshMapViews);
  AddReading("TE", &te_reading, &RefreshMapViews);
}

void MapViewsRunEnds() {
  // The last cycle's network, unless that cycle was measured already.
  const bool measured = views.Every > 0 && views.Since % views.Every == 0;
  // A run of 250 cycles with Every at 100 was last measured at 200 and is measured again here; one
  // of 300 is not. A run without a cycle changes nothing.
  if (views.Since > 0 && !measured && MeasuresWanted()) RefreshMapViews();
}

namespace {
// The initialization of this constant registers the two listeners at program start; the comma
// gives it the value true.
const bool listening =
    (ListenToRuns({.RunStarts = &MapViewsRunStarts, .RunEnds = &MapViewsRunEnds}), true);
}  // namespace

int32_t MapViewsEvery() { return views.Every; }
// Since is not touched, so a new interval counts from the start of the run: changing 100 to 30 at
// cycle 50 brings the next refresh at 60.
void SetMapViewsEvery(int32_t every) { views.Every = every; }

// Presentation.

bool PresentPattern(const patterns_declaration& d, int16_t p) {
  // When patterns are presented one after another, the state before the first is carried along, so
  // that EndPresentation goes back to the network as it was before them all.
  network_state before = presented.Active ? std::move(presented.Before) : SaveNetworkState();
  if (!Present(d, p)) {
    // Before was moved out above; it is given back so that the earlier presentation can still be
    // ended.
    if (presented.Active) presented.Before = std::move(before);
    return false;
  }
  presented.Before = std::move(before);
  // Saved once the pattern has run through, as the mark by which EndPresentation tells the
  // presentation's values from later changes.
  presented.After = SaveNetworkState();
  presented.Active = true;
  UpdateUnitWindow2();
  UpdateSetWindows();
  UpdateLinkWindows();
  RefreshMapViews();
  return true;
}

// Takes back what the presentation did to the units' features and the random generator. Does
// nothing when none is active, so it may be called at any time.
void EndPresentation() {
  if (!presented.Active) return;
  presented.Active = false;
  const network_state& before = presented.Before;
  const network_state& after = presented.After;
  // Units may have been added or removed between the two states; only positions found in both are
  // compared.
  const std::size_t units = std::min(before.Units.size(), after.Units.size());
  for (std::size_t k = 0; k < units; ++k) {
    unit* u = after.Units[k];
    // The same position must hold the same unit in both states, otherwise the saved features
    // belong to another one.
    if (u == nullptr || before.Units[k] != u) continue;
    for (std::size_t f = 0; f < 5; ++f) {
      float* feature = FeatureOf(u, f);
      // Only what still holds the presentation's value goes back: a change made since stays.
      if (SameBits(*feature, after.Features[k][f])) *feature = before.Features[k][f];
    }
  }
  // The generator goes back only if it stands where the presentation left it; after a new seed or
  // further draws it is left alone.
  if (RandomState() == after.Generator) srand(before.Generator);
}

void ResetPatternWindows() {
  // A fresh state also forgets the winners and sets Every back to 100.
  views = map_view_state{};
  qe_reading = 0.0f;
  te_reading = 0.0f;
  // Dropped without being ended: the units keep the features they have now.
  presented = presentation{};
  // Clearing a list also publishes null, so the globals for each kind no longer name a window or
  // its controls.
  open_patterns_windows.Clear();
  open_winner_maps.Clear();
  open_u_matrices.Clear();
}

}  // namespace vorn
