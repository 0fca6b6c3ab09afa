// Making, placing, closing and dispatch: what TApplication does with windows.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform_test.h"

namespace vorn {
namespace {

// An application with a recording driver and a made main window of 689 x 49 at the top.
class WindowTest : public ::testing::Test {
 protected:
  // The window has no parent and so becomes the main window. The log is emptied last, so that each
  // test sees just the events it causes itself.
  void SetUp() override {
    auto window = std::make_unique<probe_window>(nullptr, "main", log_,
                                                 style_overlapped_window | style_popup, 689, 49);
    main_ = app_.MakeWindow(std::move(window));
    ASSERT_NE(main_, nullptr);
    log_.clear();
  }

  // Returns a plain pointer, since the application takes ownership of the window, and null if it
  // refuses it.
  TWindow* Open(TWindow* parent, const std::string& title, uint32_t style = style_popup_window) {
    return app_.MakeWindow(std::make_unique<probe_window>(parent, title, log_, style));
  }

  // The order of these members matters: they are destroyed from the last to the first, and the
  // application closes its remaining windows as it ends, which still write to the log. The log
  // must therefore come before the application, and the driver, which refers to both, after them.
  event_log log_;
  TApplication app_{"test"};
  recording_driver driver_{app_, log_};
  TWindow* main_ = nullptr;
};

TEST_F(WindowTest, MakingReportsThenSetsUpThenPaintsThenReportsThePicture) {
  TWindow* popup = Open(main_, "popup");
  ASSERT_NE(popup, nullptr);
  // One log takes the events in the order they happen, so this checks the order of the steps and
  // not just that each took place.
  EXPECT_EQ(log_, (event_log{"made popup", "setup popup", "paint popup", "surface popup"}));
  EXPECT_EQ(popup->Parent(), main_);
  ASSERT_EQ(main_->OwnedWindows().size(), 1u);
  EXPECT_EQ(main_->OwnedWindows()[0].get(), popup);
  EXPECT_EQ(app_.FindWindow(popup->HWindow), popup);
}

TEST_F(WindowTest, SurfaceIsTheClientSizeAndWhite) {
  TWindow* popup = Open(main_, "popup");
  const surface& pixels = popup->Surface();
  EXPECT_EQ(pixels.Width(), popup->ClientWidth());
  EXPECT_EQ(pixels.Height(), popup->ClientHeight());
  ASSERT_EQ(pixels.Pixels().size(), static_cast<size_t>(pixels.Width() * pixels.Height()));
  for (rgb pixel : pixels.Pixels()) ASSERT_EQ(pixel, RGB(255, 255, 255));
}

// Paint draws through its paint context onto the surface that was cleared just before.
class painted_window : public TWindow {
 public:
  using TWindow::TWindow;
  // Drawing needs a handle and a surface, and both exist by the time this runs.
  void SetupWindow() override {
    // Whatever SetupWindow draws survives: the surface is cleared before it runs.
    dc_handle dc = GetDC(HWindow);
    SelectObject(dc, GetStockObject(stock_light_gray_brush));
    // With the null pen a rectangle loses its last row and column, so the call below fills just
    // the 2 x 2 pixels from (0, 0) to (1, 1).
    SelectObject(dc, GetStockObject(stock_null_pen));
    Rectangle(dc, 0, 0, 3, 3);
    ReleaseDC(HWindow, dc);
  }
  // Selects nothing and so draws with the context's own pen and brush: a black outline from 5 to 7
  // in both directions, with (6, 6) as its one white inner pixel. The paint rectangle is kept for
  // the test to read once the window is made.
  void Paint(dc_handle dc, paint_struct& ps) override {
    painted = ps.Paint;
    Rectangle(dc, 5, 5, 8, 8);
  }
  rect painted;
};

TEST_F(WindowTest, SetupWindowAndPaintDrawOntoTheNewSurface) {
  auto window = std::make_unique<painted_window>(main_, "painted");
  window->Attr.W = 20;
  window->Attr.H = 20;
  auto* made = static_cast<painted_window*>(app_.MakeWindow(std::move(window)));
  ASSERT_NE(made, nullptr);
  // This grey pixel was drawn by SetupWindow before Paint ran, so it also shows that the first
  // paint does not clear the surface again.
  EXPECT_EQ(made->Surface().Pixel(1, 1), RGB(192, 192, 192));
  EXPECT_EQ(made->Surface().Pixel(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(made->Surface().Pixel(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(made->painted.Right, 20);
  EXPECT_EQ(made->painted.Bottom, 20);
}

// One window style and outer size, with the client area expected from them.
struct frame_case {
  const char* Name;
  uint32_t Style;
  int16_t W, H;
  int16_t ClientW, ClientH;
  int16_t ClientDX, ClientDY;  // client top-left relative to the window's top-left
};

// The frame's thickness follows from the numbers. The caption case loses 1 pixel on each side, 19
// above and 1 below: 200 - 2 = 198 and 105 - 20 = 85. The sizing border takes 3 on each side, 21
// above and 3 below. In the last case 4 - 6 and 20 - 24 are negative, and the client size stops at
// 0.
const frame_case frame_cases[] = {
    {"PopupWithCaption", style_popup_window, 200, 105, 198, 85, 1, 19},
    {"SizingBorder", style_popup_window | style_sizing_border, 278, 293, 272, 269, 3, 21},
    {"BorderedHover", style_popup | style_visible | style_border, 140, 120, 138, 118, 1, 1},
    {"NoFrame", style_popup, 50, 40, 50, 40, 0, 0},
    {"TooSmallForItsFrame", style_overlapped_window, 4, 20, 0, 0, 3, 21},
};

// GoogleTest finds this by its name and argument types, and prints the case's name on a failure
// instead of its raw bytes.
void PrintTo(const frame_case& c, std::ostream* os) { *os << c.Name; }

// Joins the fixture to the parameter interface, so each case starts with a fresh application and
// main window.
class FrameTest : public WindowTest, public ::testing::WithParamInterface<frame_case> {};

TEST_P(FrameTest, ClientAreaIsTheWindowLessItsFrame) {
  const frame_case& c = GetParam();
  auto window = std::make_unique<TWindow>(main_, c.Name);
  // The position is neither zero nor the same in both directions, so a swapped or forgotten offset
  // shows. The caption case expects its client area at (101, 69).
  window->Attr = window_attr{c.Style, 100, 50, c.W, c.H};
  TWindow* made = app_.MakeWindow(std::move(window));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClientWidth(), c.ClientW);
  EXPECT_EQ(made->ClientHeight(), c.ClientH);
  EXPECT_EQ(made->ClientLeft(), 100 + c.ClientDX);
  EXPECT_EQ(made->ClientTop(), 50 + c.ClientDY);
  EXPECT_EQ(made->Surface().Width(), c.ClientW);
  EXPECT_EQ(made->Surface().Height(), c.ClientH);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Styles, FrameTest, ::testing::ValuesIn(frame_cases),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// Windows without a position are laid in rows below the 689 x 49 main window on the assumed
// 1024 x 768 screen, 8 pixels apart.
TEST_F(WindowTest, WindowsWithoutPositionAreLaidInRowsBelowTheMainWindow) {
  // The main window was given no position either; it goes to the top-left corner, and the rows
  // start at 49 + 8 = 57.
  EXPECT_EQ(main_->Attr.X, 0);
  EXPECT_EQ(main_->Attr.Y, 0);
  auto open_sized = [this](int16_t w, int16_t h) {
    return app_.MakeWindow(
        std::make_unique<probe_window>(main_, "tiled", log_, style_popup_window, w, h));
  };
  // The cases build on one another, so their order matters. Across, 8 + 300 + 8 = 316 and 316 +
  // 300 + 8 = 624. The fourth would end at 932 + 200 = 1132, past 1024, so a row starts at 57 +
  // 150 + 8 = 215. The fifth would end at 215 + 600 = 815, past 768, and goes 8 pixels below the
  // third window instead: 57 + 100 + 8 = 165, ending at 765.
  const struct {
    int16_t W, H;
    int16_t X, Y;
  } cases[] = {
      {300, 100, 8, 57},    // first in the first row
      {300, 150, 316, 57},  // beside it
      {300, 100, 624, 57},  // still fits: 624 + 300 <= 1024
      {200, 100, 8, 215},   // the next row starts below the row's tallest window
      // Past the bottom of the screen in the rows, it takes the first place free of the others.
      {200, 600, 624, 165},
  };
  for (const auto& c : cases) {
    TWindow* made = open_sized(c.W, c.H);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Attr.X, c.X) << c.W << "x" << c.H;
    EXPECT_EQ(made->Attr.Y, c.Y) << c.W << "x" << c.H;
    // Comparing addresses works because the loop takes each case by reference. The third window is
    // still expected at x 624, so the one placed here must not have moved the row on.
    if (&c == &cases[1]) {
      // A window placed by the program takes no place in the rows.
      auto placed = std::make_unique<TWindow>(main_, "placed");
      placed->Attr = window_attr{style_popup_window, 300, 200, 50, 50};
      TWindow* fixed = app_.MakeWindow(std::move(placed));
      EXPECT_EQ(fixed->Attr.X, 300);
      EXPECT_EQ(fixed->Attr.Y, 200);
    }
  }
}

TEST_F(WindowTest, WindowWithUnmadeParentIsDeleted) {
  // This window is never passed to MakeWindow, so the application does not know it and the test
  // keeps ownership of it.
  auto orphan_parent = std::make_unique<probe_window>(main_, "unmade", log_);
  EXPECT_EQ(app_.MakeWindow(std::make_unique<probe_window>(orphan_parent.get(), "child", log_)),
            nullptr);
  // MakeWindow owns what it is given even when it refuses it, so the child is gone before the call
  // returns, and no step of making it was logged.
  EXPECT_EQ(log_, event_log{"delete child"});
}

// A window without a parent is taken as the main window, and there can be one at a time. The
// refused window is deleted and the first stays in place.
TEST_F(WindowTest, SecondWindowWithoutParentIsRefused) {
  EXPECT_EQ(app_.MakeWindow(std::make_unique<probe_window>(nullptr, "second", log_)), nullptr);
  EXPECT_EQ(log_, event_log{"delete second"});
  EXPECT_EQ(app_.MainWindow(), main_);
}

TEST_F(WindowTest, HandlesCountUpAndAreNotReusedWhileInUse) {
  EXPECT_EQ(main_->HWindow, 1);
  TWindow* kept = Open(main_, "kept");
  EXPECT_EQ(kept->HWindow, 2);
  TWindow* closed = Open(main_, "closed");
  EXPECT_EQ(closed->HWindow, 3);
  // Handle 3 is free again after this, yet the next window gets 4: the counter moves on, so an old
  // handle does not soon name a new window.
  app_.Destroy(3);
  EXPECT_EQ(Open(main_, "next")->HWindow, 4);
}

// Uses plain windows and no driver, as it makes more than 65,000 of them.
TEST(WindowHandles, WrapAroundSkipsZeroAndHandlesInUse) {
  TApplication app("test");
  TWindow* main = app.MakeWindow(std::make_unique<TWindow>(nullptr, "main"));
  TWindow* kept = app.MakeWindow(std::make_unique<TWindow>(main, "kept"));
  ASSERT_EQ(kept->HWindow, 2);
  // Handles 3 to 65535, then the counter wraps past 0, 1 (main) and 2 (kept).
  for (int made = 3; made <= 0xFFFF; ++made) {
    TWindow* passing = app.MakeWindow(std::make_unique<TWindow>(main, "passing"));
    ASSERT_EQ(passing->HWindow, made);
    // Each window goes before the next is made, so that main and kept alone hold handles when the
    // counter wraps.
    app.Destroy(passing->HWindow);
  }
  // The counter passes 0, which stands for no window, then 1 and 2, which are in use, and 3 is the
  // first free handle.
  EXPECT_EQ(app.MakeWindow(std::make_unique<TWindow>(main, "wrapped"))->HWindow, 3);
}

// The tree is P with A and B, and A with A1. B goes first as the newer of P's two, then A1 before
// its owner A, and P last.
TEST_F(WindowTest, ClosingAParentClosesOwnedWindowsNewestFirstAndDeletesThem) {
  TWindow* parent = Open(main_, "P");
  TWindow* older = Open(parent, "A");
  Open(older, "A1");
  Open(parent, "B");
  // The handle is copied because the window is deleted by the close, and its pointer must not be
  // read afterwards.
  const window_handle parent_handle = parent->HWindow;
  log_.clear();

  EXPECT_TRUE(DestroyWindow(parent_handle));
  // With no handler running, each window is deleted before the next one's closing starts.
  EXPECT_EQ(log_, (event_log{"destroy B found", "closed B", "delete B",     //
                             "destroy A1 found", "closed A1", "delete A1",  //
                             "destroy A found", "closed A", "delete A",     //
                             "destroy P found", "closed P", "delete P"}));
  EXPECT_EQ(app_.FindWindow(parent_handle), nullptr);
  EXPECT_TRUE(main_->OwnedWindows().empty());
  EXPECT_EQ(app_.Windows(), std::vector<TWindow*>{main_});
  EXPECT_FALSE(DestroyWindow(parent_handle));
}

// The quit comes last, after the main window itself is deleted, and by then the application holds
// no window.
TEST_F(WindowTest, ClosingTheMainWindowClosesEverythingAndQuits) {
  Open(Open(main_, "P"), "C");
  log_.clear();
  EXPECT_TRUE(driver_.Close(main_));
  EXPECT_EQ(log_,
            (event_log{"destroy C found", "closed C", "delete C", "destroy P found", "closed P",
                       "delete P", "destroy main found", "closed main", "delete main", "quit 0"}));
  EXPECT_EQ(app_.MainWindow(), nullptr);
  EXPECT_TRUE(app_.Windows().empty());
}

TEST(WindowLifetime, ApplicationClosesItsWindowsWhenItEnds) {
  // Declared outside the block so that it outlives the application, whose windows write to it
  // while they are destroyed.
  event_log log;
  {
    TApplication app("test");
    TWindow* main = app.MakeWindow(std::make_unique<probe_window>(nullptr, "main", log));
    app.MakeWindow(std::make_unique<probe_window>(main, "P", log));
    log.clear();
  }
  // The owned window still goes before its owner. No driver is attached here, so no "closed"
  // entries appear.
  EXPECT_EQ(log, (event_log{"destroy P found", "delete P", "destroy main found", "delete main"}));
}

// A window with a button whose handler closes a window (itself, by default) and records what it
// sees right after the close returns.
class closing_window : public probe_window {
 public:
  // The button and its handler are set up before the window is made. The id 200 ties the two
  // together, and the tests press it by that number.
  closing_window(TWindow* parent, std::string_view title, event_log& log)
      : probe_window(parent, title, log, style_popup_window, 100, 80), log_(log) {
    MakeChild<TButton>(int16_t{200}, "Close", 5, 5, 50, 20, true);
    OnControl(200, &closing_window::CloseTarget);
  }
  // The handle is read before the close, since a closed window's own handle becomes 0. The log
  // entry afterwards reads members of this window, so it relies on the window being kept until its
  // handler has returned.
  void CloseTarget() {
    const window_handle handle = target ? target : HWindow;
    DestroyWindow(handle);
    log_.push_back("returned, handle " + std::to_string(HWindow) + ", busy " +
                   std::to_string(GetApplication()->Busy()));
  }
  // Zero means the window closes itself.
  window_handle target = 0;

 private:
  event_log& log_;
};

TEST_F(WindowTest, WindowClosingItselfFromItsHandlerIsDeletedWhenTheHandlerReturns) {
  auto* self = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(main_, "self", log_)));
  Open(self, "owned");
  log_.clear();
  EXPECT_TRUE(driver_.Press(self, 200));
  // The owned window runs no handler and is deleted at once. The window itself is closed first,
  // sees its handle as 0 while still busy, and is deleted after "returned".
  EXPECT_EQ(log_,
            (event_log{"destroy owned found", "closed owned", "delete owned", "destroy self found",
                       "closed self", "returned, handle 0, busy 1", "delete self"}));
  EXPECT_TRUE(main_->OwnedWindows().empty());
}

// The child runs the handler, but its owner holds it, so deleting the owner early would take the
// running child with it. Both are closed at once and deleted after the handler, the child first.
TEST_F(WindowTest, OwnedWindowClosingItsOwnerKeepsBothUntilTheHandlerReturns) {
  TWindow* owner = Open(main_, "owner");
  auto* child = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(owner, "child", log_)));
  child->target = owner->HWindow;
  log_.clear();
  EXPECT_TRUE(driver_.Press(child, 200));
  EXPECT_EQ(log_,
            (event_log{"destroy child found", "closed child", "destroy owner found", "closed owner",
                       "returned, handle 0, busy 1", "delete child", "delete owner"}));
}

// A running handler holds back the deletion of its own window, not of an unrelated one: "delete
// victim" comes before "returned", and the closer keeps its handle.
TEST_F(WindowTest, WindowClosedFromAnotherWindowsHandlerIsDeletedAtOnce) {
  auto* closer = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(main_, "closer", log_)));
  closer->target = Open(main_, "victim")->HWindow;
  log_.clear();
  EXPECT_TRUE(driver_.Press(closer, 200));
  EXPECT_EQ(log_, (event_log{"destroy victim found", "closed victim", "delete victim",
                             "returned, handle " + std::to_string(closer->HWindow) + ", busy 1"}));
}

