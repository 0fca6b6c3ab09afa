// The Sets window and the set windows: the list and its sizing, opening by double click, the
// window table kept with each set's handle, and the pixels a set window shows.

#include "shell/set_windows.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "shell_test.h"

namespace vorn {
namespace {

constexpr rgb black = RGB(0, 0, 0);
constexpr rgb grey = RGB(192, 192, 192);
constexpr rgb red = RGB(255, 0, 0);
constexpr rgb blue = RGB(0, 0, 255);

std::string Name(rgb colour) {
  if (colour == black) return "black";
  if (colour == grey) return "grey";
  if (colour == red) return "red";
  if (colour == blue) return "blue";
  return "(" + std::to_string(colour.Red) + ", " + std::to_string(colour.Green) + ", " +
         std::to_string(colour.Blue) + ")";
}

// What one cell is expected to show: a square of this colour and inset, or nothing.
struct shown_square {
  rgb Colour;
  int Inset;
  bool Drawn = true;
};
const shown_square empty_cell{grey, 0, false};

class SetWindowsTest : public ShellTest {
 protected:
  TWindow* OpenSets() { return Open(VornWindow::id_sets, "Sets"); }
  TListBox* ListOf(TWindow* sets) {
    return static_cast<TListBox*>(sets->Control(SetsWindow::id_list));
  }
  bool DoubleClick(TWindow* sets, int entry) {
    return Driver().DoubleClick(sets, SetsWindow::id_list, entry);
  }

  // The open set windows, oldest first.
  std::vector<SetWindow*> SetWindows() {
    std::vector<SetWindow*> found;
    for (TWindow* window : App().Windows()) {
      if (auto* set_window = dynamic_cast<SetWindow*>(window)) found.push_back(set_window);
    }
    return found;
  }
  SetWindow* WindowOf(const set* s) {
    for (SetWindow* window : SetWindows()) {
      if (window->HWindow == s->SetHD) return window;
    }
    return nullptr;
  }

  // Every set's handle and its slot in SetWinds agree, and name an open set window or nothing.
  void ExpectTablesAgree() {
    for (int i = 0; i < max_sets; ++i) {
      SCOPED_TRACE("slot " + std::to_string(i));
      if (i >= currentset || SetArray[i] == nullptr) {
        EXPECT_EQ(SetWinds[i], 0);
        continue;
      }
      EXPECT_EQ(SetWinds[i], SetArray[i]->SetHD);
      if (SetWinds[i] != 0) {
        EXPECT_NE(dynamic_cast<SetWindow*>(App().FindWindow(SetWinds[i])), nullptr);
      }
    }
  }

  // Compares every pixel of the window with the picture of s: light grey with a black line
  // along the left and top edges, a black outline around every cell and the expected square in
  // it. Reports the first few differences only.
  void ExpectPicture(TWindow* window, const set* s, const std::map<int, shown_square>& squares) {
    ASSERT_NE(window, nullptr);
    const int columns = s->ScreenMtrx[0], rows = s->ScreenMtrx[1], side = s->SquareSize;
    const int cells = std::min<int>(s->Length, columns * rows);
    const surface& pixels = window->Surface();
    ASSERT_GT(pixels.Width(), 0);
    int differences = 0;
    for (int y = 0; y < pixels.Height() && differences < 5; ++y) {
      for (int x = 0; x < pixels.Width() && differences < 5; ++x) {
        rgb expected = x == 0 || y == 0 ? black : grey;
        for (int q = 0; q < cells; ++q) {
          const int h = 5 + (q % columns) * (side - 1), v = 5 + (q / columns) * (side - 1);
          if (x < h || x >= h + side || y < v || y >= v + side) continue;
          if (x == h || x == h + side - 1 || y == v || y == v + side - 1) {
            expected = black;
            break;
          }
          const auto found = squares.find(q);
          const shown_square square = found == squares.end() ? empty_cell : found->second;
          const int first = square.Inset + 1, last = side - square.Inset - 2;
          const bool inside = x - h >= first && x - h <= last && y - v >= first && y - v <= last;
          expected = square.Drawn && inside ? square.Colour : grey;
          break;
        }
        const rgb actual = pixels.Pixel(x, y);
        if (actual != expected) {
          ++differences;
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << Name(actual) << ", expected "
                        << Name(expected);
        }
      }
    }
  }

