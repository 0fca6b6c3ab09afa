// Presenting declared patterns, and saving and restoring the network state around it.
#include "model/patterns.h"

#include <algorithm>

#include "model/random.h"

namespace vorn {

bool Present(const patterns_declaration& d, int16_t p) {
  if (d.Table == nullptr || d.Recall == nullptr) return false;
  const pattern_table table = d.Table();
  if (p < 0 || p >= table.Rows) return false;
  d.Recall(p);
  return true;
}

network_state SaveNetworkState() {
  network_state state;
  std::size_t units = 0;  // room for every unit at once: the state is taken at every measuring
  for (int16_t s = 0; s < currentset; ++s) {
    if (SetArray[s] != nullptr)
      units += static_cast<std::size_t>(std::max<int16_t>(SetArray[s]->Length, 0));
  }
  state.Units.reserve(units);
  state.Features.reserve(units);
  for (int16_t s = 0; s < currentset; ++s) {
    const set* registered = SetArray[s];
    if (registered == nullptr) continue;
    for (int16_t i = 0; i < registered->Length; ++i) {
      unit* u = registered->Members[i];
      if (u == nullptr) continue;
      state.Units.push_back(u);
      // The order of these five must match the indices RestoreNetworkState reads. Units and
      // Features grow together, so entry k of one belongs to entry k of the other; a missing set
      // or member gets no entry in either.
      state.Features.push_back({u->Output, u->Netinput, u->Free1, u->Free2, u->Free3});
    }
  }
  state.Generator = RandomState();
  return state;
}

// Writes through the saved pointers, not through the registry, so each saved unit must still
// exist. The generator is put back as well, so that later draws go on as if none had come between.
void RestoreNetworkState(const network_state& state) {
  for (std::size_t k = 0; k < state.Units.size(); ++k) {
    unit* u = state.Units[k];
    const std::array<float, 5>& f = state.Features[k];
    u->Output = f[0];
    u->Netinput = f[1];
    u->Free1 = f[2];
    u->Free2 = f[3];
    u->Free3 = f[4];
  }
  srand(state.Generator);
}

}  // namespace vorn
