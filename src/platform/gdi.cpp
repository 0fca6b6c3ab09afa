// Drawing contexts and drawing objects, kept in two tables keyed by their handles.
//
// Supported: solid brushes, the null brush, solid pens of any width (width 1 is exact, wider pens
// grow inwards from the outline and around each line pixel), the null pen, Rectangle, MoveTo and
// LineTo, text in the one font of font.h (and its large form, each pixel doubled), clipped to a
// rectangle by ExtTextOut. Not supported: pen styles other than solid, other shapes, other fonts,
// clipping regions.
//
// A context is tied to its window: closing a window drops the contexts still open on it
// (ForgetContextsOf), so a context whose window has closed finds nothing and draws nothing.
//
// A set window draws a few hundred rectangles per cycle, so finding a context or an object costs
// no hashing and getting and releasing a context allocates nothing: objects sit in a table
// indexed by their handle, and the few contexts open at a time in a short list that keeps its
// room.
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/application.h"
#include "platform/internal.h"
#include "platform/window.h"

namespace vorn {

namespace {

struct gdi_object {
  bool Live = false;     // the handle names this object
  bool IsPen = false;    // a pen, else a brush
  bool IsNull = false;   // the null brush fills nothing, the null pen draws nothing
  bool IsStock = false;  // shared: DeleteObject refuses it
  rgb Colour;
  int16_t Width = 1;  // pens only, in pixels
};

struct context {
  dc_handle Handle = 0;
  window_handle Window = 0;
  TWindow* Target = nullptr;  // the window of that handle, valid while the context is open
  gdi_handle Brush = 0;
  gdi_handle Pen = 0;
  // Copies of the selected objects, which never change while they exist: drawing reads them
  // here without looking the handles up.
  gdi_object BrushObject;
  gdi_object PenObject;
  int16_t X = 0;  // current position, client coordinates
  int16_t Y = 0;
  rgb TextColour = RGB(0, 0, 0);
};

// Stock objects have fixed handles, one above their stock number, so a stock handle is the same
// in every run; created objects are numbered from first_created_handle on.
constexpr gdi_handle StockHandle(stock_object which) { return static_cast<gdi_handle>(which + 1); }
constexpr gdi_handle first_created_handle = 16;

struct gdi_tables {
  std::vector<gdi_object> Objects;  // indexed by handle
  std::vector<context> Contexts;    // the open ones, in no order
  // The context found last, or null: drawing a picture finds the same one again and again.
  // Cleared whenever Contexts changes, since its elements may then move.
  context* LastFound = nullptr;
  gdi_handle LastObject = first_created_handle - 1;
  dc_handle LastContext = 0;

  gdi_tables() {
    auto stock = [this](stock_object which, bool is_pen, bool is_null, rgb colour) {
      Put(StockHandle(which), gdi_object{true, is_pen, is_null, true, colour, 1});
    };
    stock(stock_white_brush, false, false, RGB(255, 255, 255));
    stock(stock_light_gray_brush, false, false, RGB(192, 192, 192));
    stock(stock_null_brush, false, true, RGB(0, 0, 0));
    stock(stock_black_pen, true, false, RGB(0, 0, 0));
    stock(stock_null_pen, true, true, RGB(0, 0, 0));
  }