  static void SetOutputs(set* s, const std::map<int, float>& outputs) {
    for (int16_t q = 0; q < s->Length; ++q) SetMember(s, q)->Output = 0.0f;
    for (const auto& [q, output] : outputs) SetMember(s, static_cast<int16_t>(q))->Output = output;
  }
};

// The sets the test experiment makes, S = 25 unless a case says otherwise.
std::vector<set*> made;
void MakeGridSets() {
  Squaresize = 25;
  made = {MakeSet("Grid", 10, 10), MakeSet("Pair", 2, 15)};
}

TEST_F(SetWindowsTest, TheBuiltInSetsAreListedThenAll) {
  Start();
  TWindow* sets = OpenSets();
  ASSERT_NE(sets, nullptr);
  TListBox* list = ListOf(sets);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"InputSet", "OutputSet", "All"}));
  EXPECT_EQ(sets->Attr.W, 170);
  EXPECT_EQ(sets->Attr.H, 81);
  EXPECT_EQ(list->Attr.X, 7);
  EXPECT_EQ(list->Attr.Y, 7);
  EXPECT_EQ(list->Attr.W, 155);
  EXPECT_EQ(list->Attr.H, 51);
  EXPECT_EQ(SetsWind, sets);
  EXPECT_EQ(SetsListBox, list);
  EXPECT_EQ(sets->Parent(), Main());
}

TEST_F(SetWindowsTest, TheListGrowsBy17PerSetUpTo170) {
  Start(test_experiment);
  const struct {
    int Sets;
    int16_t List, Window;
  } cases[] = {{0, 17, 47}, {1, 34, 64}, {8, 153, 183}, {9, 170, 200}, {30, 170, 200}};
  static const char* const names[] = {"S0",  "S1",  "S2",  "S3",  "S4",  "S5",  "S6",  "S7",
                                      "S8",  "S9",  "S10", "S11", "S12", "S13", "S14", "S15",
                                      "S16", "S17", "S18", "S19", "S20", "S21", "S22", "S23",
                                      "S24", "S25", "S26", "S27", "S28", "S29"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Sets) + " sets");
    while (currentset < c.Sets) MakeSet(names[currentset], 1, 1);
    TWindow* sets = OpenSets();
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(ListOf(sets)->Attr.H, c.List);
    EXPECT_EQ(sets->Attr.H, c.Window);
    EXPECT_EQ(ListOf(sets)->GetCount(), c.Sets + 1);
    EXPECT_EQ(ListOf(sets)->GetString(c.Sets), "All");
  }
}

TEST_F(SetWindowsTest, ADoubleClickOpensTheSetOnceAndAllOpensTheRest) {
  Start();
  TWindow* sets = OpenSets();
  set* input = SetArray[0];
  set* output = SetArray[1];

  // Choosing an entry is not enough.
  ASSERT_TRUE(Driver().Choose(sets, SetsWindow::id_list, 0));
  EXPECT_TRUE(SetWindows().empty());

  ASSERT_TRUE(DoubleClick(sets, 0));
  ASSERT_EQ(SetWindows().size(), 1u);
  SetWindow* first = SetWindows()[0];
  EXPECT_EQ(first->Title(), "InputSet");
  EXPECT_EQ(first->Attr.W, 398);
  EXPECT_EQ(first->Attr.H, 101);
  EXPECT_EQ(first->Parent(), Main());
  EXPECT_EQ(first->Attr.Style, style_popup | style_visible | style_caption | style_sysmenu |
                                   style_sizing_border | style_minimize_box | style_maximize_box |
                                   style_hscroll | style_vscroll);
  EXPECT_EQ(input->SetHD, first->HWindow);
  EXPECT_EQ(SetWinds[0], first->HWindow);
  EXPECT_EQ(SetWind, first);
  ExpectTablesAgree();

  ASSERT_TRUE(DoubleClick(sets, 0));
  EXPECT_EQ(SetWindows().size(), 1u);

  // "All" opens the one still without a window.
  ASSERT_TRUE(DoubleClick(sets, 2));
  ASSERT_EQ(SetWindows().size(), 2u);
  SetWindow* second = SetWindows()[1];
  EXPECT_EQ(second->Title(), "OutputSet");
  EXPECT_EQ(second->Attr.W, 278);
  EXPECT_EQ(second->Attr.H, 293);
  EXPECT_EQ(output->SetHD, second->HWindow);
  EXPECT_EQ(SetWind, second);
  ExpectTablesAgree();

  ASSERT_TRUE(DoubleClick(sets, 2));
  EXPECT_EQ(SetWindows().size(), 2u);
  EXPECT_EQ(input->SetHD, first->HWindow);
  EXPECT_EQ(output->SetHD, second->HWindow);
  ExpectTablesAgree();
}

