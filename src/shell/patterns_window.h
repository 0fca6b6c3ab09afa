#pragma once
// The views of a self-organising map through the experiment's declared patterns
// (model/patterns.h): the Patterns window, which lists the patterns and their labels, renames
// them, presents one, opens the map views and shows the map's two errors; the Winner map, which
// shows in each cell of the map the labels of the patterns it wins; and the U-matrix, which
// shades each cell of a set by the mean distance of its weight vector to its neighbours'. The
// views are measured when they open and again every "Every:" cycles during a run; measuring
// leaves the network as it found it. None of them exists for an experiment that declares no
// patterns. The Winner map and the U-matrix are drawing windows (pictures.h): listed under
// "Window:", with Ctrl+C, Ctrl+S, pictures and movies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/map_measures.h"
#include "platform/platform.h"
#include "shell/cells.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class PatternsWindow;
class WinnerMapWindow;
class UMatrixWindow;

extern open_windows<PatternsWindow> open_patterns_windows;
extern open_windows<WinnerMapWindow> open_winner_maps;
extern open_windows<UMatrixWindow> open_u_matrices;

// Opens a Patterns window owned by owner; null when the application's experiment declares no
// patterns (or there is no application).
PatternsWindow* OpenPatternsWindow(TWindow* owner);

class PatternsWindow : public listed_window<PatternsWindow, open_patterns_windows> {
 public:
  enum : int16_t {
    id_list = 130,          // the patterns, "number: label"; of many, the labels, "label ×count"
    id_label = 131,         // "Label:" field: typing renames the chosen pattern
    id_present = 132,       // "Present"
    id_winner_map = 133,    // "Winner map"
    id_u_matrix = 134,      // "U-matrix"
    id_u_set = 135,         // the set whose U-matrix opens; the map at first
    id_every = 136,         // "Every:" field: cycles between refreshes during a run
    id_qe = 137,            // "QE: 0.1234"
    id_te = 138,            // "TE: 0.0714"
    id_components = 139,    // "Components"
    id_weight_space = 140,  // "Weight space"
  };

  PatternsWindow(TWindow* parent, std::string_view title, const patterns_declaration& d);

  void SetupWindow() override;
  static void Publish(PatternsWindow*) {}

  void ChoosePattern(TMessage& msg);
  void Rename(TMessage& msg);
  void PresentChosen();
  void OpenWinnerMap();
  void OpenUMatrix();
  void OpenComponents();
  void OpenWeightSpace();
  void ChangeEvery(TMessage& msg);

  // Lists the patterns anew, keeping the choice: each as "number: label", or past
  // listed_patterns_most patterns each distinct label once as "label ×count", in the order of
  // its first pattern. Choosing a label presents its first pattern, and typing a label renames
  // every pattern of the chosen one.
  static constexpr std::size_t listed_patterns_most = 1000;
  void ShowPatterns();
  // Shows the chosen pattern's label in the "Label:" field.
  void ShowChosenLabel();
  void ShowErrors(const map_measures& m);
  void ShowEvery(int32_t every);

 private:
  // The patterns of the chosen entry, or null when none is chosen.
  const std::vector<int16_t>* ChosenPatterns() const;

  const patterns_declaration& declaration_;
  TListBox* list_;
  TEdit* label_;
  // The patterns of each entry of the list, in order: one each, or those of its label.
  std::vector<std::vector<int16_t>> entries_;
  TEdit* u_set_;
  TEdit* every_;
  TStatic* qe_;
  TStatic* te_;
};

// What a cell of the Winner map shows: the count of the patterns it wins ("×3"), then their
// labels cut to the lines left (CellTextLines); nothing for a cell that wins none.
std::vector<std::string> WinnerCellLines(std::size_t wins, std::string_view labels,
                                         cell_text_room room);

// In each cell of the map the count and the labels of the patterns it wins, cut to fit its cell
// (WinnerCellLines); holding the left button over a cell shows every label it wins, whole, in the
// hover window (mouse.h), gone when the button is let go or the pointer leaves the cells. Both
// map views zoom as set windows do (Ctrl with the wheel, Ctrl + and Ctrl -): the cells grow or
// shrink by whole pixels (ZoomedSide) and the picture is drawn anew, the Winner map's text in the
// large font where the cells are large enough (TextScale); at the set's own SquareSize it is the
// picture the window opened with.
class WinnerMapWindow : public listed_window<WinnerMapWindow, open_winner_maps> {
 public:
  WinnerMapWindow(TWindow* parent, std::string_view title, set* map);
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void WMZoom(TMessage& msg) override;
  void WMLButtonDown(TMessage& msg) override;
  void WMLButtonUp(TMessage& msg) override;
  void WMMouseMove(TMessage& msg) override;
  void WMMouseMoveNC(TMessage& msg) override;
  static void Publish(WinnerMapWindow*) {}

