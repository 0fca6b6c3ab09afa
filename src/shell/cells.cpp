// Cell geometry, hit tests, the drawing of one value square and text in a cell.
#include "shell/cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "model/map_grid.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "shell/drawing_objects.h"

namespace vorn {

namespace {

// The inset for S x m (m from 0 to 1): t = (S - S x m) x 1000 / 2, inset = trunc(floor(t)/1000).
// t lies from 0 to 500 S, so floor(t) is a whole number well within 64 bits and dividing it by
// 1000 in whole numbers gives exactly what trunc of the floating-point quotient gives.
cell_square SquareOf(uint8_t colour, int16_t side, double side_times_magnitude) {
  const double t = (side - side_times_magnitude) * 1000.0 / 2.0;
  if (!(t >= 0.0)) return cell_square{colour, 0};  // not reached: m is at most 1
  const int64_t inset = static_cast<int64_t>(t) / 1000;
  if (!(inset < side / 2)) return {};
  return cell_square{colour, static_cast<int16_t>(inset)};
}

}  // namespace

cell_grid GridOf(const set* s, int16_t side) {
  cell_grid grid;
  if (s == nullptr) return grid;
  grid.Columns = s->ScreenMtrx[0];
  grid.Rows = s->ScreenMtrx[1];
  grid.Side = side > 0 ? side : s->SquareSize;
  if (grid.Columns <= 0 || grid.Rows <= 0 || grid.Side < 2 || s->Length <= 0) return grid;
  const int32_t shown = int32_t{grid.Columns} * grid.Rows;
  grid.Cells = static_cast<int16_t>(std::min<int32_t>(s->Length, shown));
  grid.Shift = RowShift(s, grid.Side);
  return grid;
}

int16_t RowShift(const set* s, int16_t side) {
  if (s == nullptr || s->ScreenMtrx[1] < 2 || side < 2) return 0;
  if (MapGridOf(s).Shape != grid_shape::hexagonal) return 0;
  return static_cast<int16_t>((side - 1) / 2);
}

bool cell_grid::Inside(int16_t x, int16_t y) const {
  if (Cells <= 0) return false;
  const uint32_t ux = static_cast<uint16_t>(x);
  const uint32_t uy = static_cast<uint16_t>(y);
  const uint32_t right = static_cast<uint32_t>(Columns) * (Side - 1) + 5 + Shift;
  const uint32_t bottom = static_cast<uint32_t>(Rows) * (Side - 1) + 5;
  return ux > 5 && ux < right && uy > 5 && uy < bottom;
}

int cell_grid::CellAt(int16_t x, int16_t y) const {
  if (!Inside(x, y)) return -1;
  const uint32_t row = (static_cast<uint16_t>(y) - 5u) / static_cast<uint32_t>(Side - 1);
  // The row's own left edge: the odd rows of a hexagonal grid start Shift further right, and
  // their first Shift pixels, like the last Shift pixels of the even rows, hold no cell.
  const uint32_t left = 5u + (row % 2 == 1 ? static_cast<uint32_t>(Shift) : 0u);
  const uint32_t ux = static_cast<uint16_t>(x);
  if (ux <= left || ux >= left + static_cast<uint32_t>(Columns) * (Side - 1)) return -1;
  const uint32_t column = (ux - left) / static_cast<uint32_t>(Side - 1);
  const uint32_t q = static_cast<uint32_t>(Columns) * row + column;
  return q < static_cast<uint32_t>(Cells) ? static_cast<int>(q) : -1;
}

int16_t GridWindowWidth(const set* s) {
  if (s == nullptr) return 0;
  return Clamp16(int32_t{s->ScreenMtrx[0]} * (s->SquareSize - 1) + 38 + RowShift(s, s->SquareSize));
}

int16_t GridWindowHeight(const set* s) {
  if (s == nullptr) return 0;
  return Clamp16(int32_t{s->ScreenMtrx[1]} * (s->SquareSize - 1) + 53);
}

cell_square OutputSquare(float output, int16_t side) {
  if (std::isnan(output)) return {};
  const double o = output;
  const uint8_t colour = o < 0 ? cell_square::blue : cell_square::red;
  const double magnitude = std::min(std::fabs(o), 1.0);
  return SquareOf(colour, side, side * magnitude);
}

void output_square_table::Make(int16_t side) {
  side_ = side;
  fitted_ = true;
  std::fill(std::begin(below_), std::end(below_), 0.0f);
  exact_ = side >= 2 && side / 2 <= max_thresholds;
  if (!exact_) return;
  // The inset of magnitude a, or side / 2 for no square.
  auto inset_of = [side](float magnitude) {
    const cell_square square = OutputSquare(magnitude, side);
    return square.Colour == cell_square::none ? side / 2 : int{square.Inset};
  };
  for (int k = 0; k < side / 2; ++k) {
    // The smallest non-negative float with an inset of at most k, found by halving the range of
    // bit patterns from 0 to 1 (positive floats are ordered as their bits); 1 has inset 0.
    uint32_t low = 0, high = 0x3F800000u;  // inset(high) <= k
    float magnitude;
    std::memcpy(&magnitude, &low, sizeof magnitude);
    if (inset_of(magnitude) <= k) continue;  // every magnitude: the threshold stays 0
    while (high - low > 1) {
      const uint32_t mid = low + (high - low) / 2;
      std::memcpy(&magnitude, &mid, sizeof magnitude);
      (inset_of(magnitude) <= k ? high : low) = mid;
    }
    std::memcpy(&below_[k], &high, sizeof high);
  }
}

cell_square WeightSquare(float weight, float largest, float smallest, int16_t side) {
  if (std::isnan(weight) || weight == 0.0f) return {};
  const bool positive = weight > 0;
  const double extreme = positive ? largest : smallest;
  double scaled = static_cast<double>(side) * weight / extreme;
  if (std::isinf(weight) && std::isinf(extreme)) scaled = side;
  if (std::isnan(scaled)) return {};
  scaled = std::clamp(scaled, 0.0, static_cast<double>(side));
  return SquareOf(positive ? cell_square::red : cell_square::blue, side, scaled);
}

void DrawCellOutline(dc_handle dc, const cell_grid& grid, int q) {
  const int h = grid.Left(q), v = grid.Top(q);
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_black_pen));
  Rectangle(dc, Clamp16(h), Clamp16(v), Clamp16(h + grid.Side), Clamp16(v + grid.Side));
}

