#pragma once
// The Sets window, which lists every set and opens set windows, and the set windows, one per set,
// that draw each unit's Output as a red or blue square in a grid of cells (cells.h).

#include <cstdint>
#include <string_view>

#include "model/limits.h"
#include "model/records.h"
#include "platform/platform.h"
#include "shell/cells.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class SetsWindow;
class SetWindow;

// Slot i: the handle of the open window of the set in SetArray slot i; 0 when it has none.
// Always equal to that set's SetHD.
extern window_handle SetWinds[max_sets];
// The list of the newest open Sets window, or null when none is open.
extern TListBox* SetsListBox;
extern open_windows<SetsWindow> open_sets_windows;
extern open_windows<SetWindow> open_set_windows;  // every open set window; the newest is SetWind

// Lists the sets registered when it opened, then "All"; a double click opens the set windows.
class SetsWindow : public listed_window<SetsWindow, open_sets_windows> {
 public:
  enum : int16_t { id_list = 114 };

  // list_height is h of the list box; the window is h + 30 high.
  SetsWindow(TWindow* parent, std::string_view title, int16_t list_height = 50);

  TListBox* List() const { return list_; }

  // A double click on an entry opens its set's window, or every set's window for "All".
  void OpenSetWindow(TMessage& msg);

  void SetupWindow() override;
  static void Publish(SetsWindow* newest);

 private:
  TListBox* list_;      // owned by this window
  int16_t listed_ = 0;  // sets listed when the window opened; entry listed_ is "All"
};

// One set drawn as a matrix of cells. The set is found through SetWinds by the window's handle.
class SetWindow : public listed_window<SetWindow, open_set_windows> {
 public:
  SetWindow(TWindow* parent, std::string_view title);

  // The background and every cell.
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void WMDestroy(TMessage& msg) override;
  // Redraws the cells that changed since the picture was last brought up to date.
  void UpdatePicture() override;
  // Ctrl with the wheel, Ctrl + and Ctrl -: the cells grow or shrink by whole pixels
  // (ZoomedSide), the picture is drawn anew.
  void WMZoom(TMessage& msg) override;
  // The side of the cells as drawn: the set's SquareSize, zoomed.
  int16_t Side() const;

  // The mouse on the cells: the unit hover window, Shift flips, and double clicks that open the
  // Unit control (left) and the Set control (right).
  void WMMouseMove(TMessage& msg) override;
  void WMMouseMoveNC(TMessage& msg) override;
  void WMLButtonDown(TMessage& msg) override;
  void WMRButtonDown(TMessage& msg) override;

  // What each cell showed when last drawn; the refresh skips unchanged cells and changes only
  // the pixels that differ in the others. Whatever draws into the window by other means than
  // ShowUnits with this memory must Forget it.
  cell_memory& Shown() { return shown_; }

 private:
  cell_memory shown_;
  int zoom_ = 0;  // zoom level, 0 at the set's own SquareSize
  drawing_window_entry drawing_{*this};
};

// Opens the window of the set in SetArray slot i, unless it has one; returns the window, or null
// when the set already had one or it could not be made.
SetWindow* OpenSetWindowOf(int i);
// Registers the window just made as the window of set (in SetArray slot i) and draws its first
// picture: the background and every cell.
void OpenASetWindow(int i, set* s, SetWindow* window);

// The set whose window has this handle, or null.
set* DetermineSet(window_handle window);
// 1 when the position of the mouse message lies outside the grid area of s (or s has no cells),
// 0 inside.
int OutsideSetSquare(set* s, TMessage& msg, int16_t side = 0);

// Draws every cell of s into the context: outline, background and value square. memory, when
// given, is the window's record of what its cells show; unchanged cells are skipped.
// side, above 0, is the zoomed side of the window's cells.
void ShowUnits(set* s, dc_handle dc, cell_memory* memory = nullptr, int16_t side = 0);
// Redraws every cell of s in its open window, if it has one.
void ShowUnitsOutputSq(set* s);
// Marks the picture of every open set window stale, to be redrawn when it is next seen (the
// changed cells only); called after each cycle.
void UpdateSetWindows();

// Start values, for tests.
void ResetSetWindows();

}  // namespace vorn