TEST_F(WindowTest, StaleHandleFindsNothingAndItsInputIsDropped) {
  auto* popup = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(main_, "popup", log_)));
  // The handle is copied while the window lives. After DestroyWindow both popup and button point
  // to deleted objects, and the calls below may use them as bare values but must not read through
  // them.
  const window_handle handle = popup->HWindow;
  const TControl* button = popup->Control(200);
  DestroyWindow(handle);
  log_.clear();

  EXPECT_EQ(app_.FindWindow(handle), nullptr);
  EXPECT_EQ(GetDC(handle), 0);
  EXPECT_FALSE(app_.Click(handle, button, 10));
  EXPECT_FALSE(app_.Mouse(handle, msg_left_button_down, key_left_button, 5, 5, 10));
  EXPECT_FALSE(app_.Resized(handle, 300, 300));
  EXPECT_FALSE(app_.Moved(handle, 3, 3));
  EXPECT_FALSE(app_.Close(handle));
  EXPECT_FALSE(driver_.Press(popup, 200));  // a pointer to a closed window is not followed
  // A message box is still shown for a stale handle, but without an owner, so the text is not lost
  // with the window.
  EXPECT_EQ(MessageBox(handle, "text", "Error", mb_ok), id_ok);
  ASSERT_EQ(driver_.Boxes().size(), 1u);
  EXPECT_EQ(driver_.Boxes()[0].Owner, 0);
  EXPECT_TRUE(log_.empty());
}

