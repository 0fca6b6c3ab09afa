#pragma once
// Two views of a map's weights beside its grid, both opened from the Patterns window for the map
// and input of the experiment's declared patterns (model/patterns.h):
//
// The Components window tiles one small plane per feature (per member k of the input, up to the
// patterns' Columns), titled by the input unit's name: in plane k each cell of the map is grey by
// the weight of its link from input member k in the data's own units (OriginalValue of
// model/map_grid.h), white at the plane's smallest and black at its largest, the two values
// written under the plane. The cells lie as in the map's set window, hexagonal grids shifted.
//
// The Weight space window draws the patterns' rows as dots and each map unit's weight vector as
// a red point joined by a line to each grid neighbour at distance 1 (the four beside a
// rectangular cell, the six around a hexagonal one, across the edges of a torus too): in the
// plane of the first two features in the data's own units when the patterns have two, else in
// that of the patterns' first two principal components (model/principal_plane.h), found once
// when the window opens. The dots are coloured by label when there are at most eight labels (as
// they were named when the window opened), and a legend names them. The plot's range is that of the
// rows and the weights when the window opened, and grows (never shrinks) to take in a weight that
// leaves it.
//
// Both are drawing windows (pictures.h) and follow the run as set windows do: each cycle marks
// them stale, and they are drawn anew when next seen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/patterns.h"
#include "model/principal_plane.h"
#include "model/records.h"
#include "platform/platform.h"
#include "shell/open_windows.h"
#include "shell/pictures.h"

namespace vorn {

class ComponentsWindow;
class WeightSpaceWindow;

extern open_windows<ComponentsWindow> open_components_windows;
extern open_windows<WeightSpaceWindow> open_weight_spaces;

// Where the planes of a Components window lie: plane k's tile has its top-left corner at
// (Left(k), Top(k)); its title's text starts there, its cells' grid (cell_grid of cells.h, of
// side Side) at (Left(k) - 5, Top(k) + title_room - 5) so that its first cell's corner is at
// (Left(k), Top(k) + title_room), and its values' text follows the grid.
struct plane_layout {
  static constexpr int16_t margin = 8;       // around the tiles and between them
  static constexpr int16_t title_room = 10;  // the title's line above the cells
  static constexpr int16_t value_room = 12;  // the values' line below them
  int16_t Side = 0;                          // of a plane's cells
  int16_t Planes = 0;  // tiles laid: every feature, or as many as fit within the 16-bit surface
  int16_t Across = 1;  // tiles a row
  int16_t Width = 0;   // of a tile, without the margin
  int16_t Height = 0;
  int16_t GridWidth = 0;   // of a plane's cells, outlines included
  int16_t GridHeight = 0;  // of a plane's cells, outlines included

  int Left(int k) const { return margin + (k % Across) * (Width + margin); }
  int Top(int k) const { return margin + (k / Across) * (Height + margin); }
  int ContentWidth() const;
  int ContentHeight() const;
};
// The layout for features planes of map: cells of side 120 / (the longer of the map's rows and
// columns) + 1, held between 4 and the map's SquareSize (at least 4), about as many tiles a row
// as rows of tiles but no wider than 1200 pixels.
plane_layout LayOutPlanes(const set* map, int16_t features);

class ComponentsWindow : public listed_window<ComponentsWindow, open_components_windows> {
 public:
  ComponentsWindow(TWindow* parent, std::string_view title, const pattern_table& t);
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void UpdatePicture() override;
  static void Publish(ComponentsWindow*) {}

  set* Map() const { return map_; }
  const plane_layout& Layout() const { return layout_; }
  // Plane k's title (the input unit's name) and the smallest and largest weight it shows, in
  // original units, as last drawn.
  std::string PlaneTitle(int k) const;
  double Smallest(int k) const { return smallest_.at(static_cast<std::size_t>(k)); }
  double Largest(int k) const { return largest_.at(static_cast<std::size_t>(k)); }

 private:
  void Draw(dc_handle dc);
  set* map_;
  set* input_;
  plane_layout layout_;
  std::vector<double> smallest_;
  std::vector<double> largest_;
  drawing_window_entry drawing_{*this};
};

// The plane a Weight space window draws in: two features, or two principal components.
struct weight_plane {
  set* Input = nullptr;
  bool ByFeatures = false;  // two features in original units; else the principal plane
  principal_plane Principal;
  std::string XName, YName;  // what the axes are: the features' names, or "PC 1" and "PC 2"

  // Where values (the patterns' Columns values, or a weight vector's first Columns entries) lie.
  void Place(const double* values, double* x, double* y) const;
};
weight_plane WeightPlaneOf(const pattern_table& t);

class WeightSpaceWindow : public listed_window<WeightSpaceWindow, open_weight_spaces> {
 public:
  // The plot's square and where it lies in the window.
  static constexpr int16_t plot_left = 45;
  static constexpr int16_t plot_top = 10;
  static constexpr int16_t plot_side = 400;

  WeightSpaceWindow(TWindow* parent, std::string_view title, const pattern_table& t);
  void Paint(dc_handle paint_dc, paint_struct& ps) override;
  void UpdatePicture() override;
  static void Publish(WeightSpaceWindow*) {}

  set* Map() const { return table_.Map; }
  const weight_plane& Plane() const { return plane_; }
  // Pairs of map members joined by a line (the lower member first, each pair once).
  const std::vector<std::pair<int16_t, int16_t>>& Joined() const { return joined_; }
  // The pixel where a point of the plane is drawn: the plot's range mapped onto its square, x to
  // the right and y upward.
  int PixelX(double x) const;
  int PixelY(double y) const;
  // Where member i's weight vector lies in the plane now.
  void WeightAt(int16_t i, double* x, double* y) const;

 private:
  void Draw(dc_handle dc);
  // Takes in the current weights: the range grows to hold them.
  void Fit(const std::vector<double>& xs, const std::vector<double>& ys);
  // Where every member's weight vector lies now.
  void PlaceWeights(std::vector<double>* xs, std::vector<double>* ys) const;
  pattern_table table_;
  weight_plane plane_;
  std::vector<double> row_x_, row_y_;  // each pattern's place, found once
  std::vector<int> row_colour_;        // each pattern's colour in the legend, or -1
  std::vector<std::string> legend_;    // the labels coloured, in order of first appearance
  std::vector<std::pair<int16_t, int16_t>> joined_;
  double low_x_ = 0, high_x_ = 1, low_y_ = 0, high_y_ = 1;  // the plot's range
  drawing_window_entry drawing_{*this};
};

// Opens the Components or the Weight space window of the patterns' map; null when the table has
// no map or input (or there is no application).
ComponentsWindow* OpenComponentsWindow(const pattern_table& t);
WeightSpaceWindow* OpenWeightSpaceWindow(const pattern_table& t);

// Called after each cycle and after the network is restored: marks every open Components and
// Weight space window stale.
void UpdateMapPlanes();

// Start values, for tests.
void ResetMapPlanes();

}  // namespace vorn
