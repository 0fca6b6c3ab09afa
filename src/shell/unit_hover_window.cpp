#include "shell/unit_hover_window.h"

namespace vorn {

// No set window can show a hover window yet, so there is nothing to refresh.
void UpdateUnitWindow2() {}
void ResetUnitViews() {}

}  // namespace vorn