// Both windows have a button with id 200, so matching the id is not enough: the control itself
// must belong to the window that the handle names.
TEST_F(WindowTest, ControlOfAnotherWindowIsNotTaken) {
  auto* first = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(main_, "first", log_)));
  auto* second = static_cast<closing_window*>(
      app_.MakeWindow(std::make_unique<closing_window>(main_, "second", log_)));
  log_.clear();
  EXPECT_FALSE(app_.Click(first->HWindow, second->Control(200), 10));
  EXPECT_FALSE(app_.Click(first->HWindow, nullptr, 10));
  EXPECT_TRUE(log_.empty());
}

TEST_F(WindowTest, NotificationCarriesIdAndCodeAndRunsBusy) {
  auto window = std::make_unique<TWindow>(main_, "notifying");
  // The pointer is kept because a control with id -1 cannot be looked up again: Control(-1) gives
  // null, as the end of the test checks.
  TButton* button = window->MakeChild<TButton>(int16_t{-1}, "Anonymous", 0, 0, 10, 10, false);
  window->MakeChild<TButton>(int16_t{150}, "Go", 0, 0, 10, 10, true);
  std::vector<TMessage> received;
  bool busy = false;
  // The message is copied and the busy state read inside the handler, because both matter as they
  // are during the call.
  window->OnControl(150, [&](TMessage& msg) {
    received.push_back(msg);
    busy = app_.Busy();
  });
  TWindow* made = app_.MakeWindow(std::move(window));
  EXPECT_TRUE(app_.Click(made->HWindow, made->Control(150), 1234));
  // The click is accepted though no handler runs, so the result tells that the control was found
  // and not that something handled it.
  EXPECT_TRUE(app_.Click(made->HWindow, button, 1235));  // id -1 has no handler
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Message, msg_command);
  EXPECT_EQ(received[0].WParam, 150);
  // The id travels in WParam and the notification code in the upper 16 bits of LParam.
  EXPECT_EQ(received[0].LParam, notify_clicked << 16);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(app_.Busy());
  EXPECT_EQ(made->Control(-1), nullptr);
}

