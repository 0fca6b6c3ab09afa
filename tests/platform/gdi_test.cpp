// Drawing: the exact pixels of each operation, drawing objects and device contexts.
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform_test.h"

namespace vorn {
namespace {

// Draws on a surface of 8 by 6 pixels through a device context and compares the result pixel by
// pixel, written as rows of characters. SetUp makes the window, a red brush and the context;
// drawing changes the window's surface, which Row reads back directly. A table of short drawing
// programs covers the shapes and their clipping, and single tests cover selecting, deleting and
// releasing. Tests that give up dc_ or red_ themselves set it to 0, so that TearDown knows. The
// last two tests build their own application to look at closed windows and at what a release
// reports.
constexpr int surface_width = 8;
// Also the number of rows in a picture, so a change here means rewriting the expected pictures.
constexpr int surface_height = 6;
using picture = std::array<const char*, surface_height>;

// A frameless main window whose client area is the small surface the cases draw on.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto main = std::make_unique<TWindow>(nullptr, "canvas");
    // The size has to be set before MakeWindow, since the surface is wanted at exactly this size.
    main->Attr.W = surface_width;
    main->Attr.H = surface_height;
    window_ = app_.MakeWindow(std::move(main));
    ASSERT_NE(window_, nullptr);
    // Only created here, not selected: a context starts with the white brush, and the cases pick
    // red where they need it.
    red_ = CreateSolidBrush(RGB(255, 0, 0));
    dc_ = GetDC(window_->HWindow);
    ASSERT_NE(dc_, 0);
  }
  void TearDown() override {
    // A test that has released the context leaves 0 here. Releasing comes before deleting the
    // brush, which may still be selected in the context.
    if (dc_ != 0) ReleaseDC(window_->HWindow, dc_);
    DeleteObject(red_);
  }

  // '.' white, '#' black, 'r' red, 'g' light grey, '?' anything else.
  std::string Row(int y) const {
    std::string row;
    for (int x = 0; x < surface_width; ++x) {
      // Read from the surface and not through the context, so a picture can still be checked after
      // the context was released.
      const rgb pixel = window_->Surface().Pixel(x, y);
      if (pixel == RGB(255, 255, 255))
        row += '.';
      else if (pixel == RGB(0, 0, 0))
        row += '#';
      else if (pixel == RGB(255, 0, 0))
        row += 'r';
      else if (pixel == RGB(192, 192, 192))
        row += 'g';
      else
        row += '?';
    }
    return row;
  }
  void ExpectPicture(const picture& expected) const {
    // Rows are compared one at a time without stopping at a mismatch, so a failure shows all the
    // rows that differ.
    for (int y = 0; y < surface_height; ++y) EXPECT_EQ(Row(y), expected[y]) << "row " << y;
  }

  TApplication app_{"test"};
  TWindow* window_ = nullptr;
  gdi_handle red_ = 0;
  dc_handle dc_ = 0;
};

// One step of a case. A rectangle uses A to D as left, top, right and bottom, a move or a line
// uses A and B as x and y, and the steps that select an object use none of them.
struct drawing_op {
  enum kind_t { rectangle, move_to, line_to, null_pen, black_pen, null_brush, red_brush } Kind;
  int16_t A = 0, B = 0, C = 0, D = 0;
};

struct drawing_case {
  const char* Name;
  std::vector<drawing_op> Ops;
  picture Expected;
};

using op = drawing_op;

