// What the Qt presenter shows of a window's surface, on the offscreen platform: after drawing
// outside and inside a long handler, after covering and uncovering, and after a resize, the
// client widget's on-screen image equals the core's surface pixel for pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt_presenter.h"
#include "qt_test.h"

namespace vorn {
namespace {

constexpr rgb grey = RGB(192, 192, 192);

// A sizable window drawn like a set window: a light-grey background with a black line along its
// left and top edges, and a grid of outlined cells each holding a coloured square.
class grid_window : public TWindow {
 public:
  grid_window() : TWindow(nullptr, "Grid") {
    Attr.Style =
        style_popup | style_visible | style_overlapped_window | style_hscroll | style_vscroll;
    Attr.X = 30;
    Attr.Y = 40;
    Attr.W = 10 * 24 + 38;
    Attr.H = 10 * 24 + 53;
    for (int& inset : inset_of_) inset = 12;  // every cell empty
  }
  ~grid_window() override {
    for (gdi_handle brush : brushes_) DeleteObject(brush);
  }

  void SetupWindow() override {
    for (rgb colour : {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 160, 60), RGB(250, 250, 5)}) {
      brushes_.push_back(CreateSolidBrush(colour));
    }
  }

  void Paint(dc_handle dc, paint_struct&) override {
    ++Paints;
    SelectObject(dc, GetStockObject(stock_light_gray_brush));
    SelectObject(dc, GetStockObject(stock_black_pen));
    Rectangle(dc, 0, 0, 10 * 25 + 300, 10 * 25 + 100);
    for (int q = 0; q < 100; ++q) DrawCell(dc, q);
  }

  // Draws the cells whose squares change, each through a context of its own.
  void Change(std::mt19937& random, int cells) {
    std::uniform_int_distribution<int> cell(0, 99), brush(0, 3), inset(0, 12);
    for (int k = 0; k < cells; ++k) {
      const int q = cell(random);
      brush_of_[q] = brush(random);
      inset_of_[q] = inset(random);
      const dc_handle dc = GetDC(HWindow);
      DrawCell(dc, q);
      ReleaseDC(HWindow, dc);
    }
  }

  // A press of the left button runs this inside its handler.
  void WMLButtonDown(TMessage&) override {
    if (OnPress) OnPress();
  }

  int Paints = 0;
  std::function<void()> OnPress;

 private:
  void DrawCell(dc_handle dc, int q) {
    const int h = 5 + (q % 10) * 24, v = 5 + (q / 10) * 24;
    SelectObject(dc, GetStockObject(stock_light_gray_brush));
    SelectObject(dc, GetStockObject(stock_black_pen));
    Rectangle(dc, static_cast<int16_t>(h), static_cast<int16_t>(v), static_cast<int16_t>(h + 25),
              static_cast<int16_t>(v + 25));
    if (inset_of_[q] >= 12) return;
    SelectObject(dc, GetStockObject(stock_null_pen));
    SelectObject(dc, brushes_[brush_of_[q]]);
    const int inset = inset_of_[q];
    Rectangle(dc, static_cast<int16_t>(h + inset + 1), static_cast<int16_t>(v + inset + 1),
              static_cast<int16_t>(h + 25 - inset), static_cast<int16_t>(v + 25 - inset));
  }

  std::vector<gdi_handle> brushes_;
  int brush_of_[100] = {};
  int inset_of_[100] = {};
};

class grid_app : public TApplication {
 public:
  grid_app() : TApplication("Grid") {}
  void InitMainWindow() override { SetMainWindow(std::make_unique<grid_window>()); }
};

class SurfaceOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    presenter_ = PresenterFor(app_);
    ASSERT_TRUE(app_.Start());
    window_ = static_cast<grid_window*>(app_.MainWindow());
  }

  QWidget* Client() const { return static_cast<QWidget*>(presenter_->ClientWidgetOf(*window_)); }

  // The client widget as it appears on screen, compared pixel for pixel with the part of the
  // surface that its viewport shows (all of it unless the window scrolls).
  void ExpectScreenShowsSurface() {
    QWidget* client = Client();
    ASSERT_NE(client, nullptr);
    const QImage shot = client->grab().toImage();
    const surface& pixels = window_->Surface();
    ASSERT_EQ(shot.width(), window_->ClientWidth());
    ASSERT_EQ(shot.height(), window_->ClientHeight());
    const int left = window_->ScrollX(), top = window_->ScrollY();
    int differences = 0;
    for (int y = 0; y < shot.height() && differences < 5; ++y) {
      for (int x = 0; x < shot.width() && differences < 5; ++x) {
        const QRgb shown = shot.pixel(x, y);
        const rgb drawn = pixels.Pixel(left + x, top + y);
        if (qRed(shown) != drawn.Red || qGreen(shown) != drawn.Green ||
            qBlue(shown) != drawn.Blue) {
          ++differences;
          ADD_FAILURE() << "(" << x << ", " << y << ") shows " << qRed(shown) << " "
                        << qGreen(shown) << " " << qBlue(shown) << ", the surface has "
                        << int{drawn.Red} << " " << int{drawn.Green} << " " << int{drawn.Blue};
        }
      }
    }
  }

  grid_app app_;
  std::unique_ptr<qt_presenter> presenter_;
  grid_window* window_ = nullptr;
  std::mt19937 random_{11};
};

