#pragma once
// The cell grid that set windows and link maps share, and the square that shows a value in a
// cell.
//
// Cell q (row-major) lies in row q / columns and column q mod columns; its left edge is
// 5 + column x (S - 1) and its top edge 5 + row x (S - 1), so neighbouring cells share their
// outline. The grid area is 5 < x < columns x (S - 1) + 5 and 5 < y < rows x (S - 1) + 5.
// A set declared hexagonal (model/map_grid.h) with more than one row has its odd rows shifted
// right by (S - 1) / 2 pixels, half a cell, and its grid area that much wider.
//
// A value is drawn as a square centred in its cell, red for zero and positive values and blue
// for negative ones, shrunk from the cell's interior by an inset that grows as the value falls:
// t = (S - S x m) x 1000 / 2 in double, inset = trunc(floor(t) / 1000), for a magnitude m from 0
// to 1. No square is drawn when the inset reaches S / 2.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "platform/types.h"

namespace vorn {

class TWindow;

// Where a set's cells lie in a window that shows it.
struct cell_grid {
  int16_t Columns = 0;  // columns shown (the set's ScreenMtrx entry 0)
  int16_t Rows = 0;     // rows shown (ScreenMtrx entry 1)
  int16_t Side = 0;     // S: side of a cell in pixels (the set's SquareSize)
  int16_t Cells = 0;    // cells drawn: the set's Length, at most Columns x Rows; 0 when S < 2
  int16_t Shift = 0;    // how far right the odd rows lie: (S - 1) / 2 on a hexagonal grid, else 0

  int Left(int q) const {
    return 5 + (q % Columns) * (Side - 1) + ((q / Columns) % 2 == 1 ? Shift : 0);
  }
  int Top(int q) const { return 5 + (q / Columns) * (Side - 1); }
  // The cell under a client position (x and y taken as unsigned 16-bit values, so negative
  // positions lie far right or below), or -1 outside the grid area or past the last cell.
  // A position on an outline shared by two cells belongs to the cell to its right or below.
  int CellAt(int16_t x, int16_t y) const;
  // Whether the position lies inside the grid area (a cell there may still be missing).
  bool Inside(int16_t x, int16_t y) const;

  friend bool operator==(const cell_grid&, const cell_grid&) = default;
};

// The grid of a set; a null set, a shape without rows or columns, or a side below 2 has no cells
// (the hit test divides by S - 1). Given a side above 0, the cells have that side instead of
// the set's SquareSize (a zoomed window).
cell_grid GridOf(const set* s, int16_t side = 0);

// Zoom: the side of a cell `level` steps from S (level 0). Each step in adds a quarter (at least
// a pixel), each step out takes a fifth (at least a pixel), down to 2 and up to max_zoomed_side.
inline constexpr int16_t max_zoomed_side = 64;
int16_t ZoomedSide(int16_t S, int level);
// Zooms window (a set window or link map of s, at zoom level *level) by steps, keeping the
// surface position (x, y) where it is in the viewport: the content size follows the grid and the
// scroll offset the position. False when the side stays (the level is then held as it was).
// The caller draws the new picture. A window wider than a set window by extra_width (the
// U-matrix's scale) keeps that room beside the grid.
bool ZoomGridWindow(TWindow& window, const set* s, int* level, int steps, int16_t x, int16_t y,
                    int16_t extra_width = 0);

// The pixels a hexagonal grid of cells of side S shifts its odd rows by; 0 for any other set
// and for a set of one row.
int16_t RowShift(const set* s, int16_t side);

// The whole-window size of a set window or link map of this grid: columns x (S - 1) + 38 (and
// the row shift of a hexagonal grid) by rows x (S - 1) + 53, formed in 32 bits and held within
// the 16-bit range.
int16_t GridWindowWidth(const set* s);
int16_t GridWindowHeight(const set* s);

// What a cell shows: nothing, or a square of a colour and an inset.
struct cell_square {
  enum colour_kind : uint8_t { none = 0, red = 1, blue = 2 };
  uint8_t Colour = none;
  int16_t Inset = 0;
  friend bool operator==(cell_square, cell_square) = default;
};

// The square of a unit's Output in a cell of side S: the magnitude is |o| up to 1, computed in
// double from the stored float. NaN shows nothing.
cell_square OutputSquare(float output, int16_t side);
// OutputSquare for one cell side, found by comparisons instead of the double arithmetic. The
// inset never grows as |o| grows (each step of the rule rounds a monotone operation), so for
// each inset k below S / 2 there is a smallest float magnitude whose inset is at most k, and the
// inset of |o| is the number of those thresholds above it. They are worked out from the rule
// itself when the side changes; sides of 34 and more take OutputSquare.
class output_square_table {
 public:
  void Fit(int16_t side) {
    if (side != side_ || !fitted_) Make(side);
  }
  cell_square operator()(float output) const {
    if (!exact_) return OutputSquare(output, side_);
    if (output != output) return {};  // NaN
    const float magnitude = output < 0 ? -output : output;
    int inset = 0;
    for (int k = 0; k < max_thresholds; ++k) inset += magnitude < below_[k] ? 1 : 0;
    if (inset >= side_ / 2) return {};
    return cell_square{output < 0 ? cell_square::blue : cell_square::red,
                       static_cast<int16_t>(inset)};
  }

