// Link maps: opening and refusing, the pictures they draw, the per-cycle refresh, the slot
// tables with their 21st-map rule, and the mouse in a map.

#include "link_maps_test.h"

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "experiment/experiment.h"
#include "model/link_walks.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/unit_window.h"

namespace vorn {
namespace {

constexpr float nan_weight = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_weight = std::numeric_limits<float>::infinity();

// Opening.

TEST_F(LinkMapTest, AMapOfATenByTenSetIs278By293WithCellsEvery24Pixels) {
  Start();
  unit* u = SetMember(InputSet, 0);
  LinkMapWindow* map = OpenMap(true, "OutputSet", "InputSet 0");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Title(), "Links");
  EXPECT_EQ(map->Parent(), Main());
  EXPECT_EQ(map->Attr.Style,
            style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll);
  EXPECT_EQ(map->Attr.W, 278);
  EXPECT_EQ(map->Attr.H, 293);
  EXPECT_EQ(LinksWind, map);
  EXPECT_EQ(LinksToSetWinds[0], map->HWindow);
  EXPECT_EQ(LinksToSetWindsSet[0], OutputSet);
  EXPECT_EQ(LinksToSetWindsUnit[0], u);
  EXPECT_EQ(linkstosetwinds_index, 1);
  EXPECT_EQ(linksfromsetwinds_index, 0);

  // The background's black edge on the left and top, then cells whose outlines are 24 apart.
  EXPECT_EQ(Driver().Pixel(map, 0, 150), black);
  EXPECT_EQ(Driver().Pixel(map, 150, 0), black);
  EXPECT_EQ(Driver().Pixel(map, 260, 260), grey);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(Driver().Pixel(map, 5 + 24 * c, 17), black) << c;
    EXPECT_EQ(Driver().Pixel(map, 17, 5 + 24 * c), black) << c;
  }
  // The largest of the unit's 100 weights fills its cell; every cell is a solid square or empty.
  int largest = 0;
  for (int q = 0; q < 100; ++q) {
    if (GetLink(u, OutputSet->Members[q])->Weight > GetLink(u, OutputSet->Members[largest])->Weight)
      largest = q;
  }
  EXPECT_EQ(Cell(map, largest), Square('r', 0));
  for (int q = 0; q < 100; ++q) {
    const cell_picture p = Cell(map, q);
    EXPECT_NE(p.Colour, '?') << q;
    EXPECT_TRUE(p.Outlined) << q;
  }

  LinkMapWindow* from = OpenMap(false, "InputSet", "OutputSet 37");
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->Attr.W, 398);
  EXPECT_EQ(from->Attr.H, 101);
  EXPECT_EQ(LinksFromSetWinds[0], from->HWindow);
  EXPECT_EQ(LinksFromSetWindsSet[0], InputSet);
  EXPECT_EQ(LinksFromSetWindsUnit[0], SetMember(OutputSet, 37));
  EXPECT_EQ(linksfromsetwinds_index, 1);
  EXPECT_EQ(LinksWind, from);
  // Closing the newest names the older map again; closing that names none.
  Driver().Close(from);
  EXPECT_EQ(LinksWind, map);
  Driver().Close(map);
  EXPECT_EQ(LinksWind, nullptr);
}

TEST_F(LinkMapTest, WhatNamesNoSetNoUnitOrNoLinkOpensNothing) {
  Start();
  const struct {
    bool ToSet;
    const char* SetName;
    const char* Designation;
    bool Told;  // "No setname specified!"
  } cases[] = {
      {true, "", "InputSet 0", true},
      {false, "", "OutputSet 3", true},
      {true, "Nowhere", "InputSet 0", false},
      {true, "OutputSet", "InputSet", false},     // no index
      {true, "OutputSet", "", false},             // no words
      {true, "OutputSet", "InputSet 30", false},  // past the set's end
      {true, "OutputSet", "InputSet -1", false},
      {true, "OutputSet", "Nowhere 3", false},
      {true, "OutputSet", "InputSet 65536", false},
      {true, "InputSet", "InputSet 0", false},     // linked to no unit of InputSet
      {false, "OutputSet", "OutputSet 5", false},  // no links within OutputSet
      {false, "OutputSet", "InputSet 0", false},   // input units receive nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.SetName) + " / " + c.Designation);
    Driver().ClearBoxes();
    EXPECT_EQ(OpenLinkMap(c.ToSet, c.SetName, c.Designation, Main()->HWindow), nullptr);
    EXPECT_EQ(OpenMaps(), 0);
    EXPECT_EQ(LinksWind, nullptr);
    EXPECT_EQ(LinksToSetWinds[0], 0);
    EXPECT_EQ(LinksFromSetWinds[0], 0);
    EXPECT_EQ(linkstosetwinds_index, 0);
    EXPECT_EQ(linksfromsetwinds_index, 0);
    if (c.Told) {
      ASSERT_EQ(Driver().Boxes().size(), 1u);
      EXPECT_EQ(Driver().Boxes()[0].Text, "No setname specified!");
      EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
      EXPECT_EQ(Driver().Boxes()[0].Style, mb_ok);
      EXPECT_EQ(Driver().Boxes()[0].Owner, Main()->HWindow);
    } else {
      EXPECT_TRUE(Driver().Boxes().empty());
    }
  }
}

TEST_F(LinkMapTest, AMapThatCannotBeMadeLeavesNoSlotNoCountAndNoPointer) {
  // The main window exists but is not on screen, so no window it would own can be made.
  VORN app("VORN", builtin_experiment);
  headless_driver driver(app);
  app.InitMainWindow();
  ASSERT_NE(app.MainWindow(), nullptr);
  ASSERT_FALSE(app.MainWindow()->IsMade());
  EXPECT_EQ(OpenLinkMap(true, "OutputSet", "InputSet 0", 0), nullptr);
  EXPECT_EQ(OpenLinkMap(false, "InputSet", "OutputSet 0", 0), nullptr);
  EXPECT_EQ(LinksWind, nullptr);
  EXPECT_EQ(linkstosetwinds_index, 0);
  EXPECT_EQ(linksfromsetwinds_index, 0);
  for (int i = 0; i < max_link_maps; ++i) {
    EXPECT_EQ(LinksToSetWinds[i], 0);
    EXPECT_EQ(LinksFromSetWinds[i], 0);
  }
  EXPECT_TRUE(app.Windows().empty());
}

