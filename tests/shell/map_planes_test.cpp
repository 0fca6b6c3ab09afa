// The views of a declared map beside its set window: a hexagonal map's cells shifted in every
// view that lays out its grid (and the mouse hitting the shifted cells), the Components window's
// planes in original units, and the Weight space window's rows, weights and grid lines.

#include "shell/map_planes.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "model/map_grid.h"
#include "model/map_measures.h"
#include "shell/cells.h"
#include "shell/patterns_window.h"
#include "shell/pictures.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell_test.h"

namespace vorn {
namespace {

constexpr rgb black = RGB(0, 0, 0);
constexpr rgb white = RGB(255, 255, 255);
constexpr rgb grey = RGB(192, 192, 192);
constexpr rgb red = RGB(255, 0, 0);

// A declared map "Map" of rows x columns fed by the input "Data" of the features named below;
// member i's weight from feature k is i + 10 k until a test changes it. A recall gives each map
// unit minus its squared distance to the pattern, so the nearest unit wins.
struct map_setup {
  int16_t Rows = 2, Columns = 3;
  map_grid Grid{grid_shape::hexagonal, grid_topology::flat};
  std::vector<const char*> Names{"length", "width"};
  std::vector<double> Offset{0, 0}, Scale{1, 1};
  std::vector<float> Values;   // the patterns, Names.size() values each
  std::vector<float> Weights;  // member i's from feature k at i x features + k, when given
  std::vector<const char*> Labels;
};
map_setup setup;
set* data_set = nullptr;
set* map_set = nullptr;

int16_t Features() { return static_cast<int16_t>(setup.Names.size()); }

link* LinkOf(int16_t member, int16_t feature) {
  for (link* l = map_set->Members[member]->Links; l != nullptr; l = l->Next)
    if (l->From->Index == feature) return l;
  return nullptr;
}

pattern_table MapTable() {
  return {data_set,
          map_set,
          static_cast<int16_t>(setup.Labels.size()),
          Features(),
          setup.Values.data(),
          setup.Labels.data()};
}
void MapRecall(int16_t p) {
  for (int16_t i = 0; i < map_set->Length; ++i) {
    double d = 0;
    for (int16_t k = 0; k < Features(); ++k) {
      const double x = setup.Values[p * Features() + k] - LinkOf(i, k)->Weight;
      d += x * x;
    }
    map_set->Members[i]->Output = static_cast<float>(-d);
  }
}
const patterns_declaration map_patterns{&MapTable, &MapRecall};
void MapBuild() {
  Squaresize = 25;
  data_set = MakeSet("Data", 1, Features());
  for (int16_t k = 0; k < Features(); ++k) SetUnitName(data_set->Members[k], setup.Names[k]);
  map_set = MakeSet("Map", setup.Rows, setup.Columns);
  ConnectSets(data_set, map_set, 0.0f, 0.0f);
  for (int16_t i = 0; i < map_set->Length; ++i)
    for (int16_t k = 0; k < Features(); ++k)
      LinkOf(i, k)->Weight =
          setup.Weights.empty() ? i + 10.0f * k : setup.Weights[i * Features() + k];
  SetMapGrid(map_set, setup.Grid);
  SetFeatureUnits(data_set, setup.Offset, setup.Scale);
}
// A cycle moves member 0 by +0.5 in every feature.
void MapRun() {
  for (int16_t k = 0; k < Features(); ++k) LinkOf(0, k)->Weight += 0.5f;
}
const experiment map_experiment{&MapBuild, &MapRun, &map_patterns};

class MapPlanesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    setup = map_setup{};
    setup.Values = {0, 0, 5, 50, 2, 12};
    setup.Labels = {"a", "b", "a"};
  }
  PatternsWindow* Patterns() {
    PatternsWindow* window = OpenPatternsWindow(Main());
    EXPECT_NE(window, nullptr);
    return window;
  }
  template <class W>
  W* Press(int16_t id, open_windows<W>& list) {
    EXPECT_TRUE(Driver().Press(Patterns(), id));
    return list.Newest();
  }
  std::string TempDir() {
    const std::string dir =
        std::filesystem::temp_directory_path() / ("vorn_map_planes_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("vorn_map_planes_" + std::to_string(getpid())));
    ShellTest::TearDown();
  }
};

// Hexagonal grids.

// The set window of a 2 x 2 hexagonal map of side 5 (a shift of 2): the outlines of the odd row
// start two pixels right of the even row's.
TEST_F(MapPlanesTest, AHexagonalSetWindowDrawsItsOddRowsHalfACellRight) {
  setup.Rows = 2;
  setup.Columns = 2;
  on_test_build = [] {
    MapBuild();
    map_set->SquareSize = 5;
  };
  Start(test_experiment);
  SetWindow* window = OpenSetWindowOf(1);
  ASSERT_NE(window, nullptr);
  std::string picture;
  for (int y = 4; y < 15; ++y) {
    for (int x = 4; x < 17; ++x) picture += Driver().Pixel(window, x, y) == black ? '#' : '.';
    picture += '\n';
  }
  EXPECT_EQ(picture,
            ".............\n"
            ".#########...\n"
            ".#...#...#...\n"
            ".#...#...#...\n"
            ".#...#...#...\n"
            ".###########.\n"  // the even row's bottom and the odd row's top
            "...#...#...#.\n"
            "...#...#...#.\n"
            "...#...#...#.\n"
            "...#########.\n"
            ".............\n");
}

// The mouse hits the cell drawn under it: Shift-left flips that unit, the hover shows it, and
// zooming keeps the half-cell shift (3 columns of side 25: the odd row starts at x = 17).
TEST_F(MapPlanesTest, TheMouseHitsTheShiftedCells) {
  on_test_build = MapBuild;
  Start(test_experiment);
  SetWindow* window = OpenSetWindowOf(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Attr.W, 3 * 24 + 38 + 12);
  const struct {
    int16_t X, Y;
    int Member;  // -1: nothing flips
  } cases[] = {{10, 35, -1}, {20, 35, 3}, {30, 35, 3}, {45, 35, 4}, {85, 35, 5}, {80, 10, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    for (int16_t i = 0; i < 6; ++i) map_set->Members[i]->Output = 0.0f;
    ASSERT_TRUE(
        Driver().Mouse(window, msg_left_button_down, key_left_button | key_shift, c.X, c.Y, 0));
    for (int16_t i = 0; i < 6; ++i)
      EXPECT_EQ(map_set->Members[i]->Output, i == c.Member ? 1.0f : 0.0f) << i;
    if (c.Member >= 0) EXPECT_EQ(Driver().Pixel(window, c.X, c.Y), red);
  }
  ASSERT_TRUE(Driver().Mouse(window, msg_mouse_move, key_left_button, 30, 35, 0));
  ASSERT_NE(UnitWindow2Unit, nullptr);
  EXPECT_EQ(UnitWindow2Unit->Index, 3);

  ASSERT_TRUE(App().Zoom(window->HWindow, 1, 6, 6, 1));
  ASSERT_EQ(window->Side(), 31);
  EXPECT_EQ(window->ContentWidth(), 3 * 30 + 38 + 15 - 2 * frame_metrics::sizing_border);
  EXPECT_EQ(Driver().Pixel(window, 5 + 15, 5 + 30), black);  // cell 3's corner
  EXPECT_NE(Driver().Pixel(window, 5, 5 + 31), black);
}

// The Winner map and the U-matrix lay the cells as the set window does; the U-matrix's scale
// moves right by the shift.
TEST_F(MapPlanesTest, EveryViewOfAHexagonalMapShiftsItsOddRows) {
  Start(map_experiment);
  SetWindow* set_window = OpenSetWindowOf(1);
  WinnerMapWindow* winners = Press(PatternsWindow::id_winner_map, open_winner_maps);
  UMatrixWindow* u = Press(PatternsWindow::id_u_matrix, open_u_matrices);
  ASSERT_NE(set_window, nullptr);
  ASSERT_NE(winners, nullptr);
  ASSERT_NE(u, nullptr);
  const cell_grid grid = GridOf(map_set);
  for (TWindow* w : std::vector<TWindow*>{set_window, winners, u}) {
    SCOPED_TRACE(w->Title());
    EXPECT_EQ(w->Attr.W, GridWindowWidth(map_set) + (w == u ? 26 : 0));
    for (int q = 0; q < grid.Cells; ++q) {
      EXPECT_EQ(Driver().Pixel(w, grid.Left(q), grid.Top(q) + 5), black) << q;
      // Left of a row's first cell lies the background.
      if (q % grid.Columns == 0)
        EXPECT_NE(Driver().Pixel(w, grid.Left(q) - 1, grid.Top(q) + 5), black) << q;
    }
  }
  // Pattern 1 (5, 50) is nearest member 5, (0, 0) and (2, 12) nearest 0 and 2.
  EXPECT_EQ(winners->CellText(5), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "b"}));
  // The scale's bar: its outline at 5 + 3 x 24 + 12 + 7.
  EXPECT_EQ(Driver().Pixel(u, 96, 20), black);
  EXPECT_NE(Driver().Pixel(u, 84, 20), black);
}

