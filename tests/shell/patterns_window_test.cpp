// The Patterns window, the Winner map and the U-matrix: offered only for an experiment that
// declares patterns, titled and laid out like set windows, cell texts cut with "…" inside their
// cells, greys from hand-worked U-matrix values, a refresh every "Every:" cycles during a run,
// and a presentation that leaves the next cycle as if nothing had been presented.

#include "shell/patterns_window.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/pattern_labels.h"
#include "experiment/experiment.h"
#include "model/random.h"
#include "shell/cells.h"
#include "shell/mouse.h"
#include "shell/session.h"
#include "shell/set_windows.h"
#include "shell_test.h"

namespace vorn {
namespace {

constexpr rgb black = RGB(0, 0, 0);
constexpr rgb grey = RGB(192, 192, 192);

// A small declared map: Map has 1 row of `columns` cells of side 25, fed by a one-unit In
// whose patterns are the values below; cell c's weight is weights[c], so pattern value x is won
// by the cell of greatest x * weight.
set* small_in = nullptr;
set* small_map = nullptr;
int16_t small_rows = 1;
int16_t small_columns = 3;
std::vector<float> small_weights;
std::vector<float> small_values;
std::vector<const char*> small_labels;
int recalls = 0;

pattern_table SmallTable() {
  return {small_in, small_map,           static_cast<int16_t>(small_values.size()),
          1,        small_values.data(), small_labels.data()};
}
void SmallRecall(int16_t p) {
  ++recalls;
  small_in->Members[0]->Output = small_values[p];
  PutWeightedSums(small_map, 0);
}
const patterns_declaration small_patterns{&SmallTable, &SmallRecall};
void SmallBuild() {
  Squaresize = 25;
  small_in = MakeSet("In", 1, 1);
  small_map = MakeSet("Small", small_rows, small_columns);
  ConnectSets(small_in, small_map, 0.0f, 0.0f);
  for (int16_t c = 0; c < small_map->Length; ++c)
    small_map->Members[c]->Links->Weight = small_weights[c % small_weights.size()];
}
void SmallRun() {}
const experiment small_experiment{&SmallBuild, &SmallRun, &small_patterns};

class PatternsWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    small_rows = 1;
    small_columns = 3;
    small_weights = {1.0f, 2.0f, -1.0f};
    small_values = {1, 2, 3, 4, 5, -1};
    small_labels = {"a", "b", "c", "d", "e", "western"};
    recalls = 0;
  }

  PatternsWindow* Patterns() {
    PatternsWindow* window = OpenPatternsWindow(Main());
    EXPECT_NE(window, nullptr);
    return window;
  }
  WinnerMapWindow* WinnerMap(PatternsWindow* patterns) {
    EXPECT_TRUE(Driver().Press(patterns, PatternsWindow::id_winner_map));
    return open_winner_maps.Newest();
  }
  UMatrixWindow* UMatrixOf(PatternsWindow* patterns) {
    EXPECT_TRUE(Driver().Press(patterns, PatternsWindow::id_u_matrix));
    return open_u_matrices.Newest();
  }
};

TEST_F(PatternsWindowTest, AnExperimentWithoutPatternsIsOfferedNone) {
  Start(test_experiment);
  EXPECT_EQ(OpenPatternsWindow(Main()), nullptr);
  EXPECT_EQ(Driver().Find("Patterns"), nullptr);
}