// Pictures.

TEST_F(LinkMapTest, EachWeightIsSizedAgainstTheLargestOrSmallestOfItsMap) {
  StartSmall({{0, 1.0f},
              {1, 0.5f},
              {2, 0.0f},
              {3, -2.0f},
              {4, -1.0f},
              {5, -0.5f},
              {7, 0.05f},
              {8, 0.04f}});
  LinkMapWindow* map = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(map, nullptr);
  const cell_picture expected[] = {
      Square('r', 0),   // the largest fills the interior
      Square('r', 6),   // half of it: (h + 7, v + 7, h + 19, v + 19)
      Empty(),          // zero
      Square('b', 0),   // the smallest
      Square('b', 6),   // half of the smallest
      Square('b', 9),   // a quarter
      Empty(),          // no link
      Square('r', 11),  // one pixel
      Empty(),          // too small: the inset reaches S / 2
  };
  for (int q = 0; q < 100; ++q) {
    EXPECT_EQ(Cell(map, q), q < 9 ? expected[q] : Empty()) << "cell " << q;
  }
  EXPECT_EQ(Square('r', 6), (cell_picture{'r', 7, 7, 19, 19, true}));

  // A repaint draws the same picture again.
  const std::vector<rgb> before = map->Surface().Pixels();
  const dc_handle dc = GetDC(map->HWindow);
  PaintLinksWindow(true, dc, map->HWindow);
  ReleaseDC(map->HWindow, dc);
  EXPECT_EQ(map->Surface().Pixels(), before);
}

TEST_F(LinkMapTest, EveryCycleRescalesToTheNewExtremes) {
  StartSmall({{0, 1.0f}, {1, 0.5f}, {3, -2.0f}, {4, -1.0f}});
  LinkMapWindow* map = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(map, nullptr);
  on_test_run = [] {
    network.Link(0)->Weight = 0.25f;  // 0.5 is the largest now
    network.Link(3)->Weight = -0.5f;  // -1 the smallest
  };
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "1");
  EXPECT_EQ(Cell(map, 0), Square('r', 6));
  EXPECT_EQ(Cell(map, 1), Square('r', 0));
  EXPECT_EQ(Cell(map, 3), Square('b', 6));
  EXPECT_EQ(Cell(map, 4), Square('b', 0));
}

TEST_F(LinkMapTest, NanAndInfiniteWeightsDrawNothingUndefined) {
  StartSmall({{0, 1.0f}, {1, 1.0f}});
  LinkMapWindow* map = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(map, nullptr);
  const struct {
    float W0, W1;
    cell_picture Cell0, Cell1;
  } cases[] = {
      {nan_weight, 1.0f, Empty(), Square('r', 0)},  // NaN counts for no extreme
      {inf_weight, 1.0f, Square('r', 0), Empty()},  // 1 of infinity is nothing
      {-inf_weight, -1.0f, Square('b', 0), Empty()},
      {inf_weight, inf_weight, Square('r', 0), Square('r', 0)},
      {nan_weight, nan_weight, Empty(), Empty()},
      {0.5f, 1.0f, Square('r', 6), Square('r', 0)},  // and back to plain numbers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.W0) + ", " + std::to_string(c.W1));
    network.Link(0)->Weight = c.W0;
    network.Link(1)->Weight = c.W1;
    UpdateLinkWindows();
    EXPECT_EQ(Cell(map, 0), c.Cell0);
    EXPECT_EQ(Cell(map, 1), c.Cell1);
  }
}

TEST_F(LinkMapTest, ACellShowsTheNewestOfTwoLinksWhileTheExtremesCoverBoth) {
  StartSmall({{0, 1.0f}, {0, 0.5f}, {1, 0.25f}});
  LinkMapWindow* map = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(map, nullptr);
  EXPECT_FLOAT_EQ(MaxWeightFromUnitToSet(network.U(), network.Target), 1.0f);
  EXPECT_EQ(Cell(map, 0), Square('r', 6));  // 0.5, the newer link, against 1
  EXPECT_EQ(Cell(map, 1), Square('r', 9));
}

TEST_F(LinkMapTest, TheExtremesOfBothKindsAndTheirStartValues) {
  StartSmall({{0, 0.75f}, {1, -0.25f}, {2, 0.5f}});
  unit* u = network.U();
  unit* t0 = SetMember(network.Target, 0);
  EXPECT_FLOAT_EQ(MaxWeightFromUnitToSet(u, network.Target), 0.75f);
  EXPECT_FLOAT_EQ(MinWeightFromUnitToSet(u, network.Target), -0.25f);
  EXPECT_FLOAT_EQ(MaxWeightFromSetToUnit(t0, network.Source), 0.75f);
  EXPECT_FLOAT_EQ(MinWeightFromSetToUnit(t0, network.Source), 0.75f);
  // Without any link: 0 for the links-to-set extremes, the start values for the other kind.
  unit* lonely = SetMember(network.Source, 2);
  EXPECT_EQ(MaxWeightFromUnitToSet(lonely, network.Target), 0.0f);
  EXPECT_EQ(MinWeightFromUnitToSet(lonely, network.Target), 0.0f);
  EXPECT_EQ(MaxWeightFromSetToUnit(lonely, network.Target), -1000000.0f);
  EXPECT_EQ(MinWeightFromSetToUnit(lonely, network.Target), 1000000.0f);
}

