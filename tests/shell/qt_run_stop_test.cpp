// Stopping a run as Qt delivers the input, on the offscreen platform: while the run goes, Esc,
// the "Stop" button and the main window's close reach it through the window system and end it
// after the cycle in progress; other input is dropped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <functional>

#include "batch/counters.h"
#include "qt_shell_test.h"
#include "shell/run_windows.h"

namespace vorn {
namespace {

// Far more cycles than a stopped run gets through, few enough that a broken stop ends too.
constexpr int32_t long_run = 5000000;

class QtRunStopTest : public QtShellTest {
 protected:
  void SetUp() override {
    QtShellTest::SetUp();
    QTest::mouseClick(WidgetOf(app_->MainWindow()->Control(VornWindow::id_run)), Qt::LeftButton);
    run_ = RunWind;
    ASSERT_NE(run_, nullptr);
    EditRun->SetText(std::to_string(long_run));
  }

  QWindow* QtWindowOf(const TWindow* window) const { return FrameOf(window)->windowHandle(); }
  QWidget* RunButton() const { return WidgetOf(run_->Control(RunWindow::id_run)); }
  // Where a control's middle is in its top-level Qt window.
  QPoint InWindow(const TControl* control) const {
    QWidget* widget = WidgetOf(control);
    return widget->mapTo(widget->window(), widget->rect().center());
  }

  // Presses "Run"; what the user does runs 50 ms into the run. Returns the cycles run.
  int32_t RunAndDuring(std::function<void()> during) {
    QTimer::singleShot(50, during);
    QTest::mouseClick(RunButton(), Qt::LeftButton);
    return cycle - 1;
  }

  RunWindow* run_ = nullptr;
};

TEST_F(QtRunStopTest, EscInAnyWindowStopsTheRun) {
  QString caption_during;
  const int32_t ran = RunAndDuring([this, &caption_during] {
    caption_during = static_cast<QPushButton*>(RunButton())->text();
    QTest::keyClick(QtWindowOf(app_->MainWindow()), Qt::Key_Escape);
  });
  EXPECT_EQ(caption_during, "Stop");
  EXPECT_GT(ran, 0);
  EXPECT_LT(ran, long_run);
  EXPECT_EQ(static_cast<QPushButton*>(RunButton())->text(), "Run");
}

TEST_F(QtRunStopTest, TheStopButtonStopsTheRunAndOtherClicksAreDropped) {
  const int32_t all_before = AllCycles;
  const int32_t ran = RunAndDuring([this] {
    // "Run one" would run a cycle after the run if its click were kept.
    QTest::mouseClick(QtWindowOf(run_), Qt::LeftButton, {},
                      InWindow(run_->Control(RunWindow::id_run_one)));
    QTest::mouseClick(QtWindowOf(run_), Qt::LeftButton, {},
                      InWindow(run_->Control(RunWindow::id_run)));
  });
  EXPECT_LT(ran, long_run);
  QTest::qWait(50);  // anything kept back would be served now
  EXPECT_EQ(AllCycles, all_before + ran);
  EXPECT_EQ(static_cast<QPushButton*>(RunButton())->text(), "Run");
}

TEST_F(QtRunStopTest, ClosingTheMainWindowStopsTheRunAndThenEndsTheProgram) {
  bool open_after_close = false;
  const int32_t ran = RunAndDuring([this, &open_after_close] {
    FrameOf(app_->MainWindow())->close();
    open_after_close = app_->MainWindow() != nullptr && app_->MainWindow()->IsMade();
  });
  EXPECT_TRUE(open_after_close);
  EXPECT_LT(ran, long_run);
  EXPECT_FALSE(app_->MainWindow() != nullptr && app_->MainWindow()->IsMade());
}

}  // namespace
}  // namespace vorn