TEST_F(PatternsWindowTest, TheBuiltInMapsWindowsAndErrors) {
  Start();
  PatternsWindow* patterns = Patterns();
  ASSERT_NE(patterns, nullptr);
  EXPECT_EQ(patterns->Title(), "Patterns");
  auto* list = static_cast<TListBox*>(patterns->Control(PatternsWindow::id_list));
  ASSERT_EQ(list->GetCount(), 14);
  EXPECT_EQ(list->GetString(0), "0: 0");
  EXPECT_EQ(list->GetString(13), "13: 13");
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_every), "100");
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_u_set), "OutputSet");

  RunCycles(Open(VornWindow::id_run, "Run"), "300");
  RefreshMapViews();
  const map_measures m = MeasureMap(builtin_patterns);
  char qe[32], te[32];
  std::snprintf(qe, sizeof qe, "QE: %.4f", m.QE);
  std::snprintf(te, sizeof te, "TE: %.4f", m.TE);
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_qe), qe);
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_te), te);

  WinnerMapWindow* winners = WinnerMap(patterns);
  ASSERT_NE(winners, nullptr);
  EXPECT_EQ(winners->Title(), "Winner map OutputSet");
  EXPECT_EQ(winners->Attr.W, 278);  // as OutputSet's set window: 10 x 24 + 38 by 10 x 24 + 53
  EXPECT_EQ(winners->Attr.H, 293);
  for (int q = 0; q < 100; ++q) {
    std::string labels;
    for (int16_t p : m.Winners.Won[q]) labels += std::to_string(p) + " ";
    EXPECT_EQ(winners->CellText(q), WinnerCellLines(m.Winners.Won[q].size(), labels, {4, 2})) << q;
  }

  UMatrixWindow* u = UMatrixOf(patterns);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Title(), "U-matrix OutputSet");
  EXPECT_EQ(u->Attr.H, 293);
  EXPECT_EQ(u->From(), InputSet);
  EXPECT_EQ(u->Shown().Values, m.U.Values);

  // A set that takes no links, or no set at all: an error box, no window.
  Driver().ClearBoxes();
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_u_set, "InputSet"));
  EXPECT_EQ(UMatrixOf(patterns), u);
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_u_set, "Nothing"));
  EXPECT_EQ(UMatrixOf(patterns), u);
  EXPECT_EQ(Driver().Boxes().size(), 2u);
}

TEST_F(PatternsWindowTest, CellTextsAreCutWithAnEllipsis) {
  struct fit_case {
    const char* Words;
    cell_text_room Room;
    std::vector<std::string> Lines;
  };
  const fit_case cases[] = {
      {"3 12", {4, 2}, {"3 12"}},
      {"0 5 9", {4, 2}, {"0 5", "9"}},
      {"a b c d e", {4, 2}, {"a b", "c d\xE2\x80\xA6"}},
      {"elephant", {4, 2}, {"ele\xE2\x80\xA6"}},
      {"1 22 333 4444", {4, 2}, {"1 22", "333\xE2\x80\xA6"}},
      {"10 11 12", {2, 1}, {"1\xE2\x80\xA6"}},
      {"\xC3\xA9t\xC3\xA9 x", {4, 1}, {"\xC3\xA9t\xC3\xA9\xE2\x80\xA6"}},
      {"  a  ", {4, 2}, {"a"}},
      {"", {4, 2}, {}},
      {"a", {0, 2}, {}},
  };
  for (const fit_case& c : cases) {
    EXPECT_EQ(CellTextLines(c.Words, c.Room), c.Lines) << c.Words;
  }
  EXPECT_EQ(TextRoom(25).Chars, 4);
  EXPECT_EQ(TextRoom(25).Lines, 2);
  EXPECT_EQ(TextRoom(15).Chars, 2);
  EXPECT_EQ(TextRoom(15).Lines, 1);
  EXPECT_EQ(TextRoom(2).Lines, 0);
}