// Right and bottom are not part of a rectangle: 1, 1, 6, 5 covers columns 1 to 5 and rows 1 to 4.
// Without a pen the fill ends one pixel earlier still, at column 4 and row 3, so a width or height
// of 1 fills nothing. Lines leave out their end point: from 1 to 6 sets columns 1 to 5, and a
// following line starts with the joint, which is thus set once. The shallow line from 0, 0 to 4, 1
// sets columns 0 and 1 in row 0, then 2 and 3 in row 1.
const drawing_case drawing_cases[] = {
    {"RectangleWithPenOutlinesAndFillsInside",
     {{op::red_brush}, {op::rectangle, 1, 1, 6, 5}},
     {"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"}},
    {"RectangleWithNullPenFillsUpToTwoShort",
     {{op::red_brush}, {op::null_pen}, {op::rectangle, 1, 1, 6, 5}},
     {"........", ".rrrr...", ".rrrr...", ".rrrr...", "........", "........"}},
    {"NullBrushLeavesInsideUntouched",
     {{op::red_brush}, {op::rectangle, 0, 0, 8, 6}, {op::null_brush}, {op::rectangle, 2, 1, 6, 5}},
     {"########", "#r####r#", "#r#rr#r#", "#r#rr#r#", "#r####r#", "########"}},
    {"NullBrushAndNullPenDrawNothing",
     {{op::null_brush}, {op::null_pen}, {op::rectangle, 0, 0, 8, 6}},
     {"........", "........", "........", "........", "........", "........"}},
    {"OnePixelWideRectangleIsOneColumn",
     {{op::red_brush}, {op::rectangle, 2, 1, 3, 5}},
     {"........", "..#.....", "..#.....", "..#.....", "..#.....", "........"}},
    {"TwoPixelHighRectangleHasNoInside",
     {{op::red_brush}, {op::rectangle, 1, 2, 5, 4}},
     {"........", "........", ".####...", ".####...", "........", "........"}},
    {"EmptyAndTinyRectanglesWithNullPenDrawNothing",
     {{op::red_brush},
      {op::null_pen},
      {op::rectangle, 2, 1, 3, 5},
      {op::rectangle, 4, 4, 4, 6},
      {op::rectangle, 5, 1, 7, 2}},
     {"........", "........", "........", "........", "........", "........"}},
    {"RectangleWithPenIsClippedAtTopLeft",
     {{op::red_brush}, {op::rectangle, -2, -2, 3, 3}},
     {"rr#.....", "rr#.....", "###.....", "........", "........", "........"}},
    {"RectangleIsClippedAtBottomRight",
     {{op::red_brush}, {op::rectangle, 5, 3, 12, 9}},
     {"........", "........", "........", ".....###", ".....#rr", ".....#rr"}},
    {"NullPenRectangleIsClippedAtTopLeft",
     {{op::red_brush}, {op::null_pen}, {op::rectangle, -3, -3, 3, 2}},
     {"rr......", "........", "........", "........", "........", "........"}},
    {"HorizontalLineExcludesEndPoint",
     {{op::move_to, 1, 1}, {op::line_to, 6, 1}},
     {"........", ".#####..", "........", "........", "........", "........"}},
    {"LineDrawnLeftwardsExcludesEndPoint",
     {{op::move_to, 5, 4}, {op::line_to, 1, 4}},
     {"........", "........", "........", "........", "..####..", "........"}},
    {"VerticalLineExcludesEndPoint",
     {{op::move_to, 2, 0}, {op::line_to, 2, 4}},
     {"..#.....", "..#.....", "..#.....", "..#.....", "........", "........"}},
    {"DiagonalLineExcludesEndPoint",
     {{op::move_to, 0, 0}, {op::line_to, 4, 4}},
     {"#.......", ".#......", "..#.....", "...#....", "........", "........"}},
    {"ShallowLineStepsOnce",
     {{op::move_to, 0, 0}, {op::line_to, 4, 1}},
     {"##......", "..##....", "........", "........", "........", "........"}},
    {"PolylineSetsEachJointOnce",
     {{op::move_to, 1, 1}, {op::line_to, 5, 1}, {op::line_to, 5, 4}},
     {"........", ".#####..", ".....#..", ".....#..", "........", "........"}},
    {"LineToTheCurrentPositionDrawsNothing",
     {{op::move_to, 3, 3}, {op::line_to, 3, 3}},
     {"........", "........", "........", "........", "........", "........"}},
    {"NullPenOnlyMovesThePosition",
     {{op::null_pen}, {op::line_to, 4, 4}, {op::black_pen}, {op::line_to, 4, 0}},
     {"........", "....#...", "....#...", "....#...", "....#...", "........"}},
    {"LineIsClippedToTheSurface",
     {{op::move_to, -3, 2}, {op::line_to, 3, 2}, {op::move_to, 6, 5}, {op::line_to, 10, 5}},
     {"........", "........", "###.....", "........", "........", "......##"}},
};

