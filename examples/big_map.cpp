// A workbench with a map of 100 x 100 units (cells of 15 pixels): three inputs, a random colour
// each cycle, and the units near the best-answering one moved towards it. Its set window is
// larger than most screens: it opens within the screen and scrolls, and Ctrl with the wheel or
// Ctrl + and Ctrl - zoom it.
#include <algorithm>
#include <cmath>

#include "app/workbench.h"
#include "model/model.h"

namespace big_map {

using namespace vorn;

set* Colour = nullptr;
set* Map = nullptr;
float rate = 0.1f;    // shown and changed in the Parameters window
float radius = 6.0f;  // of the neighbourhood that learns, in cells

void Build() {
  Squaresize = 15;
  randomize();
  InstallParameter("rate", &rate);
  InstallParameter("radius", &radius);
  Colour = MakeSet("Colour", 1, 3);
  Map = MakeSet("Map", 100, 100);
  ConnectSets(Colour, Map, 1.0f, -1.0f);
}

void Run() {
  for (int16_t i = 0; i < 3; ++i) SetMember(Colour, i)->Output = random(2001) / 1000.0f - 1.0f;
  PutWeightedSums(Map, 0);
  // The unit whose weights lie nearest the colour wins.
  int16_t winner = 0;
  float nearest = INFINITY;
  for (int16_t q = 0; q < Map->Length; ++q) {
    float d = 0.0f;
    for (vorn::link* l = SetMember(Map, q)->Links; l != nullptr; l = l->Next) {
      d += (l->Weight - l->From->Output) * (l->Weight - l->From->Output);
    }
    if (d < nearest) nearest = d, winner = q;
  }
  const int wr = winner / 100, wc = winner % 100, r = static_cast<int>(radius);
  for (int row = std::max(0, wr - r); row <= std::min(99, wr + r); ++row) {
    for (int column = std::max(0, wc - r); column <= std::min(99, wc + r); ++column) {
      unit* u = SetMember(Map, static_cast<int16_t>(row * 100 + column));
      for (vorn::link* l = u->Links; l != nullptr; l = l->Next) {
        l->Weight += rate * (l->From->Output - l->Weight);
      }
    }
  }
}

}  // namespace big_map

static vorn::workbench big_map_workbench("VORN", {big_map::Build, big_map::Run});
