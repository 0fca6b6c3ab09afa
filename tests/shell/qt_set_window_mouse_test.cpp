// The mouse in a set window as Qt delivers it: real Qt mouse events on the client widget of the
// "OutputSet" window show, move and hide the hover window, open the Unit control on a double
// click and flip a cell on a Shift click, on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "model/model.h"
#include "qt_shell_test.h"
#include "shell/mouse.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/unit_window.h"

namespace vorn {
namespace {

class QtSetMouseTest : public QtShellTest {
 protected:
  void SetUp() override {
    QtShellTest::SetUp();
    window_ = OpenSetWindowOf(1);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(window_->Title(), "OutputSet");
    client_ = static_cast<QWidget*>(presenter_->ClientWidgetOf(*window_));
    ASSERT_NE(client_, nullptr);
  }

  // A mouse event on the set window's client widget at the middle of cell q.
  void Send(QEvent::Type type, int q, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers, quint64 time) {
    const QPointF at(5 + (q % 10) * 24 + 12, 5 + (q / 10) * 24 + 12);
    QMouseEvent event(type, at, client_->mapToGlobal(at), button, buttons, modifiers);
    event.setTimestamp(time);
    QApplication::sendEvent(client_, &event);
  }
  void Drag(int q, quint64 time = 1) {
    Send(QEvent::MouseMove, q, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, time);
  }
  void Press(int q, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, quint64 time) {
    Send(QEvent::MouseButtonPress, q, button, button, modifiers, time);
    Send(QEvent::MouseButtonRelease, q, button, Qt::NoButton, modifiers, time + 1);
  }

  SetWindow* window_ = nullptr;
  QWidget* client_ = nullptr;
};

TEST_F(QtSetMouseTest, DraggingShowsMovesAndLeavingHidesTheHoverWindow) {
  Drag(12);
  UnitWindow2* hover = UnitWind;
  ASSERT_NE(hover, nullptr);
  QPointer<QWidget> frame = FrameOf(hover);
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(frame->pos(), QPoint(hover->Attr.X, hover->Attr.Y));
  EXPECT_EQ(static_cast<QLabel*>(presenter_->WidgetOf(*IndexTStatic))->text(), "12");

  // The next cell moves the same widget and refills it: nothing new goes on screen.
  const QPoint before = frame->pos();
  Drag(13);
  EXPECT_EQ(UnitWind, hover);
  EXPECT_EQ(frame->pos(), before + QPoint(24, 0));
  EXPECT_EQ(static_cast<QLabel*>(presenter_->WidgetOf(*IndexTStatic))->text(), "13");

  // The pointer leaves the client area over the frame: the hover goes.
  QCursor::setPos(client_->mapToGlobal(QPoint(-2, 40)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(client_, &leave);
  EXPECT_EQ(U_Wind, 0);
  EXPECT_EQ(UnitWind, nullptr);
  EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

TEST_F(QtSetMouseTest, TwoPressesWithin500msOpenTheUnitControl) {
  Press(37, Qt::LeftButton, Qt::NoModifier, 100000);
  Press(37, Qt::LeftButton, Qt::NoModifier, 100499);
  ASSERT_EQ(unitcontrolwindow_open, 1);
  ASSERT_NE(NameEdit, nullptr);
  auto* field = static_cast<QLineEdit*>(presenter_->WidgetOf(*NameEdit));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "OutputSet 37");
  EXPECT_FALSE(field->hasFrame());
  EXPECT_TRUE(static_cast<QLineEdit*>(presenter_->WidgetOf(*EditFeatureValues))->hasFrame());
}

TEST_F(QtSetMouseTest, AShiftClickFlipsTheCellOnScreen) {
  // Cell 37's interior begins at (174, 78).
  Press(37, Qt::LeftButton, Qt::ShiftModifier, 5000);
  EXPECT_EQ(SetMember(FindSet("OutputSet"), 37)->Output, 1.0f);
  const QImage shot = client_->grab().toImage();
  EXPECT_EQ(shot.pixelColor(185, 89), QColor(255, 0, 0));
  Press(37, Qt::RightButton, Qt::ShiftModifier, 7000);
  EXPECT_EQ(SetMember(FindSet("OutputSet"), 37)->Output, -1.0f);
  EXPECT_EQ(client_->grab().toImage().pixelColor(185, 89), QColor(0, 0, 255));
  EXPECT_EQ(unitcontrolwindow_open, 0);
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  return RUN_ALL_TESTS();
}