// Cell 1 (weight 2) wins a to e, cell 2 (weight -1) wins "western", cell 0 nothing. The text stays
// inside each cell's interior: every pixel of cell 0 and of the outlines is as an empty cell's.
TEST_F(PatternsWindowTest, TheWinnerMapListsEachCellsLabelsInsideTheCell) {
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  WinnerMapWindow* winners = WinnerMap(patterns);
  ASSERT_NE(winners, nullptr);
  EXPECT_EQ(winners->Title(), "Winner map Small");
  EXPECT_TRUE(winners->CellText(0).empty());
  EXPECT_EQ(winners->CellText(1), (std::vector<std::string>{"\xC3\x97"
                                                            "5",
                                                            "a b\xE2\x80\xA6"}));
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "wes\xE2\x80\xA6"}));

  const cell_grid grid = GridOf(small_map);
  for (int q = 0; q < 3; ++q) {
    int ink = 0;
    for (int y = grid.Top(q); y < grid.Top(q) + 25; ++y) {
      for (int x = grid.Left(q); x < grid.Left(q) + 25; ++x) {
        const bool outline = x == grid.Left(q) || y == grid.Top(q) || x == grid.Left(q) + 24 ||
                             y == grid.Top(q) + 24;
        const rgb pixel = Driver().Pixel(winners, x, y);
        if (outline) {
          EXPECT_EQ(pixel, black) << q << " " << x << " " << y;
        } else if (pixel == black) {
          ++ink;
        } else {
          EXPECT_EQ(pixel, grey) << q << " " << x << " " << y;
        }
      }
    }
    EXPECT_EQ(ink > 0, q != 0) << q;
  }

  // Renaming the chosen pattern shows at once.
  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 5));
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_label), "western");
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_label, "W"));
  EXPECT_EQ(PatternLabel(5), "W");
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "W"}));
  auto* list = static_cast<TListBox*>(patterns->Control(PatternsWindow::id_list));
  EXPECT_EQ(list->GetString(5), "5: W");
  EXPECT_EQ(list->GetSelIndex(), 5);
}

// A loaded state's labels, and the declared ones "Start over" puts back, show at once in the list,
// the "Label:" field and the Winner map.
TEST_F(PatternsWindowTest, AWinnerCellShowsItsCountThenItsLabels) {
  const struct {
    std::size_t Wins;
    const char* Labels;
    cell_text_room Room;
    std::vector<std::string> Lines;
  } cases[] = {
      {0, "", {4, 2}, {}},
      {3,
       "a b c",
       {4, 2},
       {"\xC3\x97"
        "3",
        "a b\xE2\x80\xA6"}},
      {1,
       "western",
       {8, 3},
       {"\xC3\x97"
        "1",
        "western"}},
      {3,
       "a b c",
       {4, 1},
       {"\xC3\x97"
        "3"}},
      {120, "x", {2, 1}, {"\xC3\x97\xE2\x80\xA6"}},
      {2, "a b", {0, 2}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Labels);
    EXPECT_EQ(WinnerCellLines(c.Wins, c.Labels, c.Room), c.Lines);
  }
  EXPECT_EQ(TextScale(47), 1);
  EXPECT_EQ(TextScale(48), 2);
  EXPECT_EQ(TextRoom(48, 2).Chars, 4);
  EXPECT_EQ(TextRoom(48, 2).Lines, 2);
}

// Holding the left button over a cell lists every label it wins, whole, in a hover window; it
// follows the pointer from cell to cell and goes when the button is let go or off the cells.
TEST_F(PatternsWindowTest, HoldingTheButtonOverACellListsItsLabelsWhole) {
  Start(small_experiment);
  WinnerMapWindow* winners = WinnerMap(Patterns());
  ASSERT_NE(winners, nullptr);
  const cell_grid grid = GridOf(small_map);
  auto hover_lines = [this]() {
    std::vector<std::string> lines;
    TWindow* hover = Driver().Find("Labels");
    if (hover == nullptr) return lines;
    EXPECT_EQ(hover->HWindow, U_Wind);
    for (const auto& c : hover->Controls()) {
      lines.push_back(c->Text());
      EXPECT_LE(TextWidth(c->Text()), c->Attr.W) << c->Text();  // whole, not cut
    }
    return lines;
  };
  const auto at = [&grid](int q) {
    return std::pair<int16_t, int16_t>(Clamp16(grid.Left(q) + 12), Clamp16(grid.Top(q) + 12));
  };
  ASSERT_TRUE(
      Driver().Mouse(winners, msg_left_button_down, key_left_button, at(1).first, at(1).second, 0));
  EXPECT_EQ(hover_lines(), (std::vector<std::string>{"Small 1: \xC3\x97"
                                                     "5",
                                                     "a", "b", "c", "d", "e"}));
  ASSERT_TRUE(
      Driver().Mouse(winners, msg_mouse_move, key_left_button, at(2).first, at(2).second, 0));
  EXPECT_EQ(hover_lines(), (std::vector<std::string>{"Small 2: \xC3\x97"
                                                     "1",
                                                     "western"}));
  EXPECT_EQ(Driver().FindAll("Labels").size(), 1u);
  ASSERT_TRUE(Driver().Mouse(winners, msg_left_button_up, 0, at(2).first, at(2).second, 0));
  EXPECT_TRUE(hover_lines().empty());
  ASSERT_TRUE(
      Driver().Mouse(winners, msg_left_button_down, key_left_button, at(0).first, at(0).second, 0));
  EXPECT_EQ(hover_lines(), (std::vector<std::string>{"Small 0: \xC3\x97"
                                                     "0"}));
  ASSERT_TRUE(Driver().Mouse(winners, msg_mouse_move, key_left_button, 2, 2, 0));
  EXPECT_TRUE(hover_lines().empty());
}

