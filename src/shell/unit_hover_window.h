#pragma once
// The unit hover window that a set window shows under the pointer. Until set windows exist it is
// never shown, so its per-cycle refresh does nothing.

namespace vorn {

// Shows the hovered unit's current features, if the hover window is shown; called after each
// cycle.
void UpdateUnitWindow2();

}  // namespace vorn