TEST_F(SetWindowsTest, AllOnAFreshListOpensEverySetInSlotOrder) {
  Start();
  ASSERT_TRUE(DoubleClick(OpenSets(), 2));
  ASSERT_EQ(SetWindows().size(), 2u);
  EXPECT_EQ(SetWindows()[0]->Title(), "InputSet");
  EXPECT_EQ(SetWindows()[1]->Title(), "OutputSet");
  EXPECT_EQ(SetWind, SetWindows()[1]);
  ExpectTablesAgree();
}

TEST_F(SetWindowsTest, AClosedSetWindowFreesItsSlotAndTheSetOpensAgain) {
  Start();
  TWindow* sets = OpenSets();
  // With no set window the refresh draws nothing and makes nothing.
  UpdateSetWindows();
  EXPECT_TRUE(SetWindows().empty());
  ExpectTablesAgree();

  ASSERT_TRUE(DoubleClick(sets, 2));
  SetWindow* output = WindowOf(SetArray[1]);
  ASSERT_NE(output, nullptr);
  const window_handle old_handle = output->HWindow;
  ASSERT_TRUE(Driver().Close(output));
  EXPECT_EQ(SetArray[1]->SetHD, 0);
  EXPECT_EQ(SetWinds[1], 0);
  EXPECT_NE(SetArray[0]->SetHD, 0);
  EXPECT_EQ(SetWind, WindowOf(SetArray[0]));
  ExpectTablesAgree();
  UpdateSetWindows();
  EXPECT_EQ(SetWindows().size(), 1u);

  ASSERT_TRUE(DoubleClick(sets, 1));
  SetWindow* again = WindowOf(SetArray[1]);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->HWindow, old_handle);
  EXPECT_EQ(SetWindows().size(), 2u);
  ExpectTablesAgree();

  // The main window takes every set window with it.
  ASSERT_TRUE(Driver().Close(Main()));
  for (int i = 0; i < max_sets; ++i) EXPECT_EQ(SetWinds[i], 0) << "slot " << i;
  EXPECT_EQ(SetArray[0]->SetHD, 0);
  EXPECT_EQ(SetArray[1]->SetHD, 0);
  EXPECT_EQ(SetWind, nullptr);
}

