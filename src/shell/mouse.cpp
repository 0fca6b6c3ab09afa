// The double-click clock and the one hover window that set windows and link maps share.
#include "shell/mouse.h"

#include <algorithm>

#include "batch/start_values.h"
#include "platform/application.h"
#include "platform/window.h"

namespace vorn {

// These four globals are one state for the set windows and link maps; HoverClosing and HideHover
// clear U_Wind and u_index together, so no cell stays hovered without its window.
window_handle U_Wind = 0;
int16_t u_index = -10;
int32_t DBLCLKTime = 0;
bool dblclk_recorded = false;

namespace {
const start_values mouse_start{U_Wind, u_index, DBLCLKTime, dblclk_recorded};
}  // namespace

bool IsDoubleClick(int32_t now) {
  if (!dblclk_recorded) return false;
  // The unsigned subtraction wraps without overflow: a press recorded at 2147483600 and one 100 ms
  // later, at -2147483596, still differ by 100.
  const auto difference =
      static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(DBLCLKTime));
  return difference < double_click_ms;
}

void RecordPress(int32_t now) {
  DBLCLKTime = now;
  dblclk_recorded = true;
}

void HideHover() {
  u_index = -1000;
  if (U_Wind != 0) {
    const window_handle open = U_Wind;
    // Cleared before the window is destroyed, so that a HoverClosing called during the destruction
    // finds no match and changes nothing.
    U_Wind = 0;
    DestroyWindow(open);
  }
}

void HoverClosing(window_handle closing) {
  if (closing == 0 || U_Wind != closing) return;
  U_Wind = 0;
  u_index = -1000;
}

void ReplaceHover(window_handle made) {
  if (U_Wind != 0 && U_Wind != made) {
    const window_handle open = U_Wind;
    U_Wind = 0;
    DestroyWindow(open);
  }
  U_Wind = made;
}

screen_point HoverPosition(const TWindow& owner, int16_t x, int16_t y, int16_t S, int16_t hover_h,
                           int16_t hover_w) {
  // A window that scrolls gives surface positions; the hover goes by the pointer on the screen.
  x = Clamp16(int{x} - owner.ScrollX());
  y = Clamp16(int{y} - owner.ScrollY());
  // With x 40, the owner's left 600 and S 20, X is 670. A hover 100 wide would pass the edge of a
  // 700 wide screen, so it goes to 510 and ends at 610, 30 left of the pointer.
  int X = x + owner.Attr.X + S + 10;
  if (hover_w > 0) {
    const TApplication* app = TApplication::Current();
    const int screen_width = app != nullptr && app->Backend() != nullptr
                                 ? app->Backend()->ScreenWidth()
                                 : default_screen_width;
    if (X + hover_w > screen_width) X = x + owner.Attr.X - S - 10 - hover_w;
  }
  int Y = y + owner.Attr.Y - hover_h - 10;
  if (Y < 0) Y = y + owner.Attr.Y + S + 10;
  return screen_point{static_cast<int16_t>(std::clamp(X, -32767, 32767)),
                      static_cast<int16_t>(std::clamp(Y, -32767, 32767))};
}

void ResetMouse() { mouse_start.Restore(); }

}  // namespace vorn
