#pragma once
// The fixture every shell test starts from: a fresh model and shell, an application with either
// the built-in experiment or a test experiment, shown by the headless driver.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/builtin_experiment.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/main_window.h"
#include "shell/parameters_window.h"
#include "shell/patterns_window.h"
#include "shell/run_windows.h"
#include "shell/testing.h"
#include "shell/window_registry.h"

namespace vorn {

// The test experiment: it counts its calls and runs whatever the test hooks in.
inline int test_builds = 0;
inline int test_runs = 0;
inline std::function<void()> on_test_build;
inline std::function<void()> on_test_run;

inline void TestBuild() {
  ++test_builds;
  if (on_test_build) on_test_build();
}
inline void TestRun() {
  ++test_runs;
  if (on_test_run) on_test_run();
}
inline constexpr experiment test_experiment{&TestBuild, &TestRun};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    ResetShell();
    test_builds = 0;
    test_runs = 0;
    on_test_build = nullptr;
    on_test_run = nullptr;
  }

  void TearDown() override {
    driver_.reset();
    app_.reset();
    on_test_build = nullptr;
    on_test_run = nullptr;
    ResetShell();
    ResetModel();
  }

  // Builds the application and puts its main window on screen.
  // Started again, the old driver goes before the application it drives.
  void Start(experiment exp = builtin_experiment) {
    driver_.reset();
    app_ = std::make_unique<VORN>("VORN", exp);
    driver_ = std::make_unique<headless_driver>(*app_);
    ASSERT_TRUE(driver_->Start());
  }

  VORN& App() { return *app_; }
  headless_driver& Driver() { return *driver_; }
  TWindow* Main() const { return app_->MainWindow(); }

  // Presses a main-window button; returns the newest window with that title, or null.
  TWindow* Open(int16_t button, std::string_view title) {
    EXPECT_TRUE(driver_->Press(Main(), button));
    return driver_->Find(title);
  }

  // Types a count into a Run window and presses its "Run".
  void RunCycles(TWindow* run_window, std::string_view count) {
    ASSERT_TRUE(driver_->Type(run_window, RunWindow::id_count, count));
    ASSERT_TRUE(driver_->Press(run_window, RunWindow::id_run));
  }

  // The Patterns window with "Every:" at every, and from it the Winner map and the U-matrix of
  // the map; each null when it did not open (a failure is recorded).
  struct map_views {
    PatternsWindow* Patterns = nullptr;
    WinnerMapWindow* Winners = nullptr;
    UMatrixWindow* U = nullptr;
  };
  map_views OpenMapViews(std::string_view every) {
    map_views views;
    views.Patterns = OpenPatternsWindow(Main());
    if (views.Patterns == nullptr) {
      ADD_FAILURE() << "no Patterns window";
      return views;
    }
    EXPECT_TRUE(driver_->Type(views.Patterns, PatternsWindow::id_every, every));
    EXPECT_TRUE(driver_->Press(views.Patterns, PatternsWindow::id_winner_map));
    EXPECT_TRUE(driver_->Press(views.Patterns, PatternsWindow::id_u_matrix));
    views.Winners = open_winner_maps.Newest();
    views.U = open_u_matrices.Newest();
    EXPECT_NE(views.Winners, nullptr);
    EXPECT_NE(views.U, nullptr);
    return views;
  }

  // The text of the edit, static, button or combo field that is the window's index-th child.
  static std::string ChildText(TWindow* window, std::size_t index) {
    return window->Controls().at(index)->Text();
  }

 private:
  // The driver goes first: it needs the application while it lives.
  std::unique_ptr<VORN> app_;
  std::unique_ptr<headless_driver> driver_;
};

}  // namespace vorn