// Components.

// Plane k shades each cell by the weight from feature k in original units (offset + scale x w):
// black at the plane's largest, white at its smallest, the odd row shifted. The window is a
// drawing window and follows the run.
TEST_F(MapPlanesTest, ComponentPlanesShadeEachFeaturesWeightsInOriginalUnits) {
  setup.Offset = {100, 0};
  setup.Scale = {2, -1};
  Start(map_experiment);
  ComponentsWindow* c = Press(PatternsWindow::id_components, open_components_windows);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Title(), "Components");
  const plane_layout& layout = c->Layout();
  ASSERT_EQ(layout.Planes, 2);
  EXPECT_EQ(layout.Across, 2);
  EXPECT_EQ(layout.Side, 25);  // 120 / 3 + 1, held at the map's SquareSize
  EXPECT_EQ(c->PlaneTitle(0), "length");
  EXPECT_EQ(c->PlaneTitle(1), "width");
  // Feature 0: weights 0..5, shown 100..110; feature 1: weights 10..15, shown -10..-15.
  EXPECT_EQ(c->Smallest(0), 100.0);
  EXPECT_EQ(c->Largest(0), 110.0);
  EXPECT_EQ(c->Smallest(1), -15.0);
  EXPECT_EQ(c->Largest(1), -10.0);
  const cell_grid grid = GridOf(map_set, layout.Side);
  auto centre = [&](int k, int q) {
    const int x = layout.Left(k) - 5 + grid.Left(q) + 12;
    const int y = layout.Top(k) + plane_layout::title_room - 5 + grid.Top(q) + 12;
    return Driver().Pixel(c, x, y);
  };
  EXPECT_EQ(centre(0, 0), white);
  EXPECT_EQ(centre(0, 5), black);
  EXPECT_EQ(centre(1, 0), black);  // the scale of -1 turns the plane over
  EXPECT_EQ(centre(1, 5), white);
  EXPECT_EQ(centre(0, 2), RGB(153, 153, 153));  // 104 of 100..110: 255 x 0.6
  const int odd_left = layout.Left(0) + 12;     // cell 3's outline, half a cell in
  EXPECT_EQ(Driver().Pixel(c, odd_left, layout.Top(0) + plane_layout::title_room + 30), black);

  EXPECT_TRUE(IsDrawingWindow(c));
  RunCycles(Open(VornWindow::id_run, "Run"), "12");
  EXPECT_EQ(centre(0, 0), black);  // member 0 now at weight 6, shown 112
  EXPECT_EQ(c->Largest(0), 112.0);
}

