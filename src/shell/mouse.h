#pragma once
// What set windows and link maps share for the mouse: the one hover window (a unit's or a
// link's), the cell it concerns, and the time of the last press, so that a double click may span
// two windows and mix left and right presses.

#include <cstdint>

#include "platform/types.h"

namespace vorn {

class TWindow;

// The open hover window, unit or link; 0 when none. A hover window that closes by any path (its
// owner closing, say) clears this in its WMDestroy, so it never names a closed window.
extern window_handle U_Wind;
// The cell the open hover window (or the last Shift flip) concerns; negative means none, and
// -1000 is set whenever the hover is hidden.
extern int16_t u_index;
// The time in milliseconds of the last press recorded by a set window or a link map.
extern int32_t DBLCLKTime;
// False until the first press is recorded, so that the first press after start is never half of
// a double click, whatever its time.
extern bool dblclk_recorded;

// Two presses form a double click when the second comes less than this long after the first.
inline constexpr int32_t double_click_ms = 500;

// Whether a press at now is the second of a double click. Message times are 32-bit and wrap, so
// the difference is taken modulo 2^32 and read as signed.
bool IsDoubleClick(int32_t now);
// Records a press at now as the one the next press is compared with.
void RecordPress(int32_t now);

// Hides the hover: u_index becomes -1000 and the open hover window, if any, is destroyed.
void HideHover();
// A hover window is closing by another way than hiding or replacing (with its owner): when it is
// the open one, no hover window is open any more and no cell is hovered.
void HoverClosing(window_handle closing);
// A new hover window has been made: the one open before (if any) is destroyed and U_Wind names
// the new one.
void ReplaceHover(window_handle made);

// The screen position of a hover window of height hover_h for a cursor at client position (x, y)
// of window owner whose cells have side S: S + 10 right of the cursor and hover_h + 10 above it,
// or S + 10 below it when that would reach above the screen's top. owner's left and top are its
// outer corner on the screen. Given the hover's width, a hover that would reach past the
// screen's right edge goes as far left of the cursor instead, so that it can be read; it never
// lies under the pointer, whose leaving the set window would hide it at once.
struct screen_point {
  int16_t X;
  int16_t Y;
};
screen_point HoverPosition(const TWindow& owner, int16_t x, int16_t y, int16_t S, int16_t hover_h,
                           int16_t hover_w = 0);

// Start values: no hover window, no cell, no press recorded. For tests.
void ResetMouse();

}  // namespace vorn