// Records every mouse message with the message time seen inside the handler.
class mouse_window : public TWindow {
 public:
  using TWindow::TWindow;
  // Holds a copy of the message, as the reference passed to a handler need not outlive the call.
  struct seen {
    std::string Handler;
    TMessage Msg;
    int32_t Time;
  };
  void WMMouseMove(TMessage& msg) override { Note("move", msg); }
  void WMMouseMoveNC(TMessage& msg) override { Note("move nc", msg); }
  void WMLButtonDown(TMessage& msg) override { Note("left down", msg); }
  void WMRButtonDown(TMessage& msg) override { Note("right down", msg); }
  void WMLButtonUp(TMessage& msg) override { Note("left up", msg); }
  void WMRButtonUp(TMessage& msg) override { Note("right up", msg); }
  std::vector<seen> Seen;

 private:
  // The time is not part of the message, so it is asked for here, while the handler runs.
  void Note(const char* handler, TMessage& msg) {
    Seen.push_back({handler, msg, GetMessageTime()});
  }
};

TEST_F(WindowTest, MouseMessagesCarryKeysPositionAndTime) {
  auto* window =
      static_cast<mouse_window*>(app_.MakeWindow(std::make_unique<mouse_window>(main_, "mouse")));
  struct step {
    message_kind Kind;
    uint16_t Keys;
    int16_t X, Y;
    int32_t Time;
    const char* Handler;
  };
  // The steps cover combined keys, negative coordinates and both ends of the 32-bit time range, so
  // that a narrowed or unsigned value on the way would show. Time also runs backwards between
  // steps, and each message must carry its own.
  const step steps[] = {
      {msg_left_button_down, key_left_button, 30, 40, 0, "left down"},
      {msg_left_button_down, key_left_button | key_shift, 30, 40, 499, "left down"},
      {msg_right_button_down, key_right_button | key_shift, 7, 8, -5, "right down"},
      {msg_mouse_move, 0, 300, 2, 1000, "move"},
      {msg_nc_mouse_move, 0, -20, 700, 1001, "move nc"},
      {msg_left_button_up, 0, 1, 1, INT32_MAX, "left up"},
      {msg_right_button_up, key_control, 1, 1, INT32_MIN, "right up"},
  };
  for (const step& s : steps) {
    EXPECT_TRUE(driver_.Mouse(window, s.Kind, s.Keys, s.X, s.Y, s.Time));
  }
  // Kinds that are not mouse messages are turned away. The count checked next shows that they
  // reached no handler either.
  EXPECT_FALSE(driver_.Mouse(window, msg_destroy, 0, 0, 0, 0));
  EXPECT_FALSE(driver_.Mouse(window, msg_command, 0, 0, 0, 0));
  ASSERT_EQ(window->Seen.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    const auto& seen = window->Seen[i];
    EXPECT_EQ(seen.Handler, steps[i].Handler) << i;
    EXPECT_EQ(seen.Msg.Message, steps[i].Kind) << i;
    EXPECT_EQ(seen.Msg.WParam, steps[i].Keys) << i;
    EXPECT_EQ(seen.Msg.X(), steps[i].X) << i;
    EXPECT_EQ(seen.Msg.Y(), steps[i].Y) << i;
    EXPECT_EQ(seen.Time, steps[i].Time) << i;
  }
}

