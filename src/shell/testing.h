#pragma once
// Hooks for tests of the shell and the layers above it. Not for use by the program itself.

namespace vorn {

// Returns every global of the shell to its start value: the cycle counters, Message, the window
// registry and its control pointers, the lists of open windows, the single-instance flags, the
// window tables and the drawing-object handles. Use it together with ResetModel(), before an
// application is made; windows still open are forgotten, not closed.
void ResetShell();

}  // namespace vorn
