// Set windows and link maps larger than the screen: they open within it, scroll, zoom by whole
// pixels per cell, and the mouse hits the cell under the pointer however they are scrolled and
// zoomed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "batch/designations.h"
#include "shell/cells.h"
#include "shell/link_maps.h"
#include "shell/mouse.h"
#include "shell/set_windows.h"
#include "shell/texts.h"
#include "shell/unit_hover_window.h"
#include "shell/unit_window.h"
#include "shell_test.h"

namespace vorn {
namespace {

set* big = nullptr;

class ZoomScrollTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    on_test_build = [] {
      Squaresize = 15;
      big = MakeSet("Map", 100, 100);
      for (int16_t q = 0; q < big->Length; ++q) SetMember(big, q)->Output = (q % 7) / 6.0f;
      MakeSet("Wide", 10, 100);
      MakeSet("Tall", 100, 10);
    };
    Start(test_experiment);
    window_ = OpenSetWindowOf(0);
    ASSERT_NE(window_, nullptr);
  }

  // The cell that a client position shows, worked out from the window's offset and side.
  int CellUnder(int16_t x, int16_t y) const {
    return GridOf(big, window_->Side())
        .CellAt(Clamp16(x + window_->ScrollX()), Clamp16(y + window_->ScrollY()));
  }
  bool Move(int16_t x, int16_t y, uint16_t keys = key_left_button) {
    return App().Mouse(window_->HWindow, msg_mouse_move, keys, x, y, ++time_);
  }

  SetWindow* window_ = nullptr;
  int32_t time_ = 100000;
};

TEST_F(ZoomScrollTest, ALargeSetWindowOpensWithinTheScreenAndScrollsOverTheRest) {
  EXPECT_LE(window_->Attr.X + window_->Attr.W, default_screen_width);
  EXPECT_LE(window_->Attr.Y + window_->Attr.H, default_screen_height);
  // The content is what the set's geometry asks for: 100 x 14 + 38 by 100 x 14 + 53, less the
  // frame.
  EXPECT_EQ(window_->ContentWidth(), 1438 - 6);
  EXPECT_EQ(window_->ContentHeight(), 1453 - 24);
  EXPECT_TRUE(window_->HScrollBarShown());
  EXPECT_TRUE(window_->VScrollBarShown());
  ASSERT_TRUE(App().Scrolled(window_->HWindow, 30000, 30000));
  EXPECT_EQ(window_->ScrollX(), window_->SurfaceWidth() - window_->ClientWidth());
  EXPECT_EQ(window_->ScrollY(), window_->SurfaceHeight() - window_->ClientHeight());
}

// A window too large one way only shows that way's bar, and gets the bar's room the other way.
TEST_F(ZoomScrollTest, AWindowCutOneWayOnlyShowsOneBar) {
  struct one_way {
    int Slot;
    bool Horizontal;
  };
  for (const one_way c : {one_way{1, true}, one_way{2, false}}) {
    SetWindow* window = OpenSetWindowOf(c.Slot);
    ASSERT_NE(window, nullptr);
    SCOPED_TRACE(window->Title());
    EXPECT_EQ(window->HScrollBarShown(), c.Horizontal);
    EXPECT_EQ(window->VScrollBarShown(), !c.Horizontal);
    EXPECT_EQ(window->ClientWidth() >= window->ContentWidth(), !c.Horizontal);
    EXPECT_EQ(window->ClientHeight() >= window->ContentHeight(), c.Horizontal);
  }
}

TEST_F(ZoomScrollTest, HoverFlipsAndDoubleClicksHitTheCellUnderThePointer) {
  struct step {
    int Scroll_x, Scroll_y, Zoom;
  };
  for (const step& s : {step{0, 0, 0}, step{700, 500, 0}, step{123, 456, 2}, step{900, 900, -3}}) {
    SCOPED_TRACE(std::to_string(s.Scroll_x) + " " + std::to_string(s.Scroll_y) + " " +
                 std::to_string(s.Zoom));
    if (s.Zoom != 0) {
      ASSERT_TRUE(App().Zoom(window_->HWindow, Clamp16(s.Zoom), 50, 50, ++time_));
    }
    App().Scrolled(window_->HWindow, Clamp16(s.Scroll_x), Clamp16(s.Scroll_y));
    const int16_t x = 97, y = 83;
    const int cell = CellUnder(x, y);
    ASSERT_GE(cell, 0);
    // The hover shows the unit under the pointer.
    ASSERT_TRUE(Move(x, y));
    EXPECT_EQ(u_index, cell);
    ASSERT_NE(UnitWindow2Unit, nullptr);
    EXPECT_EQ(UnitWindow2Unit, SetMember(big, static_cast<int16_t>(cell)));
    HideHover();
    // Shift-click flips that unit.
    unit* u = SetMember(big, static_cast<int16_t>(cell));
    u->Output = 0.0f;
    App().Mouse(window_->HWindow, msg_left_button_down, key_left_button | key_shift, x, y, ++time_);
    EXPECT_EQ(u->Output, 1.0f);
    // A double click opens the Unit control of that unit.
    time_ += 10000;
    App().Mouse(window_->HWindow, msg_left_button_down, key_left_button, x, y, time_);
    App().Mouse(window_->HWindow, msg_left_button_down, key_left_button, x, y, time_ + 10);
    TWindow* control = Driver().Find("Unit control");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(static_cast<UnitWindow*>(control)->NameField()->Text(), Designation(u));
    ASSERT_TRUE(Driver().Close(control));
  }
}

TEST_F(ZoomScrollTest, ZoomKeepsThePointedCellAndBackAt100PercentThePixelsAreTheSame) {
  const std::vector<rgb> original = window_->Surface().Pixels();
  const int16_t x = 200, y = 150;
  const int before = CellUnder(x, y);
  ASSERT_TRUE(App().Zoom(window_->HWindow, 1, x, y, ++time_));
  EXPECT_EQ(window_->Side(), ZoomedSide(15, 1));
  EXPECT_GT(window_->Side(), 15);
  EXPECT_EQ(CellUnder(x, y), before);
  // Whole pixels per cell: the cell's outline lies at 5 + column x (S - 1) on the surface.
  const cell_grid zoomed = GridOf(big, window_->Side());
  EXPECT_EQ(window_->Surface().Pixel(zoomed.Left(before), zoomed.Top(before) + 3), RGB(0, 0, 0));
  ASSERT_TRUE(App().Zoom(window_->HWindow, -1, x, y, ++time_));
  EXPECT_EQ(CellUnder(x, y), before);
  EXPECT_EQ(window_->Side(), 15);
  EXPECT_TRUE(window_->Surface().Pixels() == original);
  // Out until the whole map fits, and back. Past the background (columns x S + 300 across)
  // the client area is white, whatever larger picture it showed before.
  ASSERT_TRUE(App().Zoom(window_->HWindow, -3, x, y, ++time_));
  EXPECT_LT(window_->Side(), 10);
  ASSERT_TRUE(App().Zoom(window_->HWindow, -1, x, y, ++time_));
  const int past = 100 * window_->Side() + 300;
  ASSERT_LT(past, window_->SurfaceWidth());
  EXPECT_EQ(window_->Surface().Pixel(past, 10), RGB(255, 255, 255));
  ASSERT_TRUE(App().Zoom(window_->HWindow, 1, x, y, ++time_));
  ASSERT_TRUE(App().Zoom(window_->HWindow, 3, x, y, ++time_));
  EXPECT_EQ(window_->Side(), 15);
  EXPECT_TRUE(window_->Surface().Pixels() == original);
}

}  // namespace
}  // namespace vorn
