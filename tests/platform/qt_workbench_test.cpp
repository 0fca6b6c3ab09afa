// The workbench on the offscreen platform, driven the way assistive technology drives it: a count
// put into the Run window's field through the accessibility interface is the count that runs, and
// every field a screen reader reaches says what it is for.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QPushButton>

#include <string_view>

#include "../shell/qt_shell_test.h"
#include "batch/designations.h"
#include "shell/parameters_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"

namespace vorn {
namespace {

int workbench_runs = 0;
void CountRun() { ++workbench_runs; }

class workbench_test : public QtShellTest {
 protected:
  void SetUp() override {
    workbench_runs = 0;
    QtShellTest::SetUp();
  }
  experiment Experiment() const override { return experiment{nullptr, &CountRun}; }

  QWidget* WidgetOf(const TWindow* window, int16_t id) const {
    const TControl* control = window ? window->Control(id) : nullptr;
    return control ? QtShellTest::WidgetOf(control) : nullptr;
  }

  // Presses a main-window button with the mouse; the newest window with that title, or null.
  TWindow* Open(int16_t button, std::string_view title) const {
    auto* press = qobject_cast<QPushButton*>(WidgetOf(app_->MainWindow(), button));
    if (!press) return nullptr;
    press->click();
    TWindow* newest = nullptr;
    for (TWindow* window : app_->Windows()) {
      if (window->Title() == title) newest = window;
    }
    return newest;
  }

  static QString NameOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
  }
};

TEST_F(workbench_test, CountSetThroughAccessibilityIsTheCountThatRuns) {
  TWindow* run = Open(VornWindow::id_run, "Run");
  ASSERT_NE(run, nullptr);
  QWidget* count = WidgetOf(run, RunWindow::id_count);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(NameOf(count), "# Cycles:");

  // What a screen reader's "set text contents" does: the whole text replaced.
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(count);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(field->editableTextInterface(), nullptr);
  field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(), "7");
  EXPECT_EQ(run->Control(RunWindow::id_count)->Text(), "7");

  auto* press = qobject_cast<QPushButton*>(WidgetOf(run, RunWindow::id_run));
  ASSERT_NE(press, nullptr);
  EXPECT_EQ(NameOf(press), "Run");
  press->click();
  EXPECT_EQ(workbench_runs, 7);
}

TEST_F(workbench_test, CommandsFieldsSayTheirLabels) {
  TWindow* commands = Open(VornWindow::id_commands, "Commands");
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(NameOf(WidgetOf(commands, CommandsWindow::id_parameters_field)), "Parameters:");
  EXPECT_EQ(NameOf(WidgetOf(commands, CommandsWindow::id_combo)), "Command:");
  EXPECT_EQ(NameOf(WidgetOf(commands, CommandsWindow::id_do)), "Do");
}

TEST_F(workbench_test, SessionFieldAndButtonsSayWhatTheyAreFor) {
  TWindow* session = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(NameOf(WidgetOf(session, SessionWindow::id_file)), "File:");
  EXPECT_EQ(NameOf(WidgetOf(session, SessionWindow::id_save_state)), "Save state");
  EXPECT_EQ(NameOf(WidgetOf(session, SessionWindow::id_load_state)), "Load state");
  EXPECT_EQ(NameOf(WidgetOf(session, SessionWindow::id_start_over)), "Start over");
  EXPECT_EQ(NameOf(WidgetOf(session, SessionWindow::id_seed)), "Seed: clock");
}

}  // namespace
}  // namespace vorn
