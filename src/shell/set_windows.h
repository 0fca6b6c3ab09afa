#pragma once
// The Sets window and the set windows, one per set, that draw each unit's output.

#include "model/limits.h"
#include "platform/types.h"

namespace vorn {

// Slot i: the handle of the open window of the set in SetArray slot i; 0 when it has none.
extern window_handle SetWinds[max_sets];

// Redraws the units of every open set window; called after each cycle.
void UpdateSetWindows();

}  // namespace vorn
