#pragma once
// The unit hover window that a set window shows under the pointer while the left button is held.

namespace vorn {

// Shows the hovered unit's current features, if a unit hover window is shown; called after each
// cycle.
void UpdateUnitWindow2();

// Start values of the unit views (hover, Unit control, Set control), for tests.
void ResetUnitViews();

}  // namespace vorn