TEST_F(LinkMapTest, CellsBelowTwoPixelsDrawNoCellAndNeverDivide) {
  on_test_build = [] {
    network.Source = MakeSet("Source", 1, 3);
    for (int16_t side : {1, 0, -3}) {
      Squaresize = side;
      set* tiny = MakeSet(side == 1 ? "One" : side == 0 ? "Zero" : "Minus", 10, 10);
      for (int16_t q = 0; q < 100; ++q) CreateLink(1.0f, 1.0f, SetMember(tiny, q), network.U(), 0);
    }
  };
  Start(test_experiment);
  for (const char* name : {"One", "Zero", "Minus"}) {
    SCOPED_TRACE(name);
    LinkMapWindow* map = OpenMap(true, name, "Source 0");
    ASSERT_NE(map, nullptr);
    UpdateLinkWindows();
    for (const auto& [x, y] : {std::pair{6, 6}, {7, 7}, {30, 30}, {0, 0}, {-1, -1}}) {
      Driver().Mouse(map, msg_mouse_move, key_left_button, static_cast<int16_t>(x),
                     static_cast<int16_t>(y), 0);
      Driver().Mouse(map, msg_left_button_down, key_left_button, static_cast<int16_t>(x),
                     static_cast<int16_t>(y), 100);
      Driver().Mouse(map, msg_left_button_down, key_left_button, static_cast<int16_t>(x),
                     static_cast<int16_t>(y), 200);
    }
    EXPECT_EQ(U_Wind, 0);
    EXPECT_EQ(linkcontrolwindow_open, 0);
    // Only the background: no cell, no square.
    for (const rgb& p : map->Surface().Pixels()) {
      EXPECT_TRUE(p == grey || p == black);
      if (p != grey && p != black) break;
    }
  }
}

// Slots.

TEST_F(LinkMapTest, ClosingAMapFreesItsSlotAndLeavesTheOthersWorking) {
  StartSmall({{0, 1.0f}, {1, 0.5f}});
  LinkMapWindow* a = OpenMap(true, "Target", "Source 0");
  // B shows Source 1, linked to cell 5 only.
  CreateLink(0.5f, 0.5f, SetMember(network.Target, 5), SetMember(network.Source, 1), 0);
  LinkMapWindow* b = OpenMap(true, "Target", "Source 1");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(LinksToSetWinds[0], a->HWindow);
  EXPECT_EQ(LinksToSetWinds[1], b->HWindow);
  Driver().Close(a);
  EXPECT_EQ(LinksToSetWinds[0], 0);
  EXPECT_EQ(LinksToSetWinds[1], b->HWindow);
  EXPECT_EQ(linkstosetwinds_index, 2);  // openings, not open maps

  // B refreshes, repaints and answers the mouse with its own unit and set.
  GetLink(SetMember(network.Source, 1), SetMember(network.Target, 5))->Weight = -0.5f;
  UpdateLinkWindows();
  EXPECT_EQ(Cell(b, 5), Square('b', 0));
  EXPECT_EQ(Cell(b, 0), Empty());
  App().Resized(b->HWindow, 300, 300);
  EXPECT_EQ(Driver().Pixel(b, 285, 200), grey);  // the new strip got the background
  EXPECT_EQ(Cell(b, 5), Square('b', 0));
  Driver().Mouse(b, msg_mouse_move, key_left_button, 5 + 5 * 24 + 10, 15, 0);
  ASSERT_NE(U_Wind, 0);
  EXPECT_EQ(FromTStatic->Text(), "Source 1");
  EXPECT_EQ(ToTStatic->Text(), "Target 5");

  LinkMapWindow* c = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LinksToSetWinds[0], c->HWindow);
  EXPECT_EQ(linkstosetwinds_index, 3);
}

TEST_F(LinkMapTest, ATwentyFirstMapTakesSlotZeroAndTheOneItDisplacedGoesStill) {
  StartSmall({{0, 1.0f}, {1, 0.5f}});
  std::vector<LinkMapWindow*> maps;
  for (int i = 0; i < 20; ++i) maps.push_back(OpenMap(true, "Target", "Source 0"));
  for (int i = 0; i < 20; ++i) {
    ASSERT_NE(maps[i], nullptr);
    EXPECT_EQ(LinksToSetWinds[i], maps[i]->HWindow);
  }
  LinkMapWindow* newest = OpenMap(true, "Target", "Source 0");
  ASSERT_NE(newest, nullptr);
  LinkMapWindow* displaced = maps[0];
  EXPECT_EQ(LinksToSetWinds[0], newest->HWindow);
  EXPECT_EQ(linkstosetwinds_index, 21);
  EXPECT_EQ(OpenMaps(), 21);

  // The new map works; the displaced one stays as it was.
  network.Link(0)->Weight = 0.25f;
  UpdateLinkWindows();
  EXPECT_EQ(Cell(newest, 1), Square('r', 0));
  EXPECT_EQ(Cell(maps[1], 1), Square('r', 0));
  EXPECT_EQ(Cell(displaced, 1), Square('r', 6));
  EXPECT_EQ(Cell(displaced, 0), Square('r', 0));
  // It paints nothing: a strip it grows by stays white.
  App().Resized(displaced->HWindow, 300, 300);
  EXPECT_EQ(Driver().Pixel(displaced, 285, 200), white);
  EXPECT_EQ(Cell(displaced, 1), Square('r', 6));
  // It ignores the mouse: no hover, no double click, no hiding of another map's hover.
  Driver().Mouse(newest, msg_mouse_move, key_left_button, 15, 15, 0);
  const window_handle hover = U_Wind;
  ASSERT_NE(hover, 0);
  Driver().Mouse(displaced, msg_mouse_move, key_left_button, 39, 15, 0);
  Driver().Mouse(displaced, msg_mouse_move, key_left_button, 250, 250, 0);
  Driver().Mouse(displaced, msg_nc_mouse_move, 0, 400, 400, 0);
  EXPECT_EQ(U_Wind, hover);
  Driver().Mouse(displaced, msg_left_button_down, key_left_button, 15, 15, 1000);
  Driver().Mouse(displaced, msg_left_button_down, key_left_button, 15, 15, 1100);
  EXPECT_EQ(linkcontrolwindow_open, 0);
  // Closing it frees nothing: slot 0 stays the newest map's, which still refreshes.
  Driver().Close(displaced);
  EXPECT_EQ(LinksToSetWinds[0], newest->HWindow);
  network.Link(0)->Weight = 1.0f;
  UpdateLinkWindows();
  EXPECT_EQ(Cell(newest, 0), Square('r', 0));
  EXPECT_EQ(Cell(newest, 1), Square('r', 6));
  EXPECT_EQ(FindFirstEmptyLTS(), 0);  // all 20 in use: 0, as for a full table
  Driver().Close(maps[7]);
  EXPECT_EQ(FindFirstEmptyLTS(), 7);
  EXPECT_EQ(FindFirstEmptyLFS(), 0);
}

