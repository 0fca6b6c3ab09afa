#pragma once
// The link maps: windows that draw the weights of one unit's links to or from a set.

#include "model/limits.h"
#include "platform/types.h"

namespace vorn {

// Slot i: the handle of an open map of links to a set, or from a set; 0 for a free slot.
extern window_handle LinksToSetWinds[max_link_maps];
extern window_handle LinksFromSetWinds[max_link_maps];

// Redraws the links of every open link map; called after each cycle.
void UpdateLinkWindows();

}  // namespace vorn
