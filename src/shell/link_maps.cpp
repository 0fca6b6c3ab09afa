#include "shell/link_maps.h"

#include <algorithm>
#include <iterator>

namespace vorn {

window_handle LinksToSetWinds[max_link_maps] = {};
window_handle LinksFromSetWinds[max_link_maps] = {};

// Link maps come later; until then nothing opens and there is nothing to redraw.
void OpenLinkMap(bool, std::string_view, std::string_view, window_handle) {}
void UpdateLinkWindows() {}

void ResetLinkMaps() {
  std::fill(std::begin(LinksToSetWinds), std::end(LinksToSetWinds), window_handle{0});
  std::fill(std::begin(LinksFromSetWinds), std::end(LinksFromSetWinds), window_handle{0});
}

}  // namespace vorn