void ClearCellInterior(dc_handle dc, const cell_grid& grid, int q) {
  const int h = grid.Left(q), v = grid.Top(q);
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, Clamp16(h + 1), Clamp16(v + 1), Clamp16(h + grid.Side), Clamp16(v + grid.Side));
}

void DrawCellSquare(dc_handle dc, const cell_grid& grid, int q, cell_square square) {
  if (square.Colour == cell_square::none) return;
  const int h = grid.Left(q), v = grid.Top(q), S = grid.Side, inset = square.Inset;
  SelectObject(dc, GetStockObject(stock_null_pen));
  SelectObject(dc, square.Colour == cell_square::red ? hBrush3 : hBrush2);
  Rectangle(dc, Clamp16(h + inset + 1), Clamp16(v + inset + 1), Clamp16(h + S - inset),
            Clamp16(v + S - inset));
}

namespace {

// The largest new square for which a shrinking square is drawn as the old one cleared and the
// new one drawn over it; above it the ring between them is cleared alone, which writes fewer
// pixels at the cost of two more rectangles.
constexpr int ring_side = 12;

// Fills the pixels left..right by top..bottom (inclusive) with the selected brush: with the null
// pen, Rectangle fills up to two pixels short of its right and bottom.
void FillPixels(dc_handle dc, int left, int top, int right, int bottom) {
  Rectangle(dc, Clamp16(left), Clamp16(top), Clamp16(right + 2), Clamp16(bottom + 2));
}

}  // namespace