TEST_F(SetWindowsTest, EachSetsWindowActsOnItsOwnList) {
  on_test_build = MakeGridSets;
  Start(test_experiment);
  TWindow* older = OpenSets();
  // A set made after the older list was filled: its "All" is still entry 2 and still opens
  // every set, not only the new one in slot 2.
  set* late = MakeSet("Late", 1, 3);
  TWindow* newer = OpenSets();
  EXPECT_EQ(ListOf(older)->Entries(), (std::vector<std::string>{"Grid", "Pair", "All"}));
  EXPECT_EQ(ListOf(newer)->Entries(), (std::vector<std::string>{"Grid", "Pair", "Late", "All"}));
  EXPECT_EQ(SetsListBox, ListOf(newer));

  ASSERT_TRUE(DoubleClick(older, 2));
  EXPECT_EQ(SetWindows().size(), 3u);
  EXPECT_NE(made[0]->SetHD, 0);
  EXPECT_NE(made[1]->SetHD, 0);
  EXPECT_NE(late->SetHD, 0);
  ExpectTablesAgree();

  // With the newer list closed, the older one still opens its own entries.
  ASSERT_TRUE(Driver().Close(WindowOf(made[0])));
  ASSERT_TRUE(Driver().Close(newer));
  EXPECT_EQ(SetsListBox, ListOf(older));
  EXPECT_EQ(SetsWind, older);
  ASSERT_TRUE(DoubleClick(older, 0));
  EXPECT_NE(made[0]->SetHD, 0);
  EXPECT_EQ(WindowOf(made[0])->Title(), "Grid");
  ExpectTablesAgree();

  ASSERT_TRUE(Driver().Close(older));
  EXPECT_EQ(SetsListBox, nullptr);
  EXPECT_EQ(SetsWind, nullptr);
  EXPECT_FALSE(DoubleClick(older, 0));
}

TEST_F(SetWindowsTest, ADoubleClickWithNothingSelectedOpensNothing) {
  Start();
  auto* sets = static_cast<SetsWindow*>(OpenSets());
  ASSERT_EQ(ListOf(sets)->GetSelIndex(), -1);
  TMessage double_click{msg_command, SetsWindow::id_list,
                        static_cast<int32_t>(uint32_t{notify_dbl_click} << 16)};
  sets->OpenSetWindow(double_click);
  EXPECT_TRUE(SetWindows().empty());
  // Any other notification with an entry selected opens nothing either.
  ListOf(sets)->SetSelIndex(0);
  for (uint16_t code : {notify_clicked, notify_sel_change, notify_edit_change}) {
    TMessage other{msg_command, SetsWindow::id_list, static_cast<int32_t>(uint32_t{code} << 16)};
    sets->OpenSetWindow(other);
  }
  EXPECT_TRUE(SetWindows().empty());
  sets->OpenSetWindow(double_click);
  EXPECT_EQ(SetWindows().size(), 1u);
}

TEST_F(SetWindowsTest, AWindowThatCannotBeMadeRegistersNothing) {
  // The main window is built but not on screen, so nothing can be owned by it.
  VORN app("VORN", builtin_experiment);
  headless_driver driver(app);
  app.InitMainWindow();
  ASSERT_EQ(currentset, 2);
  EXPECT_EQ(OpenSetWindowOf(0), nullptr);
  EXPECT_EQ(OpenSetWindowOf(1), nullptr);
  EXPECT_EQ(SetArray[0]->SetHD, 0);
  EXPECT_EQ(SetWinds[0], 0);
  EXPECT_EQ(SetWinds[1], 0);
  EXPECT_EQ(SetWind, nullptr);
  // Slots that hold no set open nothing.
  EXPECT_EQ(OpenSetWindowOf(-1), nullptr);
  EXPECT_EQ(OpenSetWindowOf(2), nullptr);
  EXPECT_EQ(OpenSetWindowOf(max_sets), nullptr);
}

TEST_F(SetWindowsTest, TheFirstPictureShowsEverySquareExactly) {
  on_test_build = MakeGridSets;
  Start(test_experiment);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SetOutputs(made[0], {{37, 0.5f},
                       {0, -0.25f},
                       {1, 0.04f},
                       {2, 0.05f},
                       {3, 1.0f},
                       {4, 7.3f},
                       {5, -0.2f},
                       {6, nan},
                       {7, -1.0f},
                       {8, -5.0f},
                       {99, 0.5f}});
  ASSERT_TRUE(DoubleClick(OpenSets(), 0));
  SetWindow* window = WindowOf(made[0]);
  ASSERT_NE(window, nullptr);
  // Before any cycle, the moment it opens.
  ExpectPicture(window, made[0],
                {{37, {red, 6}},
                 {0, {blue, 9}},
                 {2, {red, 11}},
                 {3, {red, 0}},
                 {4, {red, 0}},
                 {5, {blue, 9}},
                 {7, {blue, 0}},
                 {8, {blue, 0}},
                 {99, {red, 6}}});
  // Cell 37 at h = 173, v = 77: 0.5 is the red rectangle (h + 7, v + 7, h + 19, v + 19), whose
  // fill covers h + 7 to h + 17.
  EXPECT_EQ(Driver().Pixel(window, 173, 77), black);
  EXPECT_EQ(Driver().Pixel(window, 173 + 6, 77 + 7), grey);
  EXPECT_EQ(Driver().Pixel(window, 173 + 7, 77 + 7), red);
  EXPECT_EQ(Driver().Pixel(window, 173 + 17, 77 + 17), red);
  EXPECT_EQ(Driver().Pixel(window, 173 + 18, 77 + 17), grey);
  EXPECT_EQ(Driver().Pixel(window, 173 + 24, 77 + 12), black);
  // 0.05 is one red pixel in the middle of cell 2.
  EXPECT_EQ(Driver().Pixel(window, 5 + 2 * 24 + 12, 5 + 12), red);
}