  set* Map() const { return map_; }
  // The side of the cells as drawn: the map's SquareSize, zoomed.
  int16_t Side() const;
  // Takes the winners of the latest measuring; the cells are drawn when the picture is next
  // seen (MarkStale), only those whose lines changed.
  void Show(const winners_table& w);
  // The winners shown: those of the latest measuring.
  const winners_table& Winners() const { return winners_; }
  // The lines cell q shows.
  const std::vector<std::string>& CellText(int q) const;
  void UpdatePicture() override;

 private:
  // Cuts each cell's labels to the room of cells of the side drawn.
  void Lay();
  // Shows the labels of the cell under (x, y) in the hover window, or hides it off the cells.
  void ShowLabelsAt(int16_t x, int16_t y);
  // Draws every cell, or (with a memory of what was drawn in this grid) only the cells whose
  // lines differ from it; the pixels are the same either way.
  void Draw(dc_handle dc, bool whole);
  set* map_;
  int zoom_ = 0;                                 // zoom level, 0 at the map's SquareSize
  winners_table winners_;                        // as Show took them
  std::vector<std::string> labels_;              // each cell's labels, joined
  std::vector<std::vector<std::string>> cells_;  // labels_ cut to fit
  std::vector<std::vector<std::string>> drawn_;  // what each cell showed when last drawn
  cell_grid drawn_grid_;                         // the grid drawn_ belongs to
  drawing_window_entry drawing_{*this};
};

// Each cell of a set grey by its U-matrix value: white at the smallest, black at the largest;
// the scale bar beside the grid runs from black (top, the largest) to white, with both values.
class UMatrixWindow : public listed_window<UMatrixWindow, open_u_matrices> {
 public:
  UMatrixWindow(TWindow* parent, std::string_view title, set* map, set* from);
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void WMZoom(TMessage& msg) override;
  static void Publish(UMatrixWindow*) {}

  set* Map() const { return map_; }
  // The side of the cells as drawn: the set's SquareSize, zoomed.
  int16_t Side() const;
  set* From() const { return from_; }
  // Measures the set anew, or takes the U-matrix measured already for Map from From; the cells
  // and the scale are drawn when the picture is next seen (MarkStale), only the cells whose grey
  // changed.
  void Show();
  void Show(const u_matrix& measured);
  const u_matrix& Shown() const { return u_; }
  void UpdatePicture() override;

 private:
  // Draws every cell and the scale, or (with a memory of what was drawn in this grid) only the
  // cells whose grey differs from it and the scale's values; the pixels are the same either way.
  void Draw(dc_handle dc, bool whole);
  set* map_;
  set* from_;
  int zoom_ = 0;  // zoom level, 0 at the set's SquareSize
  u_matrix u_;
  std::vector<int16_t> drawn_;  // each cell's grey when last drawn; 256 for the light grey
  cell_grid drawn_grid_;        // the grid drawn_ belongs to
  drawing_window_entry drawing_{*this};
};

// The grey level of a U-matrix value: 255 at Min, 0 at Max, rounded; 255 when Max <= Min.
uint8_t UMatrixGrey(const u_matrix& u, double value);

// Every Patterns window lists the labels anew (its "Label:" field too) and every Winner map draws
// with them, after the labels changed from outside the windows (a state loaded, "Start over").
void ShowPatternLabels();
// Every map view measured and drawn anew (the Components and Weight space windows marked stale),
// and the errors shown in every Patterns window. Called whenever the network shown changes
// outside a run (a state loaded or started over, a timeline move, an undo, a presentation, a
// change made in a window), so that the views always show the network of the cycle shown.
void RefreshMapViews();
// Called after each cycle's Run: counts it, and refreshes the views at every "Every:"-th cycle
// counted from the run's start (MapViewsRunStarts). MapViewsRunEnds refreshes them for the
// run's last cycle unless that one was measured. Nothing is measured when no view is open.
void UpdatePatternWindows();
void MapViewsRunStarts();
void MapViewsRunEnds();
// The map's errors as readings (model/readings.h), "QE" and "TE": the values of the latest
// measuring. Once bound (a plot, a file, "Pause when") they are measured as the views are, every
// "Every:" cycles of a run and whenever the network shown changes, with or without a view open.
// Added at start-up for an experiment that declares patterns.
void AddMapReadings();
// The cycles between refreshes during a run ("Every:"); 0 or less: no refresh during a run.
int32_t MapViewsEvery();
void SetMapViewsEvery(int32_t every);

// Presents pattern p for a look: its outputs stay in the network, and the set windows, link maps
// and unit hovers show them, until the next cycle, which starts from the network as it was before
// (every feature the presentation changed and nothing else changed since is put back). No cycle
// is counted and nothing learns. False when p is no pattern of d.
bool PresentPattern(const patterns_declaration& d, int16_t p);
// Before a cycle: ends a presentation, putting back what it changed.
void EndPresentation();

// Start values, for tests.
void ResetPatternWindows();

}  // namespace vorn