void DrawCellChange(dc_handle dc, const cell_grid& grid, int q, cell_square before,
                    cell_square after) {
  const bool had = before.Colour != cell_square::none;
  const bool has = after.Colour != cell_square::none;
  if (!had && !has) return;
  const int h = grid.Left(q), v = grid.Top(q), S = grid.Side;
  if (!has) {
    // The old square becomes light grey.
    SelectObject(dc, hBrush1);
    SelectObject(dc, GetStockObject(stock_null_pen));
    FillPixels(dc, h + before.Inset + 1, v + before.Inset + 1, h + S - before.Inset - 2,
               v + S - before.Inset - 2);
    return;
  }
  if (had && before.Inset < after.Inset) {
    // The old square was larger. A square of inset i covers i + 1 to S - i - 2 from the cell's
    // edge, a side of S - 2 i - 2.
    const int outer = before.Inset, inner = after.Inset;
    SelectObject(dc, hBrush1);
    SelectObject(dc, GetStockObject(stock_null_pen));
    if (S - 2 * inner - 2 <= ring_side) {
      // A small square: the old one becomes light grey whole and the new one is drawn over it,
      // two rectangles where the ring between them would take four.
      FillPixels(dc, h + outer + 1, v + outer + 1, h + S - outer - 2, v + S - outer - 2);
      DrawCellSquare(dc, grid, q, after);
      return;
    }
    // The ring between the two becomes light grey.
    FillPixels(dc, h + outer + 1, v + outer + 1, h + S - outer - 2, v + inner);
    FillPixels(dc, h + outer + 1, v + S - inner - 1, h + S - outer - 2, v + S - outer - 2);
    FillPixels(dc, h + outer + 1, v + inner + 1, h + inner, v + S - inner - 2);
    FillPixels(dc, h + S - inner - 1, v + inner + 1, h + S - outer - 2, v + S - inner - 2);
  }
  // Of the same colour, a square no larger than the old one is already there.
  if (!had || before.Colour != after.Colour || after.Inset < before.Inset) {
    DrawCellSquare(dc, grid, q, after);
  }
}

void RefreshCell(dc_handle dc, const cell_grid& grid, int q, cell_square square,
                 cell_memory* memory, unknown_cell unknown) {
  cell_square before;
  const bool known = memory != nullptr && memory->Known(q, &before);
  if (memory != nullptr && !memory->Changes(q, square)) return;
  if (known) {
    DrawCellChange(dc, grid, q, before, square);
    return;
  }
  if (unknown == unknown_cell::whole) {
    DrawCellOutline(dc, grid, q);
  } else {
    ClearCellInterior(dc, grid, q);
  }
  DrawCellSquare(dc, grid, q, square);
}

void DrawGridBackground(dc_handle dc, const set* s, int16_t side) {
  if (s == nullptr) return;
  const int32_t S = side > 0 ? side : s->SquareSize;
  SelectObject(dc, hBrush1);
  SelectObject(dc, GetStockObject(stock_black_pen));
  Rectangle(dc, 0, 0, Clamp16(int32_t{s->ScreenMtrx[0]} * S + 300),
            Clamp16(int32_t{s->ScreenMtrx[1]} * S + 100));
}

int16_t ZoomedSide(int16_t S, int level) {
  int side = S;
  for (int i = 0; i < level && side < max_zoomed_side; ++i) {
    side = std::min<int>(max_zoomed_side, std::max(side + 1, side * 5 / 4));
  }
  for (int i = 0; i > level && side > 2; --i) side = std::max(2, std::min(side - 1, side * 4 / 5));
  return static_cast<int16_t>(side);
}