TEST_F(LinkMapTest, ManyOpeningsNeverStopTheRefresh) {
  StartSmall({{0, 1.0f}, {1, 0.5f}});
  linkstosetwinds_index = INT16_MAX;
  linksfromsetwinds_index = INT16_MAX;
  LinkMapWindow* to = OpenMap(true, "Target", "Source 0");
  LinkMapWindow* from = OpenMap(false, "Source", "Target 1");
  ASSERT_NE(to, nullptr);
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(linkstosetwinds_index, INT16_MAX);  // held, not wrapped to a negative count
  EXPECT_EQ(linksfromsetwinds_index, INT16_MAX);
  network.Link(1)->Weight = -0.5f;
  UpdateLinkWindows();
  EXPECT_EQ(Cell(to, 1), Square('b', 0));
  EXPECT_EQ(Cell(from, 0, 3), Square('b', 0));
}

// The refresh skips unchanged cells and keeps each cell's link; the pixels must stay those of
// a map that finds every link and draws every cell anew each cycle.
TEST_F(LinkMapTest, TheRefreshDrawsWhatAMapWithoutMemoryDraws) {
  LinkMapWindow* plain_to = nullptr;
  LinkMapWindow* plain_from = nullptr;
  int cycles = 0;
  on_test_build = [] { Build(); };
  on_test_run = [&] {
    ++cycles;
    vorn::Run();
    if (cycles == 7) {
      // A new link to cell 3 becomes that cell's link and the largest weight of the map.
      CreateLink(5.0f, 5.0f, SetMember(OutputSet, 3), SetMember(InputSet, 4), 0);
      CreateLink(-5.0f, -5.0f, SetMember(OutputSet, 9), SetMember(InputSet, 4), 0);
    }
    plain_to->Forget();
    plain_from->Forget();
  };
  Start(test_experiment);
  LinkMapWindow* kept_to = OpenMap(true, "OutputSet", "InputSet 4");
  plain_to = OpenMap(true, "OutputSet", "InputSet 4");
  LinkMapWindow* kept_from = OpenMap(false, "InputSet", "OutputSet 9");
  plain_from = OpenMap(false, "InputSet", "OutputSet 9");
  ASSERT_TRUE(kept_to && plain_to && kept_from && plain_from);
  TWindow* run = Open(VornWindow::id_run, "Run");
  for (int i = 0; i < 12; ++i) {
    RunCycles(run, "1");
    ASSERT_TRUE(SamePixels(kept_to, plain_to)) << "cycle " << cycles;
    ASSERT_TRUE(SamePixels(kept_from, plain_from)) << "cycle " << cycles;
  }
  EXPECT_EQ(Cell(kept_to, 3), Square('r', 0));
  EXPECT_EQ(Cell(kept_to, 9), Square('b', 0));
  EXPECT_EQ(Cell(kept_from, 4, 15), Square('b', 0));
}

// Links made during a run: random CreateLink calls in the experiment's Run, after which each kept
// map must draw what a map opened afresh draws. With a few links per cycle the journal names the
// lists that got them and the maps never find all their links again; with more stretches per
// cycle than the journal keeps, they find all of them after every cycle.
class LinkMapJournalTest : public LinkMapTest {
 protected:
  void RunWithRandomLinks(int links_per_cycle, bool journal_overflows) {
    std::mt19937 random(20240611u + static_cast<unsigned>(links_per_cycle));
    auto pick = [&random](set* s) {
      return SetMember(s, static_cast<int16_t>(random() % static_cast<unsigned>(s->Length)));
    };
    on_test_build = [] { Build(); };
    on_test_run = [&] {
      vorn::Run();
      for (int k = 0; k < links_per_cycle; ++k) {
        // Often the maps' own units, often elsewhere; weights of both signs, some zero, some
        // beyond every weight before.
        unit* from =
            random() % 3 == 0 ? SetMember(InputSet, 4) : pick(random() % 2 ? InputSet : OutputSet);
        unit* to =
            random() % 4 == 0 ? SetMember(OutputSet, 9) : pick(random() % 3 ? OutputSet : InputSet);
        const int choice = static_cast<int>(random() % 8);
        const float w = choice == 0 ? 0.0f
                                    : (static_cast<float>(random() % 2001) - 1000.0f) /
                                          (choice == 1 ? 100.0f : 10000.0f);
        CreateLink(w, w, to, from, 0);
      }
    };
    Start(test_experiment);
    LinkMapWindow* kept_to = OpenMap(true, "OutputSet", "InputSet 4");
    LinkMapWindow* kept_from = OpenMap(false, "InputSet", "OutputSet 9");
    ASSERT_TRUE(kept_to && kept_from);
    TWindow* run = Open(VornWindow::id_run, "Run");
    constexpr int cycles = 8;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
      SCOPED_TRACE(testing::Message() << "cycle " << cycle);
      RunCycles(run, "1");
      for (const auto& [kept, designation, set_name, columns, cells] :
           {std::tuple{kept_to, "InputSet 4", "OutputSet", 10, 100},
            std::tuple{kept_from, "OutputSet 9", "InputSet", 15, 30}}) {
        LinkMapWindow* fresh = OpenMap(kept->ToSet(), set_name, designation);
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(SamePixels(kept, fresh)) << designation;
        for (int q = 0; q < cells; ++q) {
          ASSERT_EQ(Cell(kept, q, columns), Cell(fresh, q, columns))
              << designation << " cell " << q;
        }
        ASSERT_TRUE(Driver().Close(fresh));
      }
    }
    const int64_t full_finds = journal_overflows ? 1 + cycles : 1;
    EXPECT_EQ(kept_to->FullFinds(), full_finds);
    EXPECT_EQ(kept_from->FullFinds(), full_finds);
  }
};

