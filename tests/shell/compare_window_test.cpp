// The Compare window: a branch against itself differs nowhere, two states differ by exactly their
// Outputs' differences, drawn scaled to the largest, and a side that gives no state says why.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "experiment/experiment.h"
#include "model/history.h"
#include "model/state_file.h"
#include "shell/compare_window.h"
#include "shell/drawing_objects.h"
#include "shell/session.h"
#include "shell/timeline.h"
#include "shell_test.h"

namespace vorn {
namespace {

class CompareTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetSeed(17u);
    Start();
    run_ = Open(VornWindow::id_run, "Run");
    ASSERT_NE(run_, nullptr);
    RunCycles(run_, "300");
  }
  void TearDown() override {
    ShellTest::TearDown();
    SetSeed(std::nullopt);
    if (!file_.empty()) std::filesystem::remove(file_);
  }

  // The pixels of the A - B picture that are red or blue (a square drawn).
  static int ColouredInDifference(CompareWindow* w) {
    const surface& s = w->Surface();
    int coloured = 0;
    const int left = 5 + 2 * (OutputSet->Columns * 24 + 1 + 30);
    for (int y = CompareWindow::pictures_top + 12; y < CompareWindow::pictures_top + 12 + 241; ++y)
      for (int x = left; x < left + 241; ++x) {
        const rgb p = s.Pixel(x, y);
        if (p == rgb{255, 0, 0} || p == rgb{0, 0, 255}) ++coloured;
      }
    return coloured;
  }

  TWindow* run_ = nullptr;
  std::string file_;
};

TEST_F(CompareTest, ABranchAgainstItselfDiffersNowhereAtItsNewestOrAnEarlierCycle) {
  for (const char* cycle : {"", "120"}) {
    SCOPED_TRACE(cycle);
    CompareWindow* w = OpenCompareWindow(Main(), "main", "main");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Driver().Type(w, CompareWindow::id_a_cycle, cycle));
    ASSERT_TRUE(Driver().Type(w, CompareWindow::id_b_cycle, cycle));
    w->FindSides();
    ASSERT_TRUE(w->A().Found && w->B().Found) << Driver().Text(w, CompareWindow::id_why);
    ASSERT_EQ(w->Shown().Values.size(), 100u);
    for (float d : w->Shown().Values) EXPECT_EQ(std::signbit(d) ? -d : d, 0.0f);
    EXPECT_EQ(w->Shown().Largest, 0.0f);
    EXPECT_EQ(w->Shown().NotANumber, 0);
    EXPECT_EQ(ColouredInDifference(w), 0);
    ASSERT_TRUE(w->A().Measures && w->B().Measures);
    EXPECT_EQ(w->A().Measures->QE, w->B().Measures->QE);
    Driver().Close(w);
  }
}

TEST_F(CompareTest, TwoStatesDifferByTheirOutputsAndTheNetworkShownStaysAsItWas) {
  char name[] = "/tmp/vorn-compare-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  file_ = name;
  std::string why;
  ASSERT_TRUE(SaveSession(file_, "VORN", &why)) << why;
  RunCycles(run_, "1");
  network_snapshot shown;
  CaptureState({}, shown);
  CompareWindow* w = OpenCompareWindow(Main(), "main", file_);
  ASSERT_NE(w, nullptr);
  // A at cycle 100 of main, B the file saved at 300.
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_a_cycle, "100"));
  w->Surface();
  ASSERT_TRUE(w->A().Found && w->B().Found) << Driver().Text(w, CompareWindow::id_why);
  const std::vector<float> a = SetOutputs(w->A().State, OutputSet->Index);
  const std::vector<float> b = SetOutputs(w->B().State, OutputSet->Index);
  ASSERT_EQ(a.size(), 100u);
  float largest = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(w->Shown().Values[i], a[i] - b[i]);
    largest = std::max(largest, std::fabs(a[i] - b[i]));
  }
  EXPECT_EQ(w->Shown().Largest, largest);
  EXPECT_EQ(w->Shown().NotANumber, 0);
  EXPECT_GT(ColouredInDifference(w), 0);
  // A side whose map ran away differs by NaN: counted, not taken for the largest.
  network_snapshot ran_away = w->A().State;
  for (unit_state& u : ran_away.Units) u.Output = std::nanf("");
  const set_difference d = Difference(ran_away, w->B().State, OutputSet->Index);
  EXPECT_EQ(d.NotANumber, 100);
  EXPECT_EQ(d.Largest, 0.0f);
  // Finding A replayed cycle 100 and put the network back.
  network_snapshot after;
  CaptureState({}, after);
  EXPECT_TRUE(SameNetwork(after, shown));
  EXPECT_EQ(ShownCycle(), NewestCycle());
}