TEST_F(SetWindowsTest, EachCycleRedrawsTheSquares) {
  on_test_build = MakeGridSets;
  on_test_run = [] { SetOutputs(made[0], {{0, 1.0f}, {37, -0.5f}, {50, 0.05f}}); };
  Start(test_experiment);
  SetOutputs(made[0], {{0, -1.0f}, {37, 0.5f}, {51, 1.0f}});
  ASSERT_TRUE(DoubleClick(OpenSets(), 2));
  SetWindow* window = WindowOf(made[0]);
  ExpectPicture(window, made[0], {{0, {blue, 0}}, {37, {red, 6}}, {51, {red, 0}}});
  RunCycles(Open(VornWindow::id_run, "Run"), "1");
  ExpectPicture(window, made[0], {{0, {red, 0}}, {37, {blue, 6}}, {50, {red, 11}}});
  ExpectPicture(WindowOf(made[1]), made[1], {});
}

TEST_F(SetWindowsTest, AResizeRepaintsTheWholeWindow) {
  on_test_build = MakeGridSets;
  Start(test_experiment);
  SetOutputs(made[1], {{0, 0.5f}, {16, -1.0f}, {29, 0.05f}});
  ASSERT_TRUE(DoubleClick(OpenSets(), 1));
  SetWindow* window = WindowOf(made[1]);
  ASSERT_NE(window, nullptr);
  // Scribble over the picture, then make the window larger and smaller again.
  const dc_handle dc = GetDC(window->HWindow);
  SelectObject(dc, GetStockObject(stock_white_brush));
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, 0, 0, 1000, 1000);
  ReleaseDC(window->HWindow, dc);
  ASSERT_EQ(Driver().Pixel(window, 6, 6), RGB(255, 255, 255));
  const std::map<int, shown_square> expected{{0, {red, 6}}, {16, {blue, 0}}, {29, {red, 11}}};
  for (int16_t grow : {int16_t{40}, int16_t{-60}, int16_t{20}}) {
    SCOPED_TRACE("resized by " + std::to_string(grow));
    ASSERT_TRUE(App().Resized(window->HWindow, static_cast<int16_t>(window->Attr.W + grow),
                              static_cast<int16_t>(window->Attr.H + grow)));
    ExpectPicture(window, made[1], expected);
  }
  // The refresh after a repaint still draws every cell that changed.
  SetOutputs(made[1], {{0, -0.5f}});
  UpdateSetWindows();
  ExpectPicture(window, made[1], {{0, {blue, 6}}});
}