TEST_F(WindowTest, UserResizeKeepsThePictureTopLeftAndRepaints) {
  // A bare popup has no frame, so its client area is the whole 40 x 30 window and starts at the
  // window's own position.
  auto* window = static_cast<probe_window*>(Open(main_, "sized", style_popup));
  ASSERT_EQ(window->ClientWidth(), 40);
  dc_handle dc = GetDC(window->HWindow);
  SelectObject(dc, GetStockObject(stock_light_gray_brush));
  SelectObject(dc, GetStockObject(stock_null_pen));
  // The null pen leaves out the last row and column, so 41 x 31 is needed to fill 40 x 30.
  Rectangle(dc, 0, 0, 41, 31);  // the whole client area
  ReleaseDC(window->HWindow, dc);
  log_.clear();

  // The new size is wider but shorter, which tests growing and cutting in one call.
  EXPECT_TRUE(app_.Resized(window->HWindow, 50, 20));
  EXPECT_EQ(log_, (event_log{"paint sized", "surface sized"}));
  EXPECT_EQ(window->Surface().Width(), 50);
  EXPECT_EQ(window->Surface().Height(), 20);
  // The last old column in the last remaining row keeps its grey, while column 40 is new and
  // starts white.
  EXPECT_EQ(window->Surface().Pixel(39, 19), RGB(192, 192, 192));
  EXPECT_EQ(window->Surface().Pixel(40, 0), RGB(255, 255, 255));

  log_.clear();
  // A move by the user changes the position alone: nothing is painted, and nothing is reported
  // back to the driver.
  EXPECT_TRUE(app_.Moved(window->HWindow, 70, 80));
  EXPECT_EQ(window->Attr.X, 70);
  EXPECT_EQ(window->ClientTop(), 80);
  EXPECT_TRUE(log_.empty());
}