TEST_F(LinkMapJournalTest, AFewLinksPerCycleAreTakenInFromTheJournal) {
  RunWithRandomLinks(12, false);
}

TEST_F(LinkMapJournalTest, MoreStretchesThanTheJournalKeepsMakeTheMapsFindAll) {
  RunWithRandomLinks(4 * journal_stretches, true);
}

// The mouse.

class LinkMapMouseTest : public LinkMapTest {
 protected:
  void SetUp() override {
    LinkMapTest::SetUp();
    StartSmall({{0, 1.0f}, {1, 0.5f}, {3, -0.25f}, {11, 0.75f}});
    network.Link(1)->Free1 = 2.0f;
    network.Link(1)->Free2 = -3.5f;
    map = OpenMap(true, "Target", "Source 0");
    ASSERT_NE(map, nullptr);
  }

  // Client position inside cell q of the map.
  static int16_t X(int q) { return static_cast<int16_t>(5 + (q % 10) * 24 + 12); }
  static int16_t Y(int q) { return static_cast<int16_t>(5 + (q / 10) * 24 + 12); }

  bool Move(int q, uint16_t keys = key_left_button) {
    return Driver().Mouse(map, msg_mouse_move, keys, X(q), Y(q), 0);
  }
  bool Press(int q, int32_t time, uint16_t keys = key_left_button) {
    return Driver().Mouse(map, msg_left_button_down, keys, X(q), Y(q), time);
  }
  TWindow* Hover() { return App().FindWindow(U_Wind); }

  LinkMapWindow* map = nullptr;
};

TEST_F(LinkMapMouseTest, HoldingTheLeftButtonOverALinkedCellShowsTheLink) {
  App().Moved(map->HWindow, 300, 400);
  Move(1);
  TWindow* hover = Hover();
  ASSERT_NE(hover, nullptr);
  EXPECT_NE(dynamic_cast<LinkWindow2*>(hover), nullptr);
  EXPECT_EQ(hover->Parent(), map);
  EXPECT_EQ(hover->Title(), "Link");
  EXPECT_EQ(hover->Attr.W, 145);
  EXPECT_EQ(hover->Attr.H, 110);
  EXPECT_EQ(hover->Attr.Style, style_popup | style_visible | style_border);
  EXPECT_EQ(hover->Attr.X, X(1) + 300 + 25 + 10);
  EXPECT_EQ(hover->Attr.Y, Y(1) + 400 - 110 - 10);
  EXPECT_EQ(u_index, 1);
  EXPECT_EQ(WeightTStatic->Text(), "    0.5000");
  EXPECT_EQ(LinkFree1TStatic->Text(), "    2.0000");
  EXPECT_EQ(LinkFree2TStatic->Text(), "   -3.5000");
  EXPECT_EQ(LinkFree3TStatic->Text(), "    1.0000");  // as every link is made
  EXPECT_EQ(FromTStatic->Text(), "Source 0");
  EXPECT_EQ(ToTStatic->Text(), "Target 1");

  // The same cell keeps it; the next linked cell replaces it; a cell without a link, or a move
  // without the left button alone, leaves it.
  Move(1);
  EXPECT_EQ(Hover(), hover);
  const window_handle first = U_Wind;
  Move(3);
  EXPECT_NE(U_Wind, first);
  EXPECT_EQ(App().FindWindow(first), nullptr);
  EXPECT_EQ(ToTStatic->Text(), "Target 3");
  EXPECT_EQ(u_index, 3);
  const window_handle second = U_Wind;
  for (uint16_t keys : {0, 5, 9, 3, 2}) {
    Move(0, keys);
    EXPECT_EQ(U_Wind, second) << keys;
  }
  Move(2);
  Move(55);
  EXPECT_EQ(U_Wind, second);
  EXPECT_EQ(u_index, 3);
}

TEST_F(LinkMapMouseTest, TheHoverGoesWhenThePointerLeavesTheGridOrCrossesTheFrame) {
  const struct {
    message_kind Kind;
    uint16_t Keys;
    int16_t X, Y;
    bool Hidden;
  } cases[] = {
      {msg_mouse_move, key_left_button, 245, 100, true},  // the grid ends before 245
      {msg_mouse_move, key_left_button, 100, 245, true},
      {msg_mouse_move, key_left_button, 5, 100, true},
      {msg_mouse_move, key_left_button, 100, 5, true},
      {msg_mouse_move, key_left_button, -1, 100, true},
      {msg_mouse_move, 0, 250, 100, false},  // without the left button nothing happens
      {msg_mouse_move, key_left_button, 244, 244, false},  // cell 99: inside, unlinked
      {msg_nc_mouse_move, 0, 300, 12, true},
      {msg_nc_mouse_move, key_left_button, 300, 12, true},
      {msg_nc_mouse_move, 0, 0, 12, false},  // a horizontal position of 0 is no move
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Kind) + " " + std::to_string(c.X) + ", " + std::to_string(c.Y));
    Move(0);
    const window_handle hover = U_Wind;
    ASSERT_NE(hover, 0);
    Driver().Mouse(map, c.Kind, c.Keys, c.X, c.Y, 0);
    if (c.Hidden) {
      EXPECT_EQ(U_Wind, 0);
      EXPECT_EQ(u_index, -1000);
      EXPECT_EQ(App().FindWindow(hover), nullptr);
    } else {
      EXPECT_EQ(U_Wind, hover);
      HideHover();
    }
  }
}

