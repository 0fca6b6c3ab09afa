#pragma once
// The drawing objects that the set windows, link maps and plots share. MakeDrawingObjects makes
// them when the application makes its main window, and DeleteDrawingObjects releases them when
// the main window goes, so they stay valid while the main window is on screen.

#include "platform/platform.h"

namespace vorn {

extern gdi_handle hBrush1;  // the stock light-grey brush: cell backgrounds
extern gdi_handle hBrush2;  // solid blue: negative values
extern gdi_handle hBrush3;  // solid red: zero and positive values
extern gdi_handle hBrush4;  // solid magenta: selected by the link-map refresh, never drawn with
extern gdi_handle hPen1;    // solid red pen, 1 pixel wide: plot lines

void MakeDrawingObjects();
void DeleteDrawingObjects();
// Start values (no objects), for tests; the objects are forgotten, not deleted.
void ResetDrawingObjects();

}  // namespace vorn
