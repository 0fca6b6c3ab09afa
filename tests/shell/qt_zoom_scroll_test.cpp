// Scrolling and zoom as Qt delivers them, on the offscreen platform: a set window shows its scroll
// bars only when its cells do not fit, a bar or the wheel moves the core's offset and the screen
// shows the surface from there, Ctrl with the wheel and Ctrl + and Ctrl - change the cells by
// whole pixels and back to the very same picture, and during a run the bars and the wheel still
// scroll while a zoom is dropped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/counters.h"
#include "model/model.h"
#include "qt_shell_test.h"
#include "shell/cells.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"

namespace vorn {
namespace {

// Three sets of 15-pixel cells: one that fits the offscreen screen (800 x 600), one as wide as a
// 100 x 100 map but short, and the 100 x 100 map itself, its outputs in seven steps so that the
// cells differ.
void BigBuild() {
  Squaresize = 15;
  MakeSet("Small", 10, 10);
  MakeSet("Wide", 10, 100);
  set* map = MakeSet("Map", 100, 100);
  for (int16_t q = 0; q < map->Length; ++q) SetMember(map, q)->Output = (q % 7) / 6.0f;
}
void BigRun() {}

constexpr int small_slot = 0, wide_slot = 1, map_slot = 2;

class QtZoomScrollTest : public QtShellTest {
 protected:
  experiment Experiment() const override { return {&BigBuild, &BigRun}; }

  void SetUp() override {
    QtShellTest::SetUp();
    map_ = OpenSetWindowOf(map_slot);
    ASSERT_NE(map_, nullptr);
    QApplication::processEvents();
  }

  QWidget* Client(const TWindow* window) const {
    return static_cast<QWidget*>(presenter_->ClientWidgetOf(*window));
  }
  QScrollBar* Bar(const TWindow* window, Qt::Orientation orientation) const {
    for (QScrollBar* bar : FrameOf(window)->findChildren<QScrollBar*>()) {
      if (bar->orientation() == orientation) return bar;
    }
    return nullptr;
  }
  QWindow* QtWindowOf(const TWindow* window) const { return FrameOf(window)->windowHandle(); }

  // The wheel turned over the map's client position at, as the window system hands it to the
  // top-level Qt window (which is where input is filtered during a run).
  void Wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* client = Client(map_);
    const QPointF in_window = client->mapTo(client->window(), at);
    QWheelEvent event(in_window, client->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(QtWindowOf(map_), &event);
  }

  int CellUnder(QPoint at) const {
    return GridOf(SetArray[map_slot], map_->Side())
        .CellAt(Clamp16(at.x() + map_->ScrollX()), Clamp16(at.y() + map_->ScrollY()));
  }

  // The client widget as it appears on screen against the part of the surface its viewport
  // shows, pixel for pixel.
  void ExpectScreenShowsViewport(const TWindow* window) {
    const QImage shot = Client(window)->grab().toImage();
    const surface& pixels = window->Surface();
    ASSERT_EQ(shot.width(), window->ClientWidth());
    ASSERT_EQ(shot.height(), window->ClientHeight());
    int differences = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb shown = shot.pixel(x, y);
        const rgb drawn = pixels.Pixel(window->ScrollX() + x, window->ScrollY() + y);
        if (qRed(shown) != drawn.Red || qGreen(shown) != drawn.Green || qBlue(shown) != drawn.Blue)
          ++differences;
      }
    }
    EXPECT_EQ(differences, 0) << "at offset " << window->ScrollX() << ", " << window->ScrollY();
  }

  // Presses "Run" in a Run window with a count of far more cycles than get done; during runs 50 ms
  // into the run, and Esc then stops it.
  void RunWhile(const std::function<void()>& during) {
    QTest::mouseClick(WidgetOf(app_->MainWindow()->Control(VornWindow::id_run)), Qt::LeftButton);
    RunWindow* run = RunWind;
    ASSERT_NE(run, nullptr);
    EditRun->SetText("5000000");
    QTimer::singleShot(50, [this, &during] {
      during();
      QTest::keyClick(QtWindowOf(map_), Qt::Key_Escape);
    });
    QTest::mouseClick(WidgetOf(run->Control(RunWindow::id_run)), Qt::LeftButton);
  }