// GoogleTest finds this by its name and argument type, and then shows a failing case by its name
// instead of as raw bytes.
void PrintTo(const drawing_case& c, std::ostream* os) { *os << c.Name; }

class DrawingCaseTest : public DrawingTest, public ::testing::WithParamInterface<drawing_case> {};

TEST_P(DrawingCaseTest, DrawsExactPixels) {
  // The steps share one context, so a selected pen or brush and the current position carry over
  // from step to step.
  for (const drawing_op& step : GetParam().Ops) {
    switch (step.Kind) {
      // True is expected even where nothing becomes visible, as with an empty rectangle or with a
      // null pen and a null brush.
      case op::rectangle: EXPECT_TRUE(Rectangle(dc_, step.A, step.B, step.C, step.D)); break;
      case op::move_to: EXPECT_TRUE(MoveTo(dc_, step.A, step.B)); break;
      case op::line_to: EXPECT_TRUE(LineTo(dc_, step.A, step.B)); break;
      case op::null_pen: SelectObject(dc_, GetStockObject(stock_null_pen)); break;
      case op::black_pen: SelectObject(dc_, GetStockObject(stock_black_pen)); break;
      case op::null_brush: SelectObject(dc_, GetStockObject(stock_null_brush)); break;
      case op::red_brush: SelectObject(dc_, red_); break;
    }
  }
  ExpectPicture(GetParam().Expected);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Pixels, DrawingCaseTest, ::testing::ValuesIn(drawing_cases),
                         [](const auto& tested) { return std::string(tested.param.Name); });

TEST_F(DrawingTest, ContextStartsWithBlackPenAtOrigin) {
  // No MoveTo comes first, so the line shows the starting position: it sets 0, 0 to 2, 2 and
  // leaves out 3, 3.
  LineTo(dc_, 3, 3);
  ExpectPicture({"#.......", ".#......", "..#.....", "........", "........", "........"});
}

TEST_F(DrawingTest, SelectObjectReturnsTheObjectOfThatKindItReplaces) {
  const gdi_handle black_pen = GetStockObject(stock_black_pen);
  const gdi_handle white_brush = GetStockObject(stock_white_brush);
  EXPECT_EQ(SelectObject(dc_, red_), white_brush);
  // Selecting the brush just before did not touch the pen, so the pen replaced here is still the
  // black one from the start.
  EXPECT_EQ(SelectObject(dc_, GetStockObject(stock_null_pen)), black_pen);
  EXPECT_EQ(SelectObject(dc_, white_brush), red_);
  // Zero comes back both for no object and for no context.
  EXPECT_EQ(SelectObject(dc_, 0), 0);
  EXPECT_EQ(SelectObject(0, red_), 0);
}

TEST_F(DrawingTest, StockObjectsAreSharedAndNeverDeleted) {
  const gdi_handle grey = GetStockObject(stock_light_gray_brush);
  EXPECT_NE(grey, 0);
  EXPECT_EQ(GetStockObject(stock_light_gray_brush), grey);
  // Deleting a stock object is refused, and the handle can still be selected and drawn with below.
  EXPECT_FALSE(DeleteObject(grey));
  EXPECT_FALSE(DeleteObject(GetStockObject(stock_null_pen)));
  SelectObject(dc_, grey);
  SelectObject(dc_, GetStockObject(stock_null_pen));
  // Three by two without a pen fills two by one, hence just two grey pixels in the first row.
  Rectangle(dc_, 0, 0, 3, 2);
  EXPECT_EQ(Row(0), "gg......");
}

TEST_F(DrawingTest, DeletedObjectsLeaveTheContextWithItsDefaults) {
  const gdi_handle pen = CreatePen(pen_solid, 1, RGB(255, 0, 0));
  ASSERT_NE(pen, 0);
  SelectObject(dc_, pen);
  SelectObject(dc_, red_);
  // Deleting works while the object is selected; the second attempt finds nothing left to delete.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(red_));
  // Keeps TearDown from deleting the brush a second time.
  red_ = 0;
  // The outline comes out black and the inside white, so the context fell back to its first pen
  // and brush and does not draw with the deleted red ones.
  Rectangle(dc_, 0, 0, 4, 3);
  EXPECT_EQ(Row(0), "####....");
  EXPECT_EQ(Row(1), "#..#....");
}