TEST_F(LinkMapMouseTest, AHoverThatWouldReachAboveTheScreenOpensBelowThePointer) {
  App().Moved(map->HWindow, 100, 50);
  Move(0);
  ASSERT_NE(Hover(), nullptr);
  EXPECT_EQ(Hover()->Attr.X, X(0) + 100 + 25 + 10);
  EXPECT_EQ(Hover()->Attr.Y, Y(0) + 50 + 25 + 10);
}

// A designation cut at the window's edge names another unit ("OutputSet 4" for "OutputSet 44"):
// the window grows with its texts instead, and keeps 145 x 110 while they fit.
TEST_F(LinkMapMouseTest, TheHoverIsWideEnoughForItsTexts) {
  const struct {
    const char* SetName;
    int16_t Index;
    float Weight;
    bool Wider;
  } cases[] = {
      {"Target", 1, 0.5f, false},
      {"OutputSet", 44, 0.5f, true},
      {"OutputSet", 4, 0.5f, true},
      {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 32767, 0.5f, true},
      {"mmmmmmmmmmmmmmmmmmmm", -32768, 0.5f, true},
      {"Target", 1, -3.0e38f, true},  // "%10.4f" of it has 45 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.SetName) + " " + std::to_string(c.Index));
    network.Target->Name = c.SetName;
    SetMember(network.Target, 1)->Index = c.Index;
    network.Link(1)->Weight = c.Weight;
    HideHover();
    Move(1);
    auto* hover = dynamic_cast<LinkWindow2*>(Hover());
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(ToTStatic->Text(), std::string(c.SetName) + " " + std::to_string(c.Index));
    EXPECT_EQ(hover->Attr.H, 110);
    if (!c.Wider) {
      EXPECT_EQ(hover->Attr.W, 145);
      EXPECT_EQ(ToTStatic->Attr.W, 100);
      continue;
    }
    EXPECT_GT(hover->Attr.W, 145);
    // Every field is as wide as the room it has left of the frame, or wider, so none wraps.
    for (const TStatic* field : {WeightTStatic, LinkFree1TStatic, LinkFree2TStatic,
                                 LinkFree3TStatic, FromTStatic, ToTStatic}) {
      EXPECT_EQ(field->Attr.X, 70);
      EXPECT_GE(field->Attr.W, hover->Attr.W - 2 - 70);
    }
  }
  // "OutputSet 44" takes 80 pixels in the presenter's font: the window stays a hover's size.
  network.Target->Name = "OutputSet";
  SetMember(network.Target, 1)->Index = 44;
  network.Link(1)->Weight = 0.5f;
  HideHover();
  Move(1);
  ASSERT_NE(Hover(), nullptr);
  EXPECT_LT(Hover()->Attr.W, 200);
}

// Near the screen's right edge (1024 pixels headless) the hover opens left of the pointer, at
// its own width from it, as the unit hover does; a wide one goes left sooner.
TEST_F(LinkMapMouseTest, AHoverThatWouldLeaveTheScreenAtTheRightOpensLeftOfThePointer) {
  const struct {
    const char* Name;
    int16_t MapLeft;
    int Cell;
    const char* SetName;
    bool Left;
  } cases[] = {
      {"column 9 near the edge", 800, 9, "Target", true},
      {"column 0 with room", 500, 0, "Target", false},
      {"column 9 with room", 500, 9, "Target", false},
      {"a wide hover in column 9", 600, 9, "WWWWWWWWWWWWWWWWWWWW", true},
      {"the same in column 0", 600, 0, "WWWWWWWWWWWWWWWWWWWW", false},
  };
  Join(9, 0.25f);
  Join(0, 0.25f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    network.Target->Name = c.SetName;
    App().Moved(map->HWindow, c.MapLeft, 400);
    HideHover();
    Move(c.Cell);
    TWindow* hover = Hover();
    ASSERT_NE(hover, nullptr);
    const int right_of = X(c.Cell) + c.MapLeft + 25 + 10;
    const int left_of = X(c.Cell) + c.MapLeft - 25 - 10 - hover->Attr.W;
    EXPECT_EQ(hover->Attr.X, c.Left ? left_of : right_of);
    EXPECT_LE(hover->Attr.X + hover->Attr.W, 1024);
    EXPECT_GE(hover->Attr.X, 0);
    EXPECT_EQ(hover->Attr.Y, Y(c.Cell) + 400 - 110 - 10);
  }
}

TEST_F(LinkMapMouseTest, ClosingTheMapClosesItsHoverAndForgetsIt) {
  Move(1);
  const window_handle hover = U_Wind;
  ASSERT_NE(hover, 0);
  Driver().Close(map);
  EXPECT_EQ(App().FindWindow(hover), nullptr);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(u_index, -1000);
  EXPECT_EQ(WeightTStatic, nullptr);
  EXPECT_EQ(ToTStatic, nullptr);
  EXPECT_EQ(LinksToSetWinds[0], 0);
}

TEST_F(LinkMapMouseTest, PositionsPastTheLastUnitOfAShortSetDoNothing) {
  // Source is 1 x 3, shown 2 x 2 here: its map has a fourth position without a unit.
  OutputSquares(network.Source, 2, 2);
  CreateLink(0.5f, 0.5f, SetMember(network.Target, 0), SetMember(network.Source, 2), 0);
  LinkMapWindow* from = OpenMap(false, "Source", "Target 0");
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->Attr.W, 2 * 24 + 38);
  EXPECT_EQ(from->Attr.H, 2 * 24 + 53);
  Driver().Mouse(from, msg_mouse_move, key_left_button, 5 + 24 + 12, 5 + 24 + 12, 0);  // cell 3
  EXPECT_EQ(U_Wind, 0);
  Driver().Mouse(from, msg_mouse_move, key_left_button, 17, 5 + 24 + 12, 0);  // cell 2
  ASSERT_NE(U_Wind, 0);
  EXPECT_EQ(FromTStatic->Text(), "Source 2");
  EXPECT_EQ(ToTStatic->Text(), "Target 0");
  EXPECT_EQ(Driver().Pixel(from, 5 + 24 + 12, 5 + 24 + 12), grey);  // no cell drawn there
}