TEST_F(SetWindowsTest, ShapesWithoutCellsOrWiderThan16BitsDrawSafely) {
  on_test_build = [] {
    Squaresize = 25;
    made = {MakeSet("Wide", 1, 1500), MakeSet("Flat", 3, 3), MakeSet("Empty", 0, 4)};
    OutputSquares(made[1], 0, 3);
  };
  Start(test_experiment);
  ASSERT_TRUE(DoubleClick(OpenSets(), 3));
  ASSERT_EQ(SetWindows().size(), 3u);

  SetWindow* wide = WindowOf(made[0]);
  ASSERT_NE(wide, nullptr);
  // It asks for 32767 pixels across, opens as wide as the screen, and as much taller as its
  // bar, and scrolls across over the rest.
  EXPECT_EQ(wide->Attr.W, default_screen_width);
  EXPECT_EQ(wide->Attr.H, 77 + frame_metrics::scroll_bar);
  EXPECT_FALSE(wide->VScrollBarShown());
  EXPECT_EQ(wide->ContentWidth(), 32767 - 2 * frame_metrics::sizing_border);
  EXPECT_EQ(wide->Surface().Width(), wide->ContentWidth());
  EXPECT_EQ(Driver().Pixel(wide, 5, 5), black);
  EXPECT_EQ(Driver().Pixel(wide, 6, 6), grey);
  // The last pixels of the surface still belong to the grid, not to a wrapped coordinate.
  EXPECT_EQ(Driver().Pixel(wide, wide->SurfaceWidth() - 1, 0), black);
  SetMember(made[0], 1499)->Output = 1.0f;
  SetMember(made[0], 0)->Output = 1.0f;
  UpdateSetWindows();
  EXPECT_EQ(Driver().Pixel(wide, 6, 6), red);

  // No columns or no units: the background only.
  for (set* s : {made[1], made[2]}) {
    SCOPED_TRACE(s->Name);
    SetWindow* window = WindowOf(s);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Attr.W, s == made[1] ? 38 : 4 * 24 + 38);
    EXPECT_EQ(Driver().Pixel(window, 0, 5), black);
    EXPECT_EQ(Driver().Pixel(window, 5, 5), grey);
  }
  UpdateSetWindows();
  ExpectTablesAgree();
}

// The refresh skips cells whose square has not changed; the pixels must stay exactly those of a
// refresh that draws every cell. Two sets of one shape get the same outputs every cycle; the
// second window forgets what it showed before each refresh, the first remembers. Odd and even
// cell sizes, down to the smallest.
int16_t side_of_case = 25;

class SetWindowsSkipTest : public SetWindowsTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(SetWindowsSkipTest, SkippingUnchangedCellsLeavesThePixelsOfAFullRedraw) {
  side_of_case = GetParam();
  on_test_build = [] {
    Squaresize = side_of_case;
    made = {MakeSet("Remembers", 10, 10), MakeSet("Forgets", 10, 10)};
  };
  Start(test_experiment);
  ASSERT_TRUE(DoubleClick(OpenSets(), 2));
  SetWindow* remembers = WindowOf(made[0]);
  SetWindow* forgets = WindowOf(made[1]);
  ASSERT_NE(remembers, nullptr);
  ASSERT_NE(forgets, nullptr);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float pool[] = {0.0f, 0.04f, 0.05f, 0.3f, 0.5f, -0.5f, -0.2f, 1.0f, 7.3f, -5.0f, nan};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(pool)));
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  int changed_pictures = 0;
  std::vector<rgb> before = remembers->Surface().Pixels();
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == 150) {
      // A new shape moves the cells; both windows draw them in their new places.
      OutputSquares(made[0], 20, 5);
      OutputSquares(made[1], 20, 5);
    }
    for (int16_t q = 0; q < 100; ++q) {
      const int choice = pick(random);
      if (choice > static_cast<int>(std::size(pool))) continue;  // about half stay unchanged
      const float output = choice == static_cast<int>(std::size(pool)) ? any(random) : pool[choice];
      SetMember(made[0], q)->Output = output;
      SetMember(made[1], q)->Output = output;
    }
    forgets->Shown().Forget();
    UpdateSetWindows();
    ASSERT_EQ(remembers->Surface().Pixels(), forgets->Surface().Pixels());
    if (remembers->Surface().Pixels() != before) ++changed_pictures;
    before = remembers->Surface().Pixels();
  }
  // A cell of side 2 is all outline.
  if (GetParam() > 2) {
    EXPECT_GT(changed_pictures, 250);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SetWindowsSkipTest,
                         ::testing::Values(int16_t{25}, int16_t{24}, int16_t{6}, int16_t{3},
                                           int16_t{2}));

}  // namespace
}  // namespace vorn
