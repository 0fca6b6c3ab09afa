#pragma once
// The Plots window and the plot windows. Until plots can be opened none exists, so the per-cycle
// drawing does nothing.

namespace vorn {

// Draws this cycle's point into every open plot; called after each cycle.
void DrawIntoPlots();

}  // namespace vorn