TEST_F(LinkMapMouseTest, TwoPressesLessThan500MsApartOpenTheLinkControl) {
  const struct {
    std::vector<std::pair<int, int32_t>> Presses;  // cell, time
    bool Opens;
    const char* To;  // the To field of the Link control
  } cases[] = {
      {{{1, 1000}, {3, 1499}}, true, "Target 3"},
      {{{1, 1000}, {3, 1500}}, false, ""},
      {{{1, 1000}, {2, 1100}, {3, 1600}}, false, ""},  // an unlinked cell records no press
      {{{1, 1000}, {2, 1100}, {3, 1400}}, true, "Target 3"},
      {{{1, 1000}, {250, 1100}, {11, 1300}}, true, "Target 11"},  // nor does the frame's edge
      {{{3, -20}, {0, 470}}, true, "Target 0"},  // the difference counts, not the times
      {{{1, INT32_MAX - 100}, {0, INT32_MIN + 100}}, true, "Target 0"},  // across the wrap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("opens ") + c.To);
    TearDown();  // each case starts afresh
    SetUp();
    for (const auto& [q, time] : c.Presses) {
      if (q == 250) {
        Driver().Mouse(map, msg_left_button_down, key_left_button, 250, 17, time);
      } else {
        Press(q, time);
      }
    }
    TWindow* control = Driver().Find("Link control");
    EXPECT_EQ(control != nullptr, c.Opens);
    EXPECT_EQ(linkcontrolwindow_open, c.Opens ? 1 : 0);
    if (control != nullptr) {
      EXPECT_EQ(control->Parent(), map);
      EXPECT_EQ(FromEdit->Text(), "Source 0");
      EXPECT_EQ(ToEdit->Text(), c.To);
    }
    EXPECT_TRUE(Driver().Boxes().empty());
  }
}

TEST_F(LinkMapMouseTest, ASecondLinkControlIsRefusedUntilTheFirstClosesWithItsMap) {
  Press(1, 1000);
  Press(1, 1200);
  TWindow* control = Driver().Find("Link control");
  ASSERT_NE(control, nullptr);
  Press(3, 1400);  // within 500 ms of the last press: a double click, refused
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text,
            "You can have only one 'Link control' window open at any one time. Close the open "
            "'Link control' window first if you want to open a new one!");
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  EXPECT_EQ(Driver().Boxes()[0].Owner, map->HWindow);
  EXPECT_EQ(ToEdit->Text(), "Target 1");
  Press(3, 1800);  // still recorded, so this is a double click too
  EXPECT_EQ(Driver().Boxes().size(), 2u);

  // Closing the map closes its Link control; a new one opens from another map.
  Driver().Close(map);
  EXPECT_EQ(Driver().Find("Link control"), nullptr);
  EXPECT_EQ(linkcontrolwindow_open, 0);
  EXPECT_EQ(FromEdit, nullptr);
  EXPECT_EQ(ComboLinkFeatureNames, nullptr);
  LinkMapWindow* other = OpenMap(false, "Source", "Target 11");
  ASSERT_NE(other, nullptr);
  Driver().Mouse(other, msg_left_button_down, key_left_button, 17, 17, 5000);
  Driver().Mouse(other, msg_left_button_down, key_left_button, 17, 17, 5100);
  ASSERT_NE(Driver().Find("Link control"), nullptr);
  EXPECT_EQ(FromEdit->Text(), "Source 0");
  EXPECT_EQ(ToEdit->Text(), "Target 11");
}

// A window the map owns that, while the map is closing, hands the map mouse messages: the
// windows they would open can no longer be made.
class closing_probe : public TWindow {
 public:
  closing_probe(LinkMapWindow* map) : TWindow(map, "probe"), map_(map) {}
  void WMDestroy(TMessage&) override {
    TMessage move{msg_mouse_move, key_left_button, MakePosition(17, 17)};
    map_->WMMouseMove(move);
    RecordPress(GetMessageTime());
    TMessage press{msg_left_button_down, key_left_button, MakePosition(17, 17)};
    map_->WMLButtonDown(press);
  }

 private:
  LinkMapWindow* map_;
};

TEST_F(LinkMapMouseTest, WindowsThatCannotBeMadeLeaveNoHoverNoFlagAndNoText) {
  ASSERT_NE(App().MakeWindow(std::make_unique<closing_probe>(map)), nullptr);
  Driver().Close(map);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(linkcontrolwindow_open, 0);
  EXPECT_EQ(WeightTStatic, nullptr);
  EXPECT_EQ(FromEdit, nullptr);
  EXPECT_EQ(Driver().Find("Link"), nullptr);
  EXPECT_EQ(Driver().Find("Link control"), nullptr);
}

// From the Unit control to the maps, and the mouse across set windows and maps.

class LinkMapsFromUnitControlTest : public LinkMapTest {
 protected:
  void SetUp() override {
    LinkMapTest::SetUp();
    Start();
    ASSERT_TRUE(Driver().Press(Main(), VornWindow::id_sets));
    TWindow* sets = Driver().Find("Sets");
    ASSERT_NE(sets, nullptr);
    ASSERT_TRUE(Driver().DoubleClick(sets, SetsWindow::id_list, 1));  // "OutputSet"
    output = Driver().Find("OutputSet");
    ASSERT_NE(output, nullptr);
  }

  static int16_t X(int q, int columns = 10) {
    return static_cast<int16_t>(5 + (q % columns) * 24 + 12);
  }
  static int16_t Y(int q, int columns = 10) {
    return static_cast<int16_t>(5 + (q / columns) * 24 + 12);
  }
  // A double click on cell q of the OutputSet window: the Unit control for that unit.
  TWindow* UnitControlAt(int q, int32_t time) {
    Driver().Mouse(output, msg_left_button_down, key_left_button, X(q), Y(q), time);
    Driver().Mouse(output, msg_left_button_down, key_left_button, X(q), Y(q), time + 100);
    return Driver().Find("Unit control");
  }