 private:
  static constexpr int max_thresholds = 16;
  void Make(int16_t side);

  int16_t side_ = 0;
  bool fitted_ = false;
  bool exact_ = false;
  // below_[k]: the smallest magnitude whose inset is at most k; 0 (never above a magnitude) past
  // S / 2 and where even 0 has an inset of at most k.
  float below_[max_thresholds] = {};
};

// The square of a weight against the map's largest positive (largest) and smallest negative
// (smallest) weight: m = S x w / e in double with e the extreme of the weight's sign. Zero shows
// nothing, NaN shows nothing, an infinite weight against an infinite extreme is full.
cell_square WeightSquare(float weight, float largest, float smallest, int16_t side);

// Drawing one cell into a context. DrawCellOutline selects hBrush1 and the black pen and draws
// (h, v, h + S, v + S): a black outline, light grey inside, erasing what the cell showed.
// ClearCellInterior selects hBrush1 and the null pen and draws (h + 1, v + 1, h + S, v + S): the
// interior becomes light grey and the outline stays. DrawCellSquare selects the null pen and
// the square's brush (hBrush3 red, hBrush2 blue) and draws (h + inset + 1, v + inset + 1,
// h + S - inset, v + S - inset); a square of colour none draws nothing.
void DrawCellOutline(dc_handle dc, const cell_grid& grid, int q);
void ClearCellInterior(dc_handle dc, const cell_grid& grid, int q);
void DrawCellSquare(dc_handle dc, const cell_grid& grid, int q, cell_square square);
// Turns a cell that shows before (and its outline) into one that shows after, drawing only the
// pixels that differ: the new square where it covers more or changes colour, light grey where
// the old square was larger. The pixels are those that DrawCellOutline and DrawCellSquare give.
void DrawCellChange(dc_handle dc, const cell_grid& grid, int q, cell_square before,
                    cell_square after);

// The background of a set window or link map: hBrush1 with the context's black pen over
// (0, 0, columns x S + 300, rows x S + 100), formed in 32 bits and held within 16 bits.
void DrawGridBackground(dc_handle dc, const set* s, int16_t side = 0);

// Text in a cell: lines of the drawing font (5 x 7 pixels a character, a line every 8 pixels;
// at scale 2 the large font, 10 x 14 and a line every 16), the block centred in the cell's
// interior with a margin of one pixel, so a cell of side S has room for (S - 3) / (5 x scale)
// characters a line and (S - 3) / (8 x scale) lines (a side of 25: 4 and 2). TextScale is the
// scale cells of a side are written in: 2 from a side of large_text_side on, else 1.
struct cell_text_room {
  int Chars = 0;
  int Lines = 0;
};
inline constexpr int16_t large_text_side = 48;
int TextScale(int16_t side);
cell_text_room TextRoom(int16_t side, int scale = 1);

// Words (separated by spaces) laid into the room's lines, as many to a line as fit with one
// space between them, in order. What does not fit is cut with "…": a word longer than a line
// keeps its first Chars - 1 characters and "…"; when the words need more lines than there are,
// the last line shown ends in "…" (replacing its last character when it is full). Characters
// are counted as the font counts them (UTF-8). No room: no lines.
std::vector<std::string> CellTextLines(std::string_view words, cell_text_room room);

// Draws cell q whole with text: DrawCellOutline, then the lines in black, centred, clipped to the
// cell's interior (h + 1 to h + S - 2), so nothing reaches the outline or a neighbour.
void DrawCellText(dc_handle dc, const cell_grid& grid, int q, const std::vector<std::string>& lines,
                  int scale = 1);

// What each cell of one window showed when last drawn, so that a refresh can skip the cells
// whose square has not changed and change only the pixels that differ in the others. It must
// say exactly what the window shows: forget it whenever anything else draws into the window (a
// repaint, the first picture, a single cell drawn by other means) so that the next refresh
// draws every cell whole. What it remembers belongs to one grid: a set whose shape or cell size
// changes is drawn whole again (Fit).
class cell_memory {
 public:
  // Sized once for a grid; the refresh then allocates nothing.
  void Reset(const cell_grid& grid) {
    shown_.assign(static_cast<std::size_t>(grid.Cells > 0 ? grid.Cells : 0), cell_square{});
    valid_.assign(shown_.size(), false);
    grid_ = grid;
    squares_.Fit(grid.Side);
  }
  // The square of an Output in the grid's cells (the grid of the last Fit or Reset).
  cell_square OutputSquareOf(float output) const { return squares_(output); }
  // Before drawing the cells of grid: forgets everything when it was recorded for another grid
  // (the cells now lie elsewhere), and allocates only then.
  void Fit(const cell_grid& grid) {
    if (!(grid == grid_)) Reset(grid);
  }
  void Forget() { std::fill(valid_.begin(), valid_.end(), false); }
  // What cell q shows, when that is known.
  bool Known(int q, cell_square* shown) const {
    if (q < 0 || static_cast<std::size_t>(q) >= shown_.size()) return false;
    if (!valid_[static_cast<std::size_t>(q)]) return false;
    *shown = shown_[static_cast<std::size_t>(q)];
    return true;
  }
  // True when cell q needs drawing, and records square as what it will show.
  bool Changes(int q, cell_square square) {
    if (q < 0 || static_cast<std::size_t>(q) >= shown_.size()) return true;
    const auto at = static_cast<std::size_t>(q);
    if (valid_[at] && shown_[at] == square) return false;
    shown_[at] = square;
    valid_[at] = true;
    return true;
  }

 private:
  std::vector<cell_square> shown_;
  std::vector<bool> valid_;
  cell_grid grid_;  // the grid the squares were drawn in
  output_square_table squares_;
};

// How a cell whose picture is not known is drawn: whole (DrawCellOutline, then the square), or
// its interior only (ClearCellInterior, then the square), keeping the outline.
enum class unknown_cell { whole, interior };

// Brings cell q to show square: nothing when memory says it shows that already, only the pixels
// that differ when memory knows what it shows, otherwise anew as unknown says; memory then
// records square. Without a memory the cell is drawn anew.
void RefreshCell(dc_handle dc, const cell_grid& grid, int q, cell_square square,
                 cell_memory* memory, unknown_cell unknown);

// RefreshCell for every cell of grid, in order; square_of(q) gives what cell q is to show.
template <class SquareOf>
void RefreshCells(dc_handle dc, const cell_grid& grid, cell_memory* memory, unknown_cell unknown,
                  SquareOf square_of) {
  for (int q = 0; q < grid.Cells; ++q) RefreshCell(dc, grid, q, square_of(q), memory, unknown);
}

}  // namespace vorn