// Zoomed until the cells are large enough, the text is drawn in the large font: every pixel of
// a glyph as 2 x 2, so every run of ink along a row is of even length.
TEST_F(PatternsWindowTest, LargeCellsAreWrittenInTheLargeFont) {
  Start(small_experiment);
  WinnerMapWindow* winners = WinnerMap(Patterns());
  ASSERT_NE(winners, nullptr);
  for (int step = 0; step < 20 && winners->Side() < large_text_side; ++step)
    ASSERT_TRUE(App().Zoom(winners->HWindow, 1, 40, 20, 1000));
  const int16_t side = winners->Side();
  ASSERT_GE(side, large_text_side);
  EXPECT_EQ(winners->CellText(1), WinnerCellLines(5, "a b c d e", TextRoom(side, 2)));
  const cell_grid grid = GridOf(small_map, side);
  int ink = 0;
  for (int y = grid.Top(1) + 1; y < grid.Top(1) + side - 1; ++y) {
    int run = 0;
    for (int x = grid.Left(1) + 1; x < grid.Left(1) + side; ++x) {
      const bool black_here = x < grid.Left(1) + side - 1 && Driver().Pixel(winners, x, y) == black;
      if (black_here) {
        ++run;
        ++ink;
      } else if (run > 0) {
        EXPECT_EQ(run % 2, 0) << x << " " << y;
        run = 0;
      }
    }
  }
  EXPECT_GT(ink, 0);
}

// Declared as won by the smallest Output, the same map gives cell 2 (weight -1) every positive
// value and cell 1 (weight 2) the negative one: the Winner map and the errors follow the rule.
TEST_F(PatternsWindowTest, TheWinnerMapFollowsTheDeclaredRule) {
  const patterns_declaration smallest{&SmallTable, &SmallRecall, {0, false}};
  const experiment smallest_experiment{&SmallBuild, &SmallRun, &smallest};
  Start(smallest_experiment);
  PatternsWindow* patterns = Patterns();
  WinnerMapWindow* winners = WinnerMap(patterns);
  ASSERT_NE(winners, nullptr);
  EXPECT_TRUE(winners->CellText(0).empty());
  EXPECT_EQ(winners->CellText(1), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "wes\xE2\x80\xA6"}));
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "5",
                                                            "a b\xE2\x80\xA6"}));
  // QE: the patterns 1 to 5 against weight -1 and -1 against weight 2: (2+3+4+5+6+3) / 6.
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_qe), "QE: 3.8333");
}

