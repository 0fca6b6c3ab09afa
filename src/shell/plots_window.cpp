#include "shell/plots_window.h"

namespace vorn {

// No plot can be opened yet, so there is nothing to draw.
void DrawIntoPlots() {}

}  // namespace vorn
