// The timeline as Qt delivers the input, on the offscreen platform: the slider of the "Timeline"
// group moved by the user reaches the core's slider and the cycle shown, the core's changes move
// the Qt slider, nothing reaches it during a run but what stops the run; and Ctrl+Z, Ctrl+Shift+Z
// come by the one key path from any window, while a text field keeps them for itself.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <string>

#include "qt_shell_test.h"
#include "shell/parameters_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"
#include "shell/timeline.h"
#include "shell/timeline_group.h"

namespace vorn {
namespace {

class QtTimelineTest : public QtShellTest {
 protected:
  void SetUp() override {
    QtShellTest::SetUp();
    Click(app_->MainWindow(), VornWindow::id_run);
    Click(app_->MainWindow(), VornWindow::id_session);
    run_ = RunWind;
    session_ = SessionWind;
    ASSERT_NE(run_, nullptr);
    ASSERT_NE(session_, nullptr);
    slider_ = qobject_cast<QSlider*>(WidgetOf(session_->Control(id_timeline_slider)));
    ASSERT_NE(slider_, nullptr);
  }

  void Click(TWindow* window, int16_t id) {
    QTest::mouseClick(WidgetOf(window->Control(id)), Qt::LeftButton);
  }
  void RunCycles(int n) {
    EditRun->SetText(std::to_string(n));
    Click(run_, RunWindow::id_run);
  }
  QWindow* QtWindowOf(const TWindow* window) const { return FrameOf(window)->windowHandle(); }
  const TSlider& CoreSlider() const {
    return *static_cast<const TSlider*>(session_->Control(id_timeline_slider));
  }
  std::string CycleField() const { return session_->Control(id_timeline_cycle)->Text(); }

  TWindow* run_ = nullptr;
  TWindow* session_ = nullptr;
  QSlider* slider_ = nullptr;
};

TEST_F(QtTimelineTest, MovingTheQtSliderGoesToTheCycleAndTheCoreMovesTheQtSlider) {
  RunCycles(40);
  EXPECT_EQ(slider_->minimum(), 0);
  EXPECT_EQ(slider_->maximum(), 40);
  EXPECT_EQ(slider_->value(), 40);

  // A drag reports each position it passes.
  slider_->setSliderDown(true);
  for (int at : {39, 38, 30, 31}) {
    slider_->setSliderPosition(at);
    EXPECT_EQ(CoreSlider().Position(), at);
    EXPECT_EQ(ShownCycle(), at);
  }
  slider_->setSliderDown(false);
  EXPECT_EQ(CycleField(), "31");

  // The keys of a slider with the keyboard.
  slider_->setFocus();
  QTest::keyClick(slider_, Qt::Key_Left);
  EXPECT_EQ(ShownCycle(), 30);
  QTest::keyClick(slider_, Qt::Key_Home);
  EXPECT_EQ(ShownCycle(), 0);
  EXPECT_EQ(CoreSlider().Position(), 0);

  // The core moves the Qt slider: "Forward", "Go" and a new run (a longer range).
  Click(session_, id_timeline_forward);
  EXPECT_EQ(slider_->value(), 1);
  session_->Control(id_timeline_cycle)->SetText("25");
  Click(session_, id_timeline_go);
  EXPECT_EQ(ShownCycle(), 25);
  EXPECT_EQ(slider_->value(), 25);
  // "Continue from cycle 25?" answered Yes.
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&answerer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    answerer.stop();
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  answerer.start(10);
  RunCycles(10);
  EXPECT_EQ(slider_->maximum(), 35);
  EXPECT_EQ(slider_->value(), 35);
}

TEST_F(QtTimelineTest, DuringARunTheSliderTakesNothingAndEscStillStops) {
  RunCycles(20);
  slider_->setFocus();
  EditRun->SetText("5000000");
  int during_value = -1;
  QTimer::singleShot(50, [&] {
    // The user drags the slider to the start and presses keys on it: all dropped.
    const QPoint left(2, slider_->height() / 2);
    QTest::mouseClick(QtWindowOf(session_), Qt::LeftButton, {},
                      slider_->mapTo(slider_->window(), left));
    QTest::keyClick(QtWindowOf(session_), Qt::Key_Home);
    during_value = slider_->value();
    QTest::keyClick(QtWindowOf(app_->MainWindow()), Qt::Key_Escape);
  });
  Click(run_, RunWindow::id_run);
  QTest::qWait(50);  // anything kept back would be served now
  EXPECT_GT(NewestCycle(), 20);
  EXPECT_NE(during_value, 0);
  EXPECT_EQ(ShownCycle(), NewestCycle());
  EXPECT_EQ(CoreSlider().Position(), NewestCycle());
  EXPECT_EQ(slider_->value(), NewestCycle());
}

TEST_F(QtTimelineTest, CtrlZUndoesFromAnyWindowAndATextFieldKeepsItsOwn) {
  Click(app_->MainWindow(), VornWindow::id_parameters);
  TWindow* parameters = ParWind;
  ASSERT_NE(parameters, nullptr);
  RunCycles(3);
  const float before = lrate;
  lrate = 0.5f;
  NoteChange();

  // In a text field Ctrl+Z is the field's: the change stays.
  auto* field = qobject_cast<QLineEdit*>(WidgetOf(run_->Control(RunWindow::id_count)));
  ASSERT_NE(field, nullptr);
  FrameOf(run_)->activateWindow();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(lrate, 0.5f);

  // A window whose keyboard is no text field's: undo, then redo from another window.
  QTest::keyClick(FrameOf(app_->MainWindow()), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(lrate, before);
  QTest::keyClick(FrameOf(session_), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(lrate, 0.5f);
}

}  // namespace
}  // namespace vorn
