#pragma once
// The fixture of the shell tests that go through the Qt presenter: a fresh model and shell, and
// the workbench with the built-in experiment (or the test's own) on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "app/builtin_experiment.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/qt_presenter.h"
#include "shell/main_window.h"
#include "shell/testing.h"
#include "shell/window_registry.h"

namespace vorn {

class QtShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    ResetShell();
    static int argc = 1;
    static char name[] = "vorn_shell_presenter_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<VORN>("VORN", Experiment());
    presenter_ = std::make_unique<qt_presenter>(*app_, argc, argv);
    ASSERT_TRUE(app_->Start());
  }

  void TearDown() override {
    presenter_.reset();
    app_.reset();
    ResetShell();
    ResetModel();
  }

  // The experiment the workbench runs.
  virtual experiment Experiment() const { return builtin_experiment; }

  QWidget* FrameOf(const TWindow* window) const {
    return static_cast<QWidget*>(presenter_->WidgetOf(*window));
  }
  QWidget* WidgetOf(const TControl* control) const {
    return static_cast<QWidget*>(presenter_->WidgetOf(*control));
  }

  std::unique_ptr<VORN> app_;
  std::unique_ptr<qt_presenter> presenter_;
};

}  // namespace vorn