// The layout keeps every tile within 1200 pixels across and the 16-bit surface down, laying as
// many planes as fit there.
TEST(PlaneLayoutTest, TilesStayWithinTheSurface) {
  const struct {
    int16_t Columns, Rows, Side, Features;
    int16_t PlaneSide, Across, Planes;
  } cases[] = {
      {10, 6, 20, 4, 13, 2, 4},          // 120 / 10 + 1
      {3, 2, 25, 2, 25, 2, 2},           // held at the map's own side
      {100, 100, 15, 1, 4, 1, 1},        // never below 4
      {25, 15, 15, 300, 5, 10, 300},     // 10 tiles of 101 + 8 pixels fit in 1200
      {25, 15, 15, 10000, 5, 10, 3510},  // 351 rows of 83 + 8 pixels fit in 32000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows) + ", " +
                 std::to_string(c.Features) + " features");
    set s{};
    s.ScreenMtrx[0] = c.Columns;
    s.ScreenMtrx[1] = c.Rows;
    s.SquareSize = c.Side;
    s.Length = static_cast<int16_t>(c.Columns * c.Rows);
    const plane_layout layout = LayOutPlanes(&s, c.Features);
    EXPECT_EQ(layout.Side, c.PlaneSide);
    EXPECT_EQ(layout.Across, c.Across);
    EXPECT_EQ(layout.Planes, c.Planes);
    EXPECT_LE(layout.ContentWidth(), 1200);
    EXPECT_LE(layout.ContentHeight(), 32000);
  }
}

// Weight space.

// Two features: the rows and weights in original units, each unit joined to its neighbours at
// distance 1 (no diagonals on a rectangular grid, six around on a hexagonal one, across the
// edges of a torus).
TEST_F(MapPlanesTest, TheWeightSpaceJoinsEachUnitToItsNearestGridNeighbours) {
  using pairs = std::vector<std::pair<int16_t, int16_t>>;
  const struct {
    map_grid Grid;
    int16_t Rows, Columns;
    pairs Joined;
  } cases[] = {
      {{grid_shape::rectangular, grid_topology::flat}, 2, 2, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}},
      {{grid_shape::hexagonal, grid_topology::flat},
       2,
       2,
       {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}}},
      {{grid_shape::rectangular, grid_topology::toroidal}, 1, 3, {{0, 1}, {0, 2}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rows) + " x " + std::to_string(c.Columns));
    TearDown();
    SetUp();
    setup.Grid = c.Grid;
    setup.Rows = c.Rows;
    setup.Columns = c.Columns;
    Start(map_experiment);
    WeightSpaceWindow* w = OpenWeightSpaceWindow(MapTable());
    ASSERT_NE(w, nullptr);
    pairs joined = w->Joined();
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, c.Joined);
  }
}