// A move made by the program must be reported, unlike one the user made. The caption style has a 1
// pixel border, so the client area starts at 10 + 1 = 11 and a width of 60 leaves 58.
TEST_F(WindowTest, MoveWindowReportsTheFrameAndRepaintsOnlyWhenResized) {
  TWindow* window = Open(main_, "moved", style_popup_window);
  log_.clear();
  window->MoveWindow(10, 20, 40, 30);  // same size
  EXPECT_EQ(log_, event_log{"changed moved"});
  EXPECT_EQ(window->ClientLeft(), 11);
  log_.clear();
  window->MoveWindow(10, 20, 60, 30);
  EXPECT_EQ(log_, (event_log{"changed moved", "paint moved", "surface moved"}));
  EXPECT_EQ(window->Surface().Width(), 58);
  log_.clear();
  window->SetTitle("renamed");
  // A new title is reported as a change of the frame, with the new text already in place and
  // without a repaint.
  EXPECT_EQ(log_, event_log{"changed renamed"});
}

// A window whose picture is a counter: each UpdatePicture draws the next shade into pixel (0, 0).
class stale_window : public TWindow {
 public:
  // The count lives in the test, so it can be read without touching the window's surface, which
  // could itself cause a drawing.
  stale_window(TWindow* parent, int* draws) : TWindow(parent, "stale"), draws_(draws) {
    Attr.Style = style_popup_window;
    Attr.W = 40;
    Attr.H = 40;
  }
  // The count becomes the red part of the colour, so a pixel tells which drawing it came from. The
  // null pen leaves a 2 x 2 square without an outline, so (1, 1) has the same colour as (0, 0).
  // The brush is deleted after the context is released, so it is no longer selected anywhere.
  void UpdatePicture() override {
    ++*draws_;
    const dc_handle dc = GetDC(HWindow);
    SelectObject(dc, GetStockObject(stock_null_pen));
    const gdi_handle brush = CreateSolidBrush(RGB(static_cast<uint8_t>(*draws_), 0, 0));
    SelectObject(dc, brush);
    Rectangle(dc, 0, 0, 3, 3);
    ReleaseDC(HWindow, dc);
    DeleteObject(brush);
  }