TEST_F(PatternsWindowTest, LabelsPutBackFromOutsideShowAtOnce) {
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  WinnerMapWindow* winners = WinnerMap(patterns);
  ASSERT_NE(winners, nullptr);
  auto* list = static_cast<TListBox*>(patterns->Control(PatternsWindow::id_list));
  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 5));
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_label, "W"));
  const std::string path = "/tmp/vorn-labels-test-" + std::to_string(::getpid()) + ".vorn";
  std::string why;
  ASSERT_TRUE(SaveSession(path, "VORN", &why)) << why;
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_label, "V"));
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "V"}));

  std::vector<std::string> notes;
  ASSERT_TRUE(LoadSession(path, false, &notes, &why)) << why;
  std::remove(path.c_str());
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(list->GetString(5), "5: W");
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_label), "W");
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "W"}));

  ASSERT_TRUE(StartOver(&why)) << why;
  EXPECT_EQ(list->GetString(5), "5: western");
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_label), "western");
  EXPECT_EQ(winners->CellText(2), (std::vector<std::string>{"\xC3\x97"
                                                            "1",
                                                            "wes\xE2\x80\xA6"}));
}

// Weights 0, 1, 3 and 4 on one row: cell distances to the neighbours are 1, 1 and 2, 2 and 1,
// 1, so U = 1, 1.5, 1.5, 1: greys 255, 0, 0, 255; weights 0, 1, 3: U = 1, 1.5, 2: 255, 128, 0.
TEST_F(PatternsWindowTest, UMatrixGreysFollowTheHandWorkedValues) {
  struct grey_case {
    std::vector<float> Weights;
    std::vector<double> U;
    std::vector<int> Greys;
  };
  const grey_case cases[] = {{{0, 1, 3, 4}, {1, 1.5, 1.5, 1}, {255, 0, 0, 255}},
                             {{0, 1, 3}, {1, 1.5, 2}, {255, 128, 0}},
                             {{2}, {0}, {255}}};
  for (const grey_case& c : cases) {
    SCOPED_TRACE(c.Weights.size());
    TearDown();
    SetUp();
    small_weights = c.Weights;
    small_columns = static_cast<int16_t>(c.Weights.size());
    Start(small_experiment);
    UMatrixWindow* u = UMatrixOf(Patterns());
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Title(), "U-matrix Small");
    ASSERT_EQ(u->Shown().Values.size(), c.U.size());
    const cell_grid grid = GridOf(small_map);
    for (std::size_t q = 0; q < c.U.size(); ++q) {
      EXPECT_NEAR(u->Shown().Values[q], c.U[q], 1e-12) << q;
      const auto level = static_cast<uint8_t>(c.Greys[q]);
      EXPECT_EQ(Driver().Pixel(u, grid.Left(q) + 12, grid.Top(q) + 12), RGB(level, level, level))
          << q;
      EXPECT_EQ(Driver().Pixel(u, grid.Left(q), grid.Top(q) + 12), black) << q;
    }
    // The scale: black at its top, white at its bottom.
    const int bar = 5 + small_columns * 24 + 7 + 5;
    EXPECT_EQ(Driver().Pixel(u, bar, 6), black);
    EXPECT_EQ(Driver().Pixel(u, bar, 5 + 24 - 1), RGB(255, 255, 255));
  }
}

