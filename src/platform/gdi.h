// Drawing: contexts that draw onto a window's surface, brushes and pens, rectangles and lines.
//
// A context starts with the white brush, the black pen and the position (0, 0). The pixel rules:
//   Rectangle(l, t, r, b) with a pen outlines the pixels l..r-1, t..b-1 with the pen and fills the
//   inside l+1..r-2, t+1..b-2 with the brush; with the null pen it fills l..r-2, t..b-2 only.
//   A rectangle whose right <= left + 1 or bottom <= top + 1 draws at most its outline.
//   LineTo(x, y) draws from the current position up to, but not including, (x, y), and (x, y)
//   becomes the current position.
//   TextOut(x, y, text) draws the font's characters (font.h) side by side from (x, y), the top
//   left of the first character's 5 x 7 cell: only the ink, in the context's text colour (black
//   at start); what lies between the strokes is left as it was. ExtTextOut also clips to a
//   rectangle: no pixel outside clip.Left..clip.Right-1, clip.Top..clip.Bottom-1 is touched.
//   Given a scale of 2 it draws the large font: each pixel of a glyph as 2 x 2 pixels, in cells
//   of 10 x 14.
// Everything is clipped to the surface. Operations on a handle that finds nothing do nothing and
// return 0 or false.
#pragma once

#include <string_view>

#include "platform/font.h"
#include "platform/types.h"

namespace vorn {

// Contexts. A context got with GetDC is released with ReleaseDC for the same window before the
// operation that got it returns; releasing it tells the backend what was drawn.
dc_handle GetDC(window_handle window);
bool ReleaseDC(window_handle window, dc_handle dc);
// Draws on window at once, outside a paint: draw(dc) with a context got and released for it.
template <class Draw>
void DrawNow(window_handle window, Draw&& draw) {
  const dc_handle dc = GetDC(window);
  draw(dc);
  ReleaseDC(window, dc);
}

// Drawing objects. Stock objects are shared and never deleted; created ones live until
// DeleteObject. Deleting an object that a context has selected leaves that context drawing with
// the stock default (white brush or black pen).
gdi_handle GetStockObject(stock_object which);
gdi_handle CreateSolidBrush(rgb colour);
gdi_handle CreatePen(uint16_t style, int16_t width, rgb colour);
bool DeleteObject(gdi_handle object);
// Selects a brush or a pen into the context; returns the object of that kind it replaces, or 0.
gdi_handle SelectObject(dc_handle dc, gdi_handle object);

bool Rectangle(dc_handle dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
bool MoveTo(dc_handle dc, int16_t x, int16_t y);
bool LineTo(dc_handle dc, int16_t x, int16_t y);

// Text in UTF-8. SetTextColor returns the colour it replaces (black for a handle that finds
// nothing).
rgb SetTextColor(dc_handle dc, rgb colour);
bool TextOut(dc_handle dc, int16_t x, int16_t y, std::string_view text);
bool ExtTextOut(dc_handle dc, int16_t x, int16_t y, const rect& clip, std::string_view text,
                int scale = 1);

}  // namespace vorn