 private:
  int* draws_;
};

TEST_F(WindowTest, AStalePictureIsDrawnOnceWhenReadAndNotWhileHeld) {
  int draws = 0;
  auto* window = app_.MakeWindow(std::make_unique<stale_window>(main_, &draws));
  ASSERT_NE(window, nullptr);
  log_.clear();
  // Marking tells the backend once until the surface is read, and draws nothing.
  window->MarkStale();
  // The second mark adds no log entry, since nobody has read the surface since the first.
  window->MarkStale();
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(log_, (event_log{"surface stale"}));
  {
    // While this object lives, reading the surface gives the old picture and leaves the window
    // stale. Its block ends before the reads that must draw.
    const picture_hold hold(&app_);
    EXPECT_EQ(window->Surface().Pixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(window->IsStale());
    // Whoever read the old picture while held is told again, once.
    window->MarkStale();
    // The read above makes the next mark report again; this further one, with no read between,
    // stays silent.
    window->MarkStale();
    EXPECT_EQ(log_, (event_log{"surface stale", "surface stale"}));
  }
  // The first read after the hold draws it, once.
  EXPECT_EQ(driver_.Pixel(window, 0, 0), RGB(1, 0, 0));
  // This second read finds the picture up to date, so the count stays at 1.
  EXPECT_EQ(driver_.Pixel(window, 1, 1), RGB(1, 0, 0));
  EXPECT_EQ(draws, 1);
  EXPECT_FALSE(window->IsStale());
}

// Marking alone draws nothing, so a handler that changes much costs one drawing, made as it
// returns without anyone reading the surface.
TEST_F(WindowTest, EveryStalePictureIsDrawnWhenTheOutermostHandlerReturns) {
  int draws = 0;
  auto* window = app_.MakeWindow(std::make_unique<stale_window>(main_, &draws));
  ASSERT_NE(window, nullptr);
  auto* button = main_->MakeChild<TButton>(int16_t{5}, "Go", 0, 0, 20, 20, false);
  // Starts at -1, a value the count cannot have, so the check for 0 also proves that the handler
  // ran.
  int nested = -1;
  main_->OnControl(5, [&](TMessage&) {
    window->MarkStale();
    window->MarkStale();
    nested = draws;
  });
  ASSERT_TRUE(driver_.Press(main_, button));
  EXPECT_EQ(nested, 0);  // not while the handler ran
  EXPECT_EQ(draws, 1);   // once, as it returned
  EXPECT_FALSE(window->IsStale());
}

}  // namespace
}  // namespace vorn