TEST_F(MapPlanesTest, TheWeightSpaceDrawsRowsAndWeightsAndFollowsTheRun) {
  setup.Rows = 2;
  setup.Columns = 2;
  setup.Grid = {grid_shape::rectangular, grid_topology::flat};
  setup.Offset = {1, 0};
  setup.Scale = {2, 1};
  setup.Values = {0.25f, 0.75f, 2, 3, -1, 2};
  // The members at the corners of the unit square: 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (1, 1).
  setup.Weights = {0, 0, 1, 0, 0, 1, 1, 1};
  Start(map_experiment);
  WeightSpaceWindow* w = Press(PatternsWindow::id_weight_space, open_weight_spaces);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title(), "Weight space");
  const weight_plane& plane = w->Plane();
  EXPECT_TRUE(plane.ByFeatures);
  EXPECT_EQ(plane.XName, "length");
  EXPECT_EQ(plane.YName, "width");
  // Member 3 is shown at (1 + 2 x 1, 1).
  double x = 0, y = 0;
  w->WeightAt(3, &x, &y);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(3), w->PixelY(1)), red);
  // Row 1 (2, 3), shown (5, 3), has label "b", the second colour: green.
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(5), w->PixelY(3)), RGB(0, 150, 0));
  // Members 0 and 1 are joined (a line along y = 0); 0 and 3, diagonal, are not.
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(2), w->PixelY(0)), black);
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(2), w->PixelY(0.5)), white);

  // A cycle moves member 0 to (0.5, 0.5), shown (2, 0.5); the range stays.
  const int before = w->PixelX(3);
  RunCycles(Open(VornWindow::id_run, "Run"), "1");
  w->WeightAt(0, &x, &y);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(2), w->PixelY(0.5)), red);
  EXPECT_EQ(w->PixelX(3), before);

  // The picture that leaves VORN is the surface: ImageMagick reads the unit's red.
  const std::string path = TempDir() + "/weight_space.png";
  ASSERT_TRUE(SavePicture(*w, path, Main()));
  char command[512];
  std::snprintf(command, sizeof command,
                "convert '%s' -format '%%[pixel:p{%d,%d}]' info:", path.c_str(), w->PixelX(2),
                w->PixelY(0.5));
  FILE* pipe = popen(command, "r");
  ASSERT_NE(pipe, nullptr);
  char read[64] = {};
  const std::size_t n = std::fread(read, 1, sizeof read - 1, pipe);
  pclose(pipe);
  const std::string pixel(read, n);
  EXPECT_TRUE(pixel == "red" || pixel == "srgb(255,0,0)") << pixel;
}

// More than two features: the plane of the first two principal components of the rows.
TEST_F(MapPlanesTest, ManyFeaturesAreShownInThePrincipalPlane) {
  setup.Names = {"a", "b", "c"};
  setup.Offset = {0, 0, 0};
  setup.Scale = {1, 1, 1};
  // Rows along (1, 1, 0) mostly, then along z.
  setup.Values = {-3, -3, 0, 3, 3, 0, 0, 0, 1, 0, 0, -1};
  setup.Labels = {"p", "q", "r", "s"};
  Start(map_experiment);
  WeightSpaceWindow* w = OpenWeightSpaceWindow(MapTable());
  ASSERT_NE(w, nullptr);
  const weight_plane& plane = w->Plane();
  EXPECT_FALSE(plane.ByFeatures);
  EXPECT_EQ(plane.XName, "PC 1");
  EXPECT_NEAR(plane.Principal.First[0], 1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(plane.Principal.First[1], 1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(std::fabs(plane.Principal.Second[2]), 1, 1e-9);
  // Member 2: weights (2, 12, 22), 14 / sqrt(2) along the first component.
  double x = 0, y = 0;
  w->WeightAt(2, &x, &y);
  EXPECT_NEAR(x, 14 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(std::fabs(y), 22, 1e-9);
  EXPECT_EQ(Driver().Pixel(w, w->PixelX(x), w->PixelY(y)), red);
}

}  // namespace
}  // namespace vorn