// The map views zoom as set windows do: whole pixels per cell, the cells where the grid of the
// zoomed side puts them (the U-matrix's scale beside it), the winner map's labels cut to the
// larger or smaller room, a refresh drawn at the zoomed side, and back at the map's own side the
// very picture the window opened with.
TEST_F(PatternsWindowTest, TheMapViewsZoomAsSetWindowsDo) {
  small_weights = {0.0f, 2.0f, -1.0f, 3.0f};
  small_columns = 4;
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  WinnerMapWindow* winners = WinnerMap(patterns);
  UMatrixWindow* u = UMatrixOf(patterns);
  ASSERT_NE(winners, nullptr);
  ASSERT_NE(u, nullptr);
  const std::vector<rgb> winners_at_100 = winners->Surface().Pixels();
  const std::vector<rgb> u_at_100 = u->Surface().Pixels();
  const int16_t u_width = u->ContentWidth();
  struct zoom_case {
    int Steps;     // from the level before
    int16_t Side;  // of the cells then
    std::vector<std::string> Cell3;
  };
  // Cell 3 wins the positive patterns: "a b c d e".
  const zoom_case cases[] = {
      {1,
       31,
       {"\xC3\x97"
        "5",
        "a b c", "d e"}},
      {-2,
       20,
       {"\xC3\x97"
        "5",
        "a \xE2\x80\xA6"}},
      {-1,
       16,
       {"\xC3\x97"
        "5"}},
  };
  for (const zoom_case& c : cases) {
    SCOPED_TRACE(c.Side);
    ASSERT_TRUE(App().Zoom(winners->HWindow, Clamp16(c.Steps), 40, 20, 1000));
    ASSERT_TRUE(App().Zoom(u->HWindow, Clamp16(c.Steps), 40, 20, 1000));
    ASSERT_EQ(winners->Side(), c.Side);
    ASSERT_EQ(u->Side(), c.Side);
    EXPECT_EQ(winners->ContentWidth(), 4 * (c.Side - 1) + 38 - 6);
    EXPECT_EQ(u->ContentWidth(), 4 * (c.Side - 1) + 38 + 26 - 6);
    EXPECT_EQ(winners->CellText(3), c.Cell3);
    RefreshMapViews();
    const cell_grid grid = GridOf(small_map, c.Side);
    for (int q = 0; q < 4; ++q) {
      const uint8_t level = UMatrixGrey(u->Shown(), u->Shown().Values[q]);
      for (TWindow* view : {static_cast<TWindow*>(winners), static_cast<TWindow*>(u)}) {
        EXPECT_EQ(Driver().Pixel(view, grid.Left(q), grid.Top(q) + 3), black) << q;
        EXPECT_EQ(Driver().Pixel(view, grid.Left(q) + c.Side - 1, grid.Top(q) + 3), black) << q;
        EXPECT_EQ(Driver().Pixel(view, grid.Left(q) + 3, grid.Top(q) + c.Side - 1), black) << q;
      }
      EXPECT_EQ(Driver().Pixel(winners, grid.Left(q) + 1, grid.Top(q) + 1), grey) << q;
      EXPECT_EQ(Driver().Pixel(u, grid.Left(q) + 1, grid.Top(q) + 1), RGB(level, level, level))
          << q;
    }
    // The scale starts 7 pixels right of the grid.
    EXPECT_EQ(Driver().Pixel(u, 5 + 4 * (c.Side - 1) + 7, 6), black);
  }
  ASSERT_TRUE(App().Zoom(winners->HWindow, 2, 40, 20, 1000));
  ASSERT_TRUE(App().Zoom(u->HWindow, 2, 40, 20, 1000));
  EXPECT_EQ(winners->Side(), 25);
  EXPECT_EQ(u->ContentWidth(), u_width);
  EXPECT_TRUE(winners->Surface().Pixels() == winners_at_100);
  EXPECT_TRUE(u->Surface().Pixels() == u_at_100);
}

// "Every:" counts from each run's start, and a run's last cycle is shown measured.
TEST_F(PatternsWindowTest, TheViewsAreRefreshedEveryNCyclesOfARunAndAtItsEnd) {
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  const int rows = static_cast<int>(small_values.size());
  EXPECT_EQ(recalls, rows);  // measured when opened
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_every, "5"));
  EXPECT_EQ(MapViewsEvery(), 5);
  WinnerMapWindow* winners = WinnerMap(patterns);
  TWindow* run = Open(VornWindow::id_run, "Run");
  const struct {
    const char* Every;
    const char* Count;
    int Measured;  // times every pattern was recalled
  } cases[] = {
      {"5", "12", 3},                  // after cycles 5 and 10, and at the end
      {"5", "10", 2},                  // the end was measured already
      {"5", "3", 1},                   // two short runs: each counts from its own start
      {"5", "3", 1},  {"0", "20", 1},  // none during the run, the end only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Every) + " " + c.Count);
    ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_every, c.Every));
    recalls = 0;
    RunCycles(run, c.Count);
    EXPECT_EQ(recalls, c.Measured * rows);
  }
  // What a refresh shows is the map as it is then.
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_every, "5"));
  EXPECT_EQ(winners->CellText(0).size(), 0u);
  small_map->Members[0]->Links->Weight = 9.0f;
  RunCycles(run, "2");
  EXPECT_EQ(winners->CellText(0), (std::vector<std::string>{"\xC3\x97"
                                                            "5",
                                                            "a b\xE2\x80\xA6"}));
}