TEST_F(DrawingTest, CreatedPenDrawsItsColour) {
  const gdi_handle pen = CreatePen(pen_solid, 1, RGB(255, 0, 0));
  SelectObject(dc_, pen);
  MoveTo(dc_, 0, 1);
  LineTo(dc_, 3, 1);
  EXPECT_EQ(Row(1), "rrr.....");
  DeleteObject(pen);
}

TEST_F(DrawingTest, ReleasedOrForeignContextsFindNothing) {
  // A release through the wrong window fails and leaves the context open, as the correct release
  // right after it shows.
  EXPECT_FALSE(ReleaseDC(window_->HWindow + 1, dc_));
  EXPECT_TRUE(ReleaseDC(window_->HWindow, dc_));
  EXPECT_FALSE(ReleaseDC(window_->HWindow, dc_));
  EXPECT_FALSE(Rectangle(dc_, 0, 0, 8, 6));
  EXPECT_FALSE(MoveTo(dc_, 1, 1));
  EXPECT_FALSE(LineTo(dc_, 5, 5));
  // The context is already released, so TearDown must not try it again.
  dc_ = 0;
  ExpectPicture({"........", "........", "........", "........", "........", "........"});
  EXPECT_EQ(GetDC(0), 0);
  EXPECT_EQ(GetDC(window_->HWindow + 1), 0);
}

TEST(DrawingContexts, ContextOfAClosedWindowDrawsNothing) {
  TApplication app("test");
  TWindow* main = app.MakeWindow(std::make_unique<TWindow>(nullptr, "main"));
  auto popup = std::make_unique<TWindow>(main, "popup");
  popup->Attr.W = 10;
  popup->Attr.H = 10;
  TWindow* first = app.MakeWindow(std::move(popup));
  // Copied while the window exists, because the checks after its destruction need the handle and
  // must not go through first.
  const window_handle handle = first->HWindow;
  const dc_handle dc = GetDC(handle);
  ASSERT_NE(dc, 0);
  // The window goes while its context is still open. That ends the context too, so drawing with it
  // and releasing it both fail.
  EXPECT_TRUE(DestroyWindow(handle));
  EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_FALSE(ReleaseDC(handle, dc));
  EXPECT_EQ(GetDC(handle), 0);
}

TEST(DrawingContexts, ReleaseReportsTheSurfaceOnlyWhenSomethingWasDrawn) {
  TApplication app("test");
  event_log log;
  recording_driver driver(app, log);
  auto main = std::make_unique<TWindow>(nullptr, "main");
  main->Attr.W = 10;
  main->Attr.H = 10;
  TWindow* window = app.MakeWindow(std::move(main));
  // Throws away the area marked while the window was made, so that the rectangle taken at the end
  // covers only what this test draws.
  window->Surface().TakeDirty();
  log.clear();

  dc_handle dc = GetDC(window->HWindow);
  SelectObject(dc, GetStockObject(stock_null_pen));
  Rectangle(dc, 3, 3, 4, 4);  // too small to fill anything
  ReleaseDC(window->HWindow, dc);
  EXPECT_TRUE(log.empty());

  dc = GetDC(window->HWindow);
  // The black pen of a new context draws here: the null pen was selected in the earlier context
  // and went with it.
  Rectangle(dc, 2, 3, 5, 7);
  ReleaseDC(window->HWindow, dc);
  EXPECT_EQ(log, event_log{"surface main"});
  // The dirty area has the same edges as the rectangle drawn, with right and bottom again one past
  // the last pixel: columns 2 to 4 and rows 3 to 6.
  const rect dirty = window->Surface().TakeDirty();
  EXPECT_EQ(dirty.Left, 2);
  EXPECT_EQ(dirty.Top, 3);
  EXPECT_EQ(dirty.Right, 5);
  EXPECT_EQ(dirty.Bottom, 7);
}

}  // namespace
}  // namespace vorn
