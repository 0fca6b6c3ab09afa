#include "shell/link_maps.h"

namespace vorn {

window_handle LinksToSetWinds[max_link_maps] = {};
window_handle LinksFromSetWinds[max_link_maps] = {};

// No link map can be opened yet, so there is nothing to redraw.
void UpdateLinkWindows() {}

}  // namespace vorn