// Ctrl+C's picture: the clipboard holds the surface as it was when copied, pixel for pixel, and
// keeps it while the window draws on.
TEST_F(SurfaceOnScreenTest, CopyPicturePutsTheSurfaceOnTheClipboard) {
  window_->Change(random_, 40);
  const surface copied = window_->Surface();
  ASSERT_TRUE(app_.CopyPicture(window_->HWindow));
  window_->Change(random_, 40);
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.width(), copied.Width());
  ASSERT_EQ(image.height(), copied.Height());
  int differences = 0;
  for (int y = 0; y < copied.Height(); ++y) {
    for (int x = 0; x < copied.Width(); ++x) {
      const QRgb shown = image.pixel(x, y);
      const rgb drawn = copied.Pixel(x, y);
      if (qRed(shown) != drawn.Red || qGreen(shown) != drawn.Green || qBlue(shown) != drawn.Blue)
        ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_FALSE(app_.CopyPicture(0));
}

TEST_F(SurfaceOnScreenTest, TheFirstPictureAndEveryChangeShowAsDrawn) {
  ExpectScreenShowsSurface();
  EXPECT_EQ(window_->Surface().Pixel(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(window_->Surface().Pixel(6, 6), grey);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    window_->Change(random_, 40);
    ExpectScreenShowsSurface();
    QCoreApplication::processEvents();
    ExpectScreenShowsSurface();
  }
}

// A run never returns to the event loop: the cells drawn during it reach the screen by the
// presenter's own flushes, and all of them once the handler has returned.
TEST_F(SurfaceOnScreenTest, DrawingInsideALongHandlerIsShownWhenItEnds) {
  QCoreApplication::processEvents();
  const window_handle handle = window_->HWindow;
  int changes = 0;
  window_->OnPress = [&] {
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 40) {
      window_->Change(random_, 30);
      ++changes;
    }
  };
  ASSERT_TRUE(app_.Mouse(handle, msg_left_button_down, key_left_button, 10, 10, 0));
  EXPECT_GT(changes, 10);
  QCoreApplication::processEvents();
  ExpectScreenShowsSurface();
}

// The platform keeps each window's pixels: covering a window and uncovering it shows the same
// picture without a repaint; a resize repaints it whole.
TEST_F(SurfaceOnScreenTest, CoveredUncoveredAndResized) {
  window_->Change(random_, 60);
  QCoreApplication::processEvents();
  const int paints = window_->Paints;
  auto cover = std::make_unique<TWindow>(window_, "Cover");
  cover->Attr = window_attr{style_popup_window, 40, 50, 200, 200};
  TWindow* covering = app_.MakeWindow(std::move(cover));
  ASSERT_NE(covering, nullptr);
  QCoreApplication::processEvents();
  ASSERT_TRUE(DestroyWindow(covering->HWindow));
  QWidget* frame = static_cast<QWidget*>(presenter_->WidgetOf(*window_));
  frame->hide();
  QCoreApplication::processEvents();
  frame->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->Paints, paints);
  ExpectScreenShowsSurface();

  frame->resize(frame->width() + 37, frame->height() + 21);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->Paints, paints + 1);
  EXPECT_EQ(Client()->width(), window_->ClientWidth());
  ExpectScreenShowsSurface();
  frame->resize(frame->width() - 80, frame->height() - 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->Paints, paints + 2);
  ExpectScreenShowsSurface();
  window_->Change(random_, 60);
  ExpectScreenShowsSurface();
}

// The widget takes a changed surface's pixels only where it shows them: what was drawn out of
// view shows as drawn once it is scrolled into view, at either end, and after a frame on screen.
TEST_F(SurfaceOnScreenTest, WhatWasDrawnOutOfViewShowsWhenScrolledIn) {
  QWidget* frame = static_cast<QWidget*>(presenter_->WidgetOf(*window_));
  frame->resize(frame->width() - 120, frame->height() - 110);
  QCoreApplication::processEvents();
  ASSERT_LT(window_->ClientWidth(), window_->SurfaceWidth());
  ASSERT_LT(window_->ClientHeight(), window_->SurfaceHeight());
  const window_handle handle = window_->HWindow;
  const struct {
    int16_t X, Y;
  } views[] = {{INT16_MAX, INT16_MAX}, {0, 0}, {INT16_MAX, 0}, {0, INT16_MAX}};
  for (const auto& view : views) {
    SCOPED_TRACE("scrolled to " + std::to_string(view.X) + ", " + std::to_string(view.Y));
    window_->Change(random_, 80);
    QCoreApplication::processEvents();
    ASSERT_TRUE(app_.Scrolled(handle, view.X, view.Y));
    QCoreApplication::processEvents();
    ExpectScreenShowsSurface();
  }
}

}  // namespace
}  // namespace vorn
