#pragma once
// What the link-map tests share: a small network with weights chosen per cell, and a reader of
// what a cell of a map shows.

#include <cmath>
#include <string>
#include <vector>

#include "shell/link_maps.h"
#include "shell/link_window.h"
#include "shell/mouse.h"
#include "shell_test.h"

namespace vorn {

inline constexpr rgb grey = RGB(192, 192, 192);
inline constexpr rgb red = RGB(255, 0, 0);
inline constexpr rgb blue = RGB(0, 0, 255);
inline constexpr rgb black = RGB(0, 0, 0);
inline constexpr rgb white = RGB(255, 255, 255);

// What one cell shows: its square's colour ('r', 'b', or ' ' for none) and the square as
// Rectangle's arguments relative to the cell's corner (h, v); whether its outline is black.
struct cell_picture {
  char Colour = ' ';
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Outlined = true;
  friend bool operator==(const cell_picture&, const cell_picture&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const cell_picture& p) {
  return out << "'" << p.Colour << "' (" << p.Left << ", " << p.Top << ", " << p.Right << ", "
             << p.Bottom << ")" << (p.Outlined ? "" : " without outline");
}

// A square of this inset in a cell of side S, as DrawCellSquare draws it.
inline cell_picture Square(char colour, int inset, int S = 25) {
  return {colour, inset + 1, inset + 1, S - inset, S - inset, true};
}
inline cell_picture Empty() { return {}; }

// Reads cell q (row-major, columns per row) of a map with cells of side S.
inline cell_picture ReadCell(const headless_driver& driver, TWindow* map, int q, int columns,
                             int S = 25) {
  const int h = 5 + (q % columns) * (S - 1), v = 5 + (q / columns) * (S - 1);
  cell_picture p;
  for (int i = 0; i < S; ++i) {
    for (const auto& [x, y] :
         {std::pair{h + i, v}, {h + i, v + S - 1}, {h, v + i}, {h + S - 1, v + i}}) {
      if (driver.Pixel(map, x, y) != black) p.Outlined = false;
    }
  }
  int left = S, top = S, right = -1, bottom = -1, coloured = 0;
  rgb colour = grey;
  for (int y = 1; y <= S - 2; ++y) {
    for (int x = 1; x <= S - 2; ++x) {
      const rgb c = driver.Pixel(map, h + x, v + y);
      if (c == grey) continue;
      if (coloured > 0 && c != colour) return {'?', 0, 0, 0, 0, p.Outlined};
      colour = c;
      ++coloured;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  if (coloured == 0) return p;
  // A drawn square is solid: its bounding box is full.
  if (coloured != (right - left + 1) * (bottom - top + 1)) return {'?', 0, 0, 0, 0, p.Outlined};
  p.Colour = colour == red ? 'r' : colour == blue ? 'b' : '?';
  p.Left = left, p.Top = top, p.Right = right + 2, p.Bottom = bottom + 2;
  return p;
}

// The test network: "Source" (1 x 3) and "Target" (10 x 10), both with cells of side 25, and
// links from Source 0 into the Target cells that a test chooses, each with its weight.
struct small_network {
  set* Source = nullptr;
  set* Target = nullptr;
  unit* U() const { return SetMember(Source, 0); }
  link* Link(int q) const { return GetLink(U(), SetMember(Target, static_cast<int16_t>(q))); }
};

inline small_network network;

// Links Source 0 to Target unit q with weight w.
inline void Join(int q, float w) {
  CreateLink(w, w, SetMember(network.Target, static_cast<int16_t>(q)), network.U(), 0.0f);
}

class LinkMapTest : public ShellTest {
 protected:
  // Starts on the small network with Source 0 linked to each Target cell in weights (cell, w).
  void StartSmall(std::vector<std::pair<int, float>> weights) {
    on_test_build = [weights] {
      Squaresize = 25;
      network.Source = MakeSet("Source", 1, 3);
      network.Target = MakeSet("Target", 10, 10);
      for (const auto& [q, w] : weights) Join(q, w);
    };
    Start(test_experiment);
  }

  LinkMapWindow* OpenMap(bool to_set, const char* set_name, const char* designation) {
    return OpenLinkMap(to_set, set_name, designation, Main()->HWindow);
  }

  cell_picture Cell(TWindow* map, int q, int columns = 10) {
    return ReadCell(Driver(), map, q, columns);
  }

  // Whether the two windows' surfaces hold the same pixels.
  static bool SamePixels(const TWindow* one, const TWindow* other) {
    return one->Surface().Width() == other->Surface().Width() &&
           one->Surface().Pixels() == other->Surface().Pixels();
  }

  int OpenMaps() { return static_cast<int>(Driver().FindAll("Links").size()); }
};

}  // namespace vorn
