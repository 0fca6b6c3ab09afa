#pragma once
// The link maps: windows that draw the weights of one unit's links to or from a set, the Link
// control and the link hover window.

#include <cstdint>
#include <string_view>

#include "model/limits.h"
#include "platform/types.h"

namespace vorn {

// Slot i: the handle of an open map of links to a set, or from a set; 0 for a free slot.
extern window_handle LinksToSetWinds[max_link_maps];
extern window_handle LinksFromSetWinds[max_link_maps];

// Opens a map of the links of the unit that designation names ("OutputSet 37") to the set named
// set_name (to_set) or from it; owner owns the message boxes. Opens nothing when a name is empty
// (told in a box), the set or unit is unknown, or no such link exists.
void OpenLinkMap(bool to_set, std::string_view set_name, std::string_view designation,
                 window_handle owner);

// Redraws the links of every open link map; called after each cycle.
void UpdateLinkWindows();

// Start values, for tests.
void ResetLinkMaps();

}  // namespace vorn
