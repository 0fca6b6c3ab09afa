#include "shell/set_windows.h"

namespace vorn {

window_handle SetWinds[max_sets] = {};

// No set window can be opened yet, so there is nothing to redraw.
void UpdateSetWindows() {}

}  // namespace vorn
