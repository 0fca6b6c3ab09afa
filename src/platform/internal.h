// What the application needs of the drawing layer beyond the public operations. Not for windows.
#pragma once

#include "platform/types.h"

namespace vorn {

// A paint context: a context like GetDC's that the application releases itself, without telling
// the backend, because it reports the whole repaint once afterwards.
dc_handle OpenPaintDC(window_handle window);
void ClosePaintDC(dc_handle dc);

// A window is closing: the contexts still open on it are dropped, so that a later window that
// gets the same handle is never drawn into through them.
void ForgetContextsOf(window_handle window);

}  // namespace vorn
