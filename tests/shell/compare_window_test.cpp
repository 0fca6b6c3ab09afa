// The Compare window: a branch against itself differs nowhere, two states differ by exactly their
// Outputs' differences, drawn scaled to the largest, and a side that gives no state says why.

#include <unistd.h>

#include <cmath>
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
  EXPECT_GT(ColouredInDifference(w), 0);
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

}  // namespace
}  // namespace vorn