TEST_F(CompareTest, ASideThatGivesNoStateSaysWhy) {
  CompareWindow* w = OpenCompareWindow(Main(), "main", "/nonexistent/state.vorn");
  ASSERT_NE(w, nullptr);
  w->FindSides();
  EXPECT_TRUE(w->A().Found);
  EXPECT_FALSE(w->B().Found);
  EXPECT_EQ(Driver().Text(w, CompareWindow::id_why).rfind("B: ", 0), 0u);
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_a_cycle, "x"));
  w->FindSides();
  EXPECT_EQ(Driver().Text(w, CompareWindow::id_why).rfind("A: Cycle:", 0), 0u);
}

// A value over both branches: lrate, halved at 100 on a branch, and QE, each point what the
// branch's state at that cycle measures; the network shown stays as it was.
TEST_F(CompareTest, PlotGivesAValueOverEveryCycleOfBothBranches) {
  ASSERT_TRUE(GoToCycle(CycleNamed(100), nullptr));
  Driver().AnswerNextBox(id_yes);
  lrate = 0.025f;
  NoteChange();
  RunCycles(run_, "100");
  network_snapshot shown;
  CaptureState({}, shown);
  CompareWindow* w = OpenCompareWindow(Main(), "main", "branch 1 (from 100)");
  ASSERT_NE(w, nullptr);
  // The Plots window's list is offered, and a value is typed as well as chosen.
  auto* choice = static_cast<TComboBox*>(w->Control(CompareWindow::id_plot));
  EXPECT_GE(choice->FindExact("lrate"), 0);
  EXPECT_GE(choice->FindExact("QE"), 0);
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_plot, "lrate"));
  ASSERT_TRUE(Driver().Press(w, CompareWindow::id_plot_button));
  ComparePlotWindow* plot = open_compare_plots.Newest();
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->Title(), "lrate over main and branch 1 (from 100)");
  ASSERT_EQ(plot->A().Values.size(), 301u);
  ASSERT_EQ(plot->B().Values.size(), 201u);
  EXPECT_EQ(plot->A().Cycles.front(), 0);
  EXPECT_EQ(plot->B().Cycles.back(), 200);
  for (std::size_t i = 0; i <= 200; ++i)
    EXPECT_EQ(plot->B().Values[i], i <= 100 ? 0.05f : 0.025f) << i;
  EXPECT_EQ(plot->A().Values.back(), 0.05f);
  // QE: the points are what the Compare window measures at those cycles.
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_plot, "QE"));
  ASSERT_TRUE(Driver().Press(w, CompareWindow::id_plot_button));
  plot = open_compare_plots.Newest();
  for (const char* cycle : {"50", "150", "200"}) {
    ASSERT_TRUE(Driver().Type(w, CompareWindow::id_b_cycle, cycle));
    w->FindSides();
    ASSERT_TRUE(w->B().Measures);
    EXPECT_EQ(static_cast<float>(w->B().Measures->QE),
              plot->B().Values[static_cast<std::size_t>(std::atoi(cycle))])
        << cycle;
  }
  network_snapshot after;
  CaptureState({}, after);
  EXPECT_TRUE(SameNetwork(after, shown));
  // A state file is no branch to plot along, and a name that names nothing is told.
  Driver().ClearBoxes();
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_b, "/tmp/none.vorn"));
  ASSERT_TRUE(Driver().Press(w, CompareWindow::id_plot_button));
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_b, "main"));
  ASSERT_TRUE(Driver().Type(w, CompareWindow::id_plot, "nothing"));
  ASSERT_TRUE(Driver().Press(w, CompareWindow::id_plot_button));
  ASSERT_EQ(Driver().Boxes().size(), 2u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "Plot: choose a branch for A: and for B:");
  EXPECT_EQ(Driver().Boxes()[1].Text.rfind("Plot: ", 0), 0u);
}

}  // namespace
}  // namespace vorn