  TWindow* output = nullptr;
};

TEST_F(LinkMapsFromUnitControlTest, TheUnitControlsButtonsOpenTheMapsOfItsUnit) {
  TWindow* control = UnitControlAt(37, 1000);
  ASSERT_NE(control, nullptr);
  // No set chosen yet.
  ASSERT_TRUE(Driver().Press(control, UnitWindow::id_links_from_set));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "No setname specified!");
  EXPECT_EQ(Driver().Boxes()[0].Owner, control->HWindow);
  EXPECT_EQ(OpenMaps(), 0);

  ASSERT_TRUE(
      Driver().Choose(control, UnitWindow::id_links_from_set_list, std::string_view("InputSet")));
  ASSERT_TRUE(Driver().Press(control, UnitWindow::id_links_from_set));
  auto* from = dynamic_cast<LinkMapWindow*>(LinksWind);
  ASSERT_NE(from, nullptr);
  EXPECT_FALSE(from->ToSet());
  EXPECT_EQ(from->Parent(), Main());
  EXPECT_EQ(from->Attr.W, 398);
  EXPECT_EQ(LinksFromSetWindsUnit[0], SetMember(OutputSet, 37));
  EXPECT_EQ(LinksFromSetWindsSet[0], InputSet);

  // The 30 incoming weights change as the map learns.
  const std::vector<rgb> before = from->Surface().Pixels();
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "20");
  EXPECT_NE(from->Surface().Pixels(), before);
  for (int q = 0; q < 30; ++q) EXPECT_NE(Cell(from, q, 15).Colour, '?') << q;

  // An OutputSet unit has no outgoing links into OutputSet: nothing opens, silently.
  Driver().ClearBoxes();
  ASSERT_TRUE(
      Driver().Choose(control, UnitWindow::id_links_to_set_list, std::string_view("OutputSet")));
  ASSERT_TRUE(Driver().Press(control, UnitWindow::id_links_to_set));
  EXPECT_EQ(OpenMaps(), 1);
  EXPECT_TRUE(Driver().Boxes().empty());
  // Typed into the Set/index field: an InputSet unit's 100 outgoing links.
  ASSERT_TRUE(App().Type(control->HWindow, NameEdit, "InputSet 3", 0));
  ASSERT_TRUE(Driver().Press(control, UnitWindow::id_links_to_set));
  auto* to = dynamic_cast<LinkMapWindow*>(LinksWind);
  ASSERT_NE(to, nullptr);
  EXPECT_TRUE(to->ToSet());
  EXPECT_EQ(to->Attr.W, 278);
  EXPECT_EQ(to->Attr.H, 293);
  EXPECT_EQ(LinksToSetWindsUnit[0], SetMember(InputSet, 3));
}

TEST_F(LinkMapsFromUnitControlTest, ADoubleClickMaySpanASetWindowAndAMap) {
  LinkMapWindow* map = OpenMap(true, "OutputSet", "InputSet 0");
  ASSERT_NE(map, nullptr);
  // A press on a set window's unit, then one on a linked cell within 500 ms.
  Driver().Mouse(output, msg_left_button_down, key_left_button, X(5), Y(5), 1000);
  Driver().Mouse(map, msg_left_button_down, key_left_button, X(8), Y(8), 1400);
  ASSERT_NE(Driver().Find("Link control"), nullptr);
  EXPECT_EQ(ToEdit->Text(), "OutputSet 8");
  EXPECT_EQ(Driver().Find("Unit control"), nullptr);
  // And the other way round.
  Driver().Mouse(map, msg_left_button_down, key_left_button, X(8), Y(8), 3000);
  Driver().Mouse(output, msg_left_button_down, key_left_button, X(5), Y(5), 3499);
  ASSERT_NE(Driver().Find("Unit control"), nullptr);
  EXPECT_EQ(NameEdit->Text(), "OutputSet 5");
}

TEST_F(LinkMapsFromUnitControlTest, TheUnitHoverAndTheLinkHoverReplaceEachOther) {
  LinkMapWindow* map = OpenMap(true, "OutputSet", "InputSet 0");
  ASSERT_NE(map, nullptr);
  TWindow* run = Open(VornWindow::id_run, "Run");

  Driver().Mouse(output, msg_mouse_move, key_left_button, X(5), Y(5), 0);
  const window_handle unit_hover = U_Wind;
  ASSERT_NE(dynamic_cast<UnitWindow2*>(App().FindWindow(unit_hover)), nullptr);
  Driver().Mouse(map, msg_mouse_move, key_left_button, X(7), Y(7), 0);
  auto* link_hover = dynamic_cast<LinkWindow2*>(App().FindWindow(U_Wind));
  ASSERT_NE(link_hover, nullptr);
  EXPECT_EQ(App().FindWindow(unit_hover), nullptr);
  // A cycle refreshes no unit hover window, and leaves the link hover's texts as they were.
  const std::string shown = WeightTStatic->Text();
  GetLink(SetMember(InputSet, 0), SetMember(OutputSet, 7))->Weight = 0.875f;
  RunCycles(run, "1");
  EXPECT_EQ(WeightTStatic->Text(), shown);
  EXPECT_EQ(ToTStatic->Text(), "OutputSet 7");

  // Back in the set window the unit hover replaces the link hover, and follows the cycles.
  const window_handle link_handle = link_hover->HWindow;
  Driver().Mouse(output, msg_mouse_move, key_left_button, X(6), Y(6), 0);
  EXPECT_EQ(App().FindWindow(link_handle), nullptr);
  auto* hover = dynamic_cast<UnitWindow2*>(App().FindWindow(U_Wind));
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(WeightTStatic, nullptr);
  SetMember(OutputSet, 6)->Free3 = 0.25f;
  RunCycles(run, "1");
  EXPECT_EQ(Free3TStatic->Text(), "    0.2500");
}

}  // namespace
}  // namespace vorn