  bool HasObject(gdi_handle handle) const {
    return handle < Objects.size() && Objects[handle].Live;
  }
  void Put(gdi_handle handle, const gdi_object& object) {
    if (handle >= Objects.size()) Objects.resize(static_cast<size_t>(handle) + 1);
    Objects[handle] = object;
  }
  bool HasContext(dc_handle handle) const {
    return std::any_of(Contexts.begin(), Contexts.end(),
                       [handle](const context& dc) { return dc.Handle == handle; });
  }
};

// The tables outlive every application: stock objects are made once for the whole program, on
// first use (the pointer is set before any constructor runs, so drawing may start at any time).
gdi_tables* the_tables = nullptr;
[[gnu::noinline]] gdi_tables& MakeTables() {
  the_tables = new gdi_tables;
  return *the_tables;
}
inline gdi_tables& Tables() { return the_tables != nullptr ? *the_tables : MakeTables(); }

// Selects object (found under handle) into a context's slot of its kind.
void Choose(context& dc, gdi_handle handle, const gdi_object& object) {
  if (object.IsPen) {
    dc.Pen = handle;
    dc.PenObject = object;
  } else {
    dc.Brush = handle;
    dc.BrushObject = object;
  }
}

// The next free handle after last, skipping 0 and every handle below floor; 0 when all are taken.
template <class Taken>
uint16_t NextFreeHandle(Taken taken, uint16_t& last, uint16_t floor) {
  uint16_t candidate = last;
  for (uint32_t tries = 0; tries < 0x10000u; ++tries) {
    candidate = static_cast<uint16_t>(candidate + 1);
    if (candidate < floor) candidate = floor;
    if (!taken(candidate)) {
      last = candidate;
      return candidate;
    }
  }
  return 0;
}

context* FindContext(dc_handle dc) {
  gdi_tables& tables = Tables();
  if (tables.LastFound != nullptr && tables.LastFound->Handle == dc) return tables.LastFound;
  for (context& open : tables.Contexts) {
    if (open.Handle == dc) {
      tables.LastFound = &open;
      return &open;
    }
  }
  return nullptr;
}

const gdi_object* FindObject(gdi_handle object) {
  const gdi_tables& tables = Tables();
  return tables.HasObject(object) ? &tables.Objects[object] : nullptr;
}

gdi_handle NewObject(const gdi_object& object) {
  gdi_tables& tables = Tables();
  const gdi_handle handle =
      NextFreeHandle([&tables](gdi_handle candidate) { return tables.HasObject(candidate); },
                     tables.LastObject, first_created_handle);
  if (handle != 0) tables.Put(handle, object);
  return handle;
}

dc_handle OpenContext(window_handle window) {
  TApplication* app = TApplication::Current();
  TWindow* target = app ? app->FindWindow(window) : nullptr;
  if (!target) return 0;
  gdi_tables& tables = Tables();
  const dc_handle dc =
      NextFreeHandle([&tables](dc_handle candidate) { return tables.HasContext(candidate); },
                     tables.LastContext, 1);
  if (dc == 0) return 0;
  // The context just opened is the one drawn with next.
  context& opened = tables.Contexts.emplace_back();
  tables.LastFound = &opened;
  opened.Handle = dc;
  opened.Window = window;
  opened.Target = target;
  Choose(opened, StockHandle(stock_white_brush), tables.Objects[StockHandle(stock_white_brush)]);
  Choose(opened, StockHandle(stock_black_pen), tables.Objects[StockHandle(stock_black_pen)]);
  return dc;
}

void CloseContext(dc_handle dc) {
  gdi_tables& tables = Tables();
  tables.LastFound = nullptr;
  auto& contexts = tables.Contexts;
  auto found = std::find_if(contexts.begin(), contexts.end(),
                            [dc](const context& open) { return open.Handle == dc; });
  if (found == contexts.end()) return;
  // Mostly the context opened last, which only has to go.
  if (&*found != &contexts.back()) *found = contexts.back();
  contexts.pop_back();
}

// A pen pixel: exact for width 1; a wider pen covers a square around the pixel.
void PlotPen(surface& pixels, int x, int y, const gdi_object& pen) {
  if (pen.Width <= 1) {
    pixels.SetPixel(x, y, pen.Colour);
    return;
  }
  const int before = (pen.Width - 1) / 2;
  pixels.Fill(x - before, y - before, x - before + pen.Width, y - before + pen.Width, pen.Colour);
}

// The ink of text from (x, y) onward, within the surface and the clip (right and bottom
// excluded).
void DrawText(surface& pixels, int x, int y, const rect& clip, rgb colour, std::string_view text,
              int scale) {
  const int left = std::max<int>(clip.Left, 0), top = std::max<int>(clip.Top, 0);
  const int right = std::min<int>(clip.Right, pixels.Width());
  const int bottom = std::min<int>(clip.Bottom, pixels.Height());
  if (right <= left || bottom <= top || scale < 1) return;
  const int advance = font_cell_width * scale;
  for (std::size_t at = 0; at < text.size() && x < right; x += advance) {
    const glyph& g = GlyphOf(NextCodePoint(text, &at));
    if (x + advance <= left) continue;
    for (int row = 0; row < font_cell_height * scale; ++row) {
      const int py = y + row;
      const uint8_t bits = g.Rows[row / scale];
      if (py < top || py >= bottom || bits == 0) continue;
      for (int column = 0; column < advance; ++column) {
        const int px = x + column;
        if (px >= left && px < right && (bits >> (font_cell_width - 1 - column / scale)) & 1)
          pixels.SetPixel(px, py, colour);
      }
    }
  }
}

}  // namespace

dc_handle GetDC(window_handle window) { return OpenContext(window); }

bool ReleaseDC(window_handle window, dc_handle dc) {
  context* found = FindContext(dc);
  if (!found || found->Window != window) return false;
  TWindow* target = found->Target;
  CloseContext(dc);
  TApplication* app = TApplication::Current();
  if (app && app->Backend()) {
    const rect& dirty = target->Surface().Dirty();
    if (dirty.Right > dirty.Left && dirty.Bottom > dirty.Top)
      app->Backend()->SurfaceChanged(*target);
  }
  return true;
}

dc_handle OpenPaintDC(window_handle window) { return OpenContext(window); }

void ClosePaintDC(dc_handle dc) { CloseContext(dc); }

void ForgetContextsOf(window_handle window) {
  Tables().LastFound = nullptr;
  std::erase_if(Tables().Contexts, [window](const context& open) { return open.Window == window; });
}

gdi_handle GetStockObject(stock_object which) {
  // The stock objects are made with the tables and never deleted.
  switch (which) {
    case stock_white_brush:
    case stock_light_gray_brush:
    case stock_null_brush:
    case stock_black_pen:
    case stock_null_pen: Tables(); return StockHandle(which);
  }
  return 0;
}

gdi_handle CreateSolidBrush(rgb colour) {
  return NewObject(gdi_object{true, false, false, false, colour, 1});
}

gdi_handle CreatePen(uint16_t /*style*/, int16_t width, rgb colour) {
  // Every style draws solid; a width below 1 still draws one pixel wide.
  return NewObject(gdi_object{true, true, false, false, colour, std::max<int16_t>(width, 1)});
}

bool DeleteObject(gdi_handle object) {
  const gdi_object* found = FindObject(object);
  if (!found || found->IsStock) return false;
  // Contexts that still hold the object fall back to the defaults they started with.
  const bool is_pen = found->IsPen;
  gdi_tables& all = Tables();
  const gdi_handle fallback = StockHandle(is_pen ? stock_black_pen : stock_white_brush);
  for (context& dc : all.Contexts) {
    if ((is_pen ? dc.Pen : dc.Brush) == object) Choose(dc, fallback, all.Objects[fallback]);
  }
  all.Objects[object] = gdi_object{};
  return true;
}

gdi_handle SelectObject(dc_handle dc, gdi_handle object) {
  context* found = FindContext(dc);
  // Selecting what is selected changes nothing. A deleted object is never still selected, so the
  // handle names the object the context holds a copy of.
  if (found && object != 0 && (object == found->Brush || object == found->Pen)) return object;
  const gdi_object* selected = FindObject(object);
  if (!found || !selected) return 0;
  const gdi_handle replaced = selected->IsPen ? found->Pen : found->Brush;
  Choose(*found, object, *selected);
  return replaced;
}

bool Rectangle(dc_handle dc, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  context* found = FindContext(dc);
  TWindow* window = found ? found->Target : nullptr;
  if (!window) return false;
  const gdi_object* brush = &found->BrushObject;
  const gdi_object* pen = &found->PenObject;
  surface& pixels = window->Surface();
  const int l = left, t = top, r = right, b = bottom;
  if (!brush->IsNull) {
    // With a pen the inside starts one pixel in from the outline. Without one the fill moves up
    // to where the outline would start but still stops two pixels short of right and bottom.
    if (pen->IsNull) {
      pixels.Fill(l, t, r - 1, b - 1, brush->Colour);
    } else {
      pixels.Fill(l + 1, t + 1, r - 1, b - 1, brush->Colour);
    }
  }
  if (!pen->IsNull && r > l && b > t) {
    const int w = pen->Width;
    pixels.Fill(l, t, r, std::min(t + w, b), pen->Colour);
    pixels.Fill(l, std::max(b - w, t), r, b, pen->Colour);
    pixels.Fill(l, t, std::min(l + w, r), b, pen->Colour);
    pixels.Fill(std::max(r - w, l), t, r, b, pen->Colour);
  }
  return true;
}

bool MoveTo(dc_handle dc, int16_t x, int16_t y) {
  context* found = FindContext(dc);
  if (!found) return false;
  found->X = x;
  found->Y = y;
  return true;
}

bool LineTo(dc_handle dc, int16_t x, int16_t y) {
  context* found = FindContext(dc);
  TWindow* window = found ? found->Target : nullptr;
  if (!window) return false;
  const gdi_object* pen = &found->PenObject;
  if (!pen->IsNull) {
    // Bresenham's line from the current position; the loop stops before the end point, so a
    // polyline drawn with successive LineTo calls sets each joint once.
    surface& pixels = window->Surface();
    int px = found->X, py = found->Y;
    const int dx = std::abs(x - px), dy = -std::abs(y - py);
    const int sx = px < x ? 1 : -1, sy = py < y ? 1 : -1;
    int err = dx + dy;
    while (px != x || py != y) {
      PlotPen(pixels, px, py, *pen);
      const int twice = 2 * err;
      if (twice >= dy) {
        err += dy;
        px += sx;
      }
      if (twice <= dx) {
        err += dx;
        py += sy;
      }
    }
  }
  found->X = x;
  found->Y = y;
  return true;
}

rgb SetTextColor(dc_handle dc, rgb colour) {
  context* found = FindContext(dc);
  if (!found) return RGB(0, 0, 0);
  const rgb replaced = found->TextColour;
  found->TextColour = colour;
  return replaced;
}

bool TextOut(dc_handle dc, int16_t x, int16_t y, std::string_view text) {
  return ExtTextOut(dc, x, y, rect{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX}, text);
}

bool ExtTextOut(dc_handle dc, int16_t x, int16_t y, const rect& clip, std::string_view text,
                int scale) {
  context* found = FindContext(dc);
  TWindow* window = found ? found->Target : nullptr;
  if (!window) return false;
  DrawText(window->Surface(), x, y, clip, found->TextColour, text, scale);
  return true;
}

}  // namespace vorn