// A fingerprint of everything a cycle may read or change: every feature and weight, the
// generator and the counters, bit for bit.
std::vector<uint32_t> Fingerprint() {
  std::vector<uint32_t> bits;
  auto add = [&bits](float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    bits.push_back(b);
  };
  for (int i = 0; i < currentset; ++i) {
    for (int16_t k = 0; k < SetArray[i]->Length; ++k) {
      unit* u = SetArray[i]->Members[k];
      for (float f : {u->Output, u->Netinput, u->Free1, u->Free2, u->Free3}) add(f);
      for (const link* l = u->Links; l != nullptr; l = l->Next)
        for (float f : std::initializer_list<float>{l->Weight, l->Free1, l->Free2, l->Free3})
          add(f);
    }
  }
  bits.push_back(RandomState());
  bits.push_back(static_cast<uint32_t>(AllCycles));
  return bits;
}

std::vector<float> Weights() {
  std::vector<float> weights;
  for (int i = 0; i < currentset; ++i) {
    for (int16_t k = 0; k < SetArray[i]->Length; ++k) {
      for (const link* l = SetArray[i]->Members[k]->Links; l != nullptr; l = l->Next)
        weights.push_back(l->Weight);
    }
  }
  return weights;
}

TEST_F(PatternsWindowTest, PresentingChangesNothingTheNextCycleReads) {
  // Without a presentation: 40 cycles, the fingerprint, one more, the fingerprint. Both sessions
  // take one seed, so that they build the same network whatever the clock says.
  SetSeed(2024u);
  Start();
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "40");
  const std::vector<uint32_t> before = Fingerprint();
  RunCycles(run, "1");
  const std::vector<uint32_t> after = Fingerprint();

  TearDown();
  SetUp();
  SetSeed(2024u);
  Start();
  run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "40");
  ASSERT_EQ(Fingerprint(), before);
  PatternsWindow* patterns = Patterns();
  Open(VornWindow::id_sets, "Sets");
  ASSERT_TRUE(
      Driver().DoubleClick(Driver().Find("Sets"), SetsWindow::id_list, 1));  // OutputSet's window
  TWindow* set_window = Driver().Find("OutputSet");
  ASSERT_NE(set_window, nullptr);
  const std::vector<rgb> shown = set_window->Surface().Pixels();
  const uint32_t generator = RandomState();
  const std::vector<float> weights = Weights();
  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 7));
  ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_present));
  // The pattern is in: InputSet holds animal 7 and the set window shows the map's answer.
  for (int16_t i = 0; i < nr_features; ++i)
    EXPECT_EQ(InputSet->Members[i]->Output, InputPatterns[7][i]) << i;
  EXPECT_NE(set_window->Surface().Pixels(), shown);
  EXPECT_EQ(Weights(), weights);
  EXPECT_EQ(RandomState(), generator);
  EXPECT_EQ(AllCycles, 41);
  ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_present));  // twice: still one look
  RunCycles(run, "1");
  EXPECT_EQ(Fingerprint(), after);
  SetSeed(std::nullopt);
}

// After a presentation, a unit changed by hand keeps its new value through the next cycle's
// putting back; the others go back.
TEST_F(PatternsWindowTest, AChangeMadeDuringAPresentationStays) {
  Start(small_experiment);
  small_in->Members[0]->Output = 0.5f;
  small_map->Members[0]->Output = 0.25f;
  ASSERT_TRUE(PresentPattern(small_patterns, 2));
  EXPECT_EQ(small_in->Members[0]->Output, 3.0f);
  small_map->Members[1]->Output = -7.0f;
  EXPECT_FALSE(PresentPattern(small_patterns, 6));
  EXPECT_FALSE(PresentPattern(small_patterns, -1));
  EndPresentation();
  EXPECT_EQ(small_in->Members[0]->Output, 0.5f);
  EXPECT_EQ(small_map->Members[0]->Output, 0.25f);
  EXPECT_EQ(small_map->Members[1]->Output, -7.0f);
}