  SetWindow* map_ = nullptr;
};

TEST_F(QtZoomScrollTest, TheBarsShowOnlyWhereTheCellsDoNotFit) {
  SetWindow* small = OpenSetWindowOf(small_slot);
  SetWindow* wide = OpenSetWindowOf(wide_slot);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(wide, nullptr);
  QApplication::processEvents();
  struct shown_case {
    const TWindow* Window;
    bool Horizontal, Vertical;
  };
  for (const shown_case& c : {shown_case{small, false, false}, shown_case{wide, true, false},
                              shown_case{map_, true, true}}) {
    SCOPED_TRACE(c.Window->Title());

    EXPECT_EQ(Bar(c.Window, Qt::Horizontal)->isVisible(), c.Horizontal);
    EXPECT_EQ(Bar(c.Window, Qt::Vertical)->isVisible(), c.Vertical);
    EXPECT_EQ(Client(c.Window)->size(), QSize(c.Window->ClientWidth(), c.Window->ClientHeight()));
  }
  // A bar's range is what lies beyond the client area, a page is the client area.
  QScrollBar* across = Bar(map_, Qt::Horizontal);
  EXPECT_EQ(across->maximum(), map_->SurfaceWidth() - map_->ClientWidth());
  EXPECT_EQ(across->pageStep(), map_->ClientWidth());
  EXPECT_EQ(across->geometry().top(), Client(map_)->geometry().bottom() + 1);

  // Zoomed out until the map fits, the bars go and the client area takes their room; zoomed in
  // again, they are back.
  const QSize client = Client(map_)->size();
  for (int i = 0; i < 4; ++i) QTest::keyClick(FrameOf(map_), Qt::Key_Minus, Qt::ControlModifier);
  ASSERT_EQ(map_->Side(), 5);
  EXPECT_FALSE(Bar(map_, Qt::Horizontal)->isVisible());
  EXPECT_FALSE(Bar(map_, Qt::Vertical)->isVisible());
  EXPECT_EQ(Client(map_)->size(), client + QSize(16, 16));
  ExpectScreenShowsViewport(map_);
  for (int i = 0; i < 4; ++i) QTest::keyClick(FrameOf(map_), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_TRUE(Bar(map_, Qt::Horizontal)->isVisible());
  EXPECT_TRUE(Bar(map_, Qt::Vertical)->isVisible());
  EXPECT_EQ(Client(map_)->size(), client);
}

TEST_F(QtZoomScrollTest, BarsAndTheWheelMoveTheViewport) {
  ExpectScreenShowsViewport(map_);
  QScrollBar* across = Bar(map_, Qt::Horizontal);
  QScrollBar* down = Bar(map_, Qt::Vertical);
  across->setValue(333);
  down->setValue(412);
  EXPECT_EQ(map_->ScrollX(), 333);
  EXPECT_EQ(map_->ScrollY(), 412);
  ExpectScreenShowsViewport(map_);

  // A notch is 48 pixels, down or right as the wheel turns towards the user; the bars follow.
  Wheel(QPoint(100, 100), QPoint(0, -120));
  EXPECT_EQ(map_->ScrollY(), 412 + 48);
  Wheel(QPoint(100, 100), QPoint(-240, 0));
  EXPECT_EQ(map_->ScrollX(), 333 + 96);
  EXPECT_EQ(across->value(), map_->ScrollX());
  EXPECT_EQ(down->value(), map_->ScrollY());
  ExpectScreenShowsViewport(map_);
  // Past the end the viewport stops at the last pixels.
  Wheel(QPoint(100, 100), QPoint(0, -120000));
  EXPECT_EQ(map_->ScrollY(), map_->SurfaceHeight() - map_->ClientHeight());
  EXPECT_EQ(down->value(), down->maximum());
  ExpectScreenShowsViewport(map_);
}

TEST_F(QtZoomScrollTest, CtrlWheelAndCtrlPlusMinusZoomByWholePixelsAndBack) {
  Bar(map_, Qt::Horizontal)->setValue(200);
  Bar(map_, Qt::Vertical)->setValue(150);
  const std::vector<rgb> original = map_->Surface().Pixels();
  const int16_t content_w = map_->ContentWidth(), content_h = map_->ContentHeight();
  const QPoint at(230, 170);
  const int pointed = CellUnder(at);
  ASSERT_GE(pointed, 0);

  // Ctrl with the wheel zooms about the pointer: the cell under it stays.
  Wheel(at, QPoint(0, 120), Qt::ControlModifier);
  ASSERT_EQ(map_->Side(), ZoomedSide(15, 1));
  EXPECT_EQ(CellUnder(at), pointed);
  EXPECT_EQ(map_->ContentWidth(), 100 * (map_->Side() - 1) + 38 - 6);
  const cell_grid zoomed = GridOf(SetArray[map_slot], map_->Side());
  EXPECT_EQ(map_->Surface().Pixel(zoomed.Left(pointed), zoomed.Top(pointed) + 3), RGB(0, 0, 0));
  EXPECT_EQ(map_->Surface().Pixel(zoomed.Left(pointed) + map_->Side() - 1, zoomed.Top(pointed) + 3),
            RGB(0, 0, 0));
  ExpectScreenShowsViewport(map_);
  // Ctrl + zooms in further about the middle of the client area, Ctrl - twice comes back.
  QTest::keyClick(FrameOf(map_), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(map_->Side(), ZoomedSide(15, 2));
  ExpectScreenShowsViewport(map_);
  QTest::keyClick(FrameOf(map_), Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(FrameOf(map_), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(map_->Side(), 15);
  EXPECT_EQ(map_->ContentWidth(), content_w);
  EXPECT_EQ(map_->ContentHeight(), content_h);
  EXPECT_TRUE(map_->Surface().Pixels() == original);
  ExpectScreenShowsViewport(map_);
  // The wheel in and out again under the pointer: the same cell under it.
  const int now_pointed = CellUnder(at);
  Wheel(at, QPoint(0, 120), Qt::ControlModifier);
  Wheel(at, QPoint(0, -120), Qt::ControlModifier);
  EXPECT_EQ(map_->Side(), 15);
  EXPECT_EQ(CellUnder(at), now_pointed);
  EXPECT_TRUE(map_->Surface().Pixels() == original);
}

TEST_F(QtZoomScrollTest, DuringARunTheBarsAndTheWheelScrollAndZoomIsDropped) {
  QScrollBar* down = Bar(map_, Qt::Vertical);
  int16_t after_bar = -1, after_wheel = -1, side_during = 0;
  RunWhile([&] {
    // The wheel scrolls; a press low in the vertical bar's groove pages down.
    QWidget* frame = FrameOf(map_);
    Wheel(QPoint(100, 100), QPoint(0, -120));
    after_wheel = map_->ScrollY();
    const QPoint groove = down->mapTo(frame, QPoint(down->width() / 2, down->height() - 40));
    QTest::mouseClick(QtWindowOf(map_), Qt::LeftButton, {}, groove);
    after_bar = map_->ScrollY();
    Wheel(QPoint(100, 100), QPoint(0, 120), Qt::ControlModifier);
    QTest::keyClick(QtWindowOf(map_), Qt::Key_Plus, Qt::ControlModifier);
    side_during = map_->Side();
  });
  EXPECT_GT(cycle, 1);
  EXPECT_EQ(after_wheel, 48);
  EXPECT_GT(after_bar, after_wheel);
  EXPECT_EQ(side_during, 15);
  QTest::qWait(50);  // a zoom kept back would be served now
  EXPECT_EQ(map_->Side(), 15);
  EXPECT_EQ(down->value(), map_->ScrollY());
  ExpectScreenShowsViewport(map_);
  // Once the run has ended, the same keys zoom.
  QTest::keyClick(FrameOf(map_), Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(map_->Side(), ZoomedSide(15, 1));
}

}  // namespace
}  // namespace vorn