bool ZoomGridWindow(TWindow& window, const set* s, int* level, int steps, int16_t x, int16_t y,
                    int16_t extra_width) {
  if (s == nullptr || s->SquareSize < 2) return false;
  const int16_t S = s->SquareSize;
  const int16_t old_side = ZoomedSide(S, *level);
  // Only steps that change the side count, so that a step back always undoes one.
  int next = *level;
  for (int i = 0; i < std::abs(steps); ++i) {
    const int candidate = next + (steps > 0 ? 1 : -1);
    if (ZoomedSide(S, candidate) == ZoomedSide(S, next)) break;
    next = candidate;
  }
  const int16_t side = ZoomedSide(S, next);
  if (side == old_side) return false;
  *level = next;
  // The content is the client area of a window made for this side (cells.h's window size less
  // the frame of a sizable captioned window).
  const int frame_w = 2 * frame_metrics::sizing_border;
  const int frame_h = 2 * frame_metrics::sizing_border + frame_metrics::caption;
  const int w =
      int32_t{s->ScreenMtrx[0]} * (side - 1) + 38 + RowShift(s, side) + extra_width - frame_w;
  const int h = int32_t{s->ScreenMtrx[1]} * (side - 1) + 53 - frame_h;
  // The grid position under (x, y) stays under the pointer.
  const double u = (x - 5.0) / (old_side - 1), v = (y - 5.0) / (old_side - 1);
  const int new_x = static_cast<int>(std::lround(5.0 + u * (side - 1)));
  const int new_y = static_cast<int>(std::lround(5.0 + v * (side - 1)));
  const int view_x = x - window.ScrollX(), view_y = y - window.ScrollY();
  window.SetContentSize(Clamp16(w), Clamp16(h));
  window.ScrollTo(new_x - view_x, new_y - view_y);
  // The new picture is drawn on white, as when the window was made: where the surface reaches
  // past the new grid's background, nothing of an earlier size is left.
  surface& pixels = window.Surface();
  pixels.Fill(0, 0, pixels.Width(), pixels.Height(), RGB(255, 255, 255));
  return true;
}

// Text in cells.

namespace {

constexpr char ellipsis[] = "\xE2\x80\xA6";  // U+2026

// The first n characters of text (n >= 0), whole UTF-8 sequences.
std::string_view FirstChars(std::string_view text, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n && at < text.size(); ++k) NextCodePoint(text, &at);
  return text.substr(0, at);
}

// text cut to at most chars characters, ending in the ellipsis when it had to be cut.
std::string CutToFit(std::string_view text, int chars) {
  if (TextLength(text) <= chars) return std::string(text);
  return std::string(FirstChars(text, chars - 1)) + ellipsis;
}

}  // namespace

int TextScale(int16_t side) { return side >= large_text_side ? 2 : 1; }

cell_text_room TextRoom(int16_t side, int scale) {
  if (side < 3 || scale < 1) return {};
  return cell_text_room{(side - 3) / (font_cell_width * scale),
                        (side - 3) / ((font_cell_height + 1) * scale)};
}

std::vector<std::string> CellTextLines(std::string_view words, cell_text_room room) {
  std::vector<std::string> lines;
  if (room.Chars <= 0 || room.Lines <= 0) return lines;
  std::string line;
  int line_chars = 0;
  bool more = false;  // words left over once every line is taken
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view{} : words.substr(space + 1);
    if (word.empty()) continue;
    const std::string fitted = CutToFit(word, room.Chars);
    const int chars = TextLength(fitted);
    if (line_chars > 0 && line_chars + 1 + chars <= room.Chars) {
      line += ' ';
      line += fitted;
      line_chars += 1 + chars;
      continue;
    }
    if (line_chars > 0) {
      lines.push_back(line);
      if (static_cast<int>(lines.size()) == room.Lines) {
        more = true;
        break;
      }
    }
    line = fitted;
    line_chars = chars;
  }
  if (!more && line_chars > 0) lines.push_back(line);
  if (more) {
    std::string& last = lines.back();
    const int chars = TextLength(last);
    last = chars < room.Chars ? last + ellipsis
                              : std::string(FirstChars(last, room.Chars - 1)) + ellipsis;
  }
  return lines;
}

void DrawCellText(dc_handle dc, const cell_grid& grid, int q, const std::vector<std::string>& lines,
                  int scale) {
  DrawCellOutline(dc, grid, q);
  if (lines.empty()) return;
  const int h = grid.Left(q), v = grid.Top(q), inside = grid.Side - 2;
  const rect clip{Clamp16(h + 1), Clamp16(v + 1), Clamp16(h + grid.Side - 1),
                  Clamp16(v + grid.Side - 1)};
  const int line_height = (font_cell_height + 1) * scale;
  const int block = static_cast<int>(lines.size()) * line_height - scale;
  int y = v + 1 + (inside - block) / 2;
  SetTextColor(dc, RGB(0, 0, 0));
  for (const std::string& line : lines) {
    const int x = h + 1 + (inside - (TextWidth(line) * scale - scale)) / 2;
    ExtTextOut(dc, Clamp16(x), Clamp16(y), clip, line, scale);
    y += line_height;
  }
}

}  // namespace vorn