// Up to 1000 patterns are listed one by one; past that each label once with its count. Choosing
// a label presents its first pattern, and typing renames every pattern of that label.
TEST_F(PatternsWindowTest, ManyPatternsAreListedByLabel) {
  const char* const names[] = {"y", "z", "x"};
  small_values.assign(1001, 0.0f);
  small_labels.assign(1001, nullptr);
  for (std::size_t p = 0; p < small_values.size(); ++p) {
    small_values[p] = static_cast<float>(p);
    // y first at pattern 4, so that a label's entry is not simply its pattern's number.
    small_labels[p] = p < 4 ? "x" : names[(p - 4) % 3];
  }
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  ASSERT_NE(patterns, nullptr);
  auto* list = static_cast<TListBox*>(patterns->Control(PatternsWindow::id_list));
  EXPECT_EQ(list->Entries(), std::vector<std::string>({"x \xC3\x97"
                                                       "336",
                                                       "y \xC3\x97"
                                                       "333",
                                                       "z \xC3\x97"
                                                       "332"}));
  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 2));
  EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_label), "z");
  ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_present));
  EXPECT_EQ(small_in->Members[0]->Output, 5.0f);  // z's first pattern
  EndPresentation();

  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 1));
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_label, "w"));
  EXPECT_EQ(list->GetString(1),
            "w \xC3\x97"
            "333");
  for (int16_t p : {4, 7, 1000}) EXPECT_EQ(PatternLabel(p), "w") << p;
  EXPECT_EQ(PatternLabel(5), "z");

  // One pattern fewer: every pattern on its own line again.
  TearDown();
  SetUp();
  small_values.assign(1000, 1.0f);
  small_labels.assign(1000, "x");
  Start(small_experiment);
  list = static_cast<TListBox*>(Patterns()->Control(PatternsWindow::id_list));
  ASSERT_EQ(list->GetCount(), 1000);
  EXPECT_EQ(list->GetString(999), "999: x");
}

TEST_F(PatternsWindowTest, MapsOfOneCellAndOfAHundredByAHundred) {
  small_weights = {1.0f};
  small_columns = 1;
  Start(small_experiment);
  PatternsWindow* patterns = Patterns();
  WinnerMapWindow* one = WinnerMap(patterns);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->CellText(0), (std::vector<std::string>{"\xC3\x97"
                                                        "6",
                                                        "a b\xE2\x80\xA6"}));
  UMatrixWindow* u = UMatrixOf(patterns);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Shown().Values, std::vector<double>{0.0});

  TearDown();
  SetUp();
  small_rows = 100;
  small_columns = 100;
  small_weights = {0.5f, 1.0f, 0.25f};
  Start(small_experiment);
  patterns = Patterns();
  WinnerMapWindow* big = WinnerMap(patterns);
  ASSERT_NE(big, nullptr);
  // Larger than the screen, it opens within the screen and scrolls over its whole grid.
  EXPECT_LE(big->Attr.X + big->Attr.W, default_screen_width);
  EXPECT_EQ(big->ContentWidth(), GridWindowWidth(small_map) - 2 * frame_metrics::sizing_border);
  EXPECT_EQ(big->CellText(1), (std::vector<std::string>{"\xC3\x97"
                                                        "5",
                                                        "a b\xE2\x80\xA6"}));
  u = UMatrixOf(patterns);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Shown().Values.size(), 10000u);
  RunCycles(Open(VornWindow::id_run, "Run"), "100");
  EXPECT_EQ(big->CellText(1).size(), 2u);
}

}  // namespace
}  // namespace vorn
