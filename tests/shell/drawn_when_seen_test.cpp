// Set windows and link maps are drawn when they are seen, not after every cycle: the pixels read
// after a run equal those of windows drawn after each of its cycles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "shell/link_maps.h"
#include "shell/patterns_window.h"
#include "shell/set_windows.h"
#include "shell_test.h"

namespace vorn {
namespace {

int32_t SameSeed() { return 1; }

class DrawnWhenSeenTest : public ShellTest {
 protected:
  // The built-in experiment with both set windows, a links-from-set map of OutputSet 44 and a
  // links-to-set map of InputSet 3, and a Run window.
  void OpenViews() {
    SetSeedClock(&SameSeed);
    Start();
    TWindow* sets = Open(VornWindow::id_sets, "Sets");
    ASSERT_NE(sets, nullptr);
    ASSERT_TRUE(Driver().DoubleClick(sets, SetsWindow::id_list, currentset));  // "All"
    ASSERT_NE(OpenLinkMap(false, "InputSet", "OutputSet 44", Main()->HWindow), nullptr);
    ASSERT_NE(OpenLinkMap(true, "OutputSet", "InputSet 3", Main()->HWindow), nullptr);
    run_ = Open(VornWindow::id_run, "Run");
    ASSERT_NE(run_, nullptr);
    views_.clear();
    for (TWindow* window : App().Windows()) {
      if (dynamic_cast<SetWindow*>(window) || dynamic_cast<LinkMapWindow*>(window))
        views_.push_back(window);
    }
    ASSERT_EQ(views_.size(), 4u);
  }

  // Every pixel of every view, read now.
  std::vector<std::vector<rgb>> Pictures() const {
    std::vector<std::vector<rgb>> pictures;
    for (TWindow* window : views_) pictures.push_back(window->Surface().Pixels());
    return pictures;
  }

  // Runs the cycles; at each poll `read` says whether the views are read (and so drawn) now.
  std::vector<std::vector<rgb>> RunAndRead(int cycles, bool read_every_cycle, int read_at,
                                           std::vector<std::vector<rgb>>* at_poll) {
    Driver().DuringPolls([&](int poll) {
      if (read_every_cycle) {
        for (TWindow* window : views_) (void)window->Surface();
      } else {
        // Unread, a view stays stale from one cycle to the next.
        for (TWindow* window : views_) EXPECT_TRUE(window->IsStale());
      }
      if (poll == read_at) *at_poll = Pictures();
    });
    RunCycles(run_, std::to_string(cycles));
    Driver().DuringPolls(nullptr);
    return Pictures();
  }

  TWindow* run_ = nullptr;
  std::vector<TWindow*> views_;
};

TEST_F(DrawnWhenSeenTest, PixelsReadAfterTheRunAreThoseOfViewsDrawnEveryCycle) {
  constexpr int cycles = 300, read_at = 117;
  std::vector<std::vector<rgb>> eager_mid, lazy_mid;
  OpenViews();
  const auto eager = RunAndRead(cycles, true, read_at, &eager_mid);
  TearDown();
  SetUp();
  OpenViews();
  const auto lazy = RunAndRead(cycles, false, -1, &lazy_mid);
  ASSERT_EQ(eager.size(), lazy.size());
  for (size_t i = 0; i < eager.size(); ++i) EXPECT_TRUE(eager[i] == lazy[i]) << "view " << i;

  // Read once in the middle of a run, a view shows exactly that cycle's picture too.
  TearDown();
  SetUp();
  OpenViews();
  const auto once = RunAndRead(read_at, false, -1, &lazy_mid);
  ASSERT_EQ(eager_mid.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) EXPECT_TRUE(eager_mid[i] == once[i]) << "view " << i;
}

TEST_F(DrawnWhenSeenTest, BetweenHandlersEveryViewIsUpToDate) {
  OpenViews();
  RunCycles(run_, "5");
  for (TWindow* window : views_) EXPECT_FALSE(window->IsStale());
  // A unit changed after the run is not shown until a cycle or a flip draws it, as before.
  const auto before = Pictures();
  SetMember(SetArray[1], 0)->Output = -SetMember(SetArray[1], 0)->Output - 1.0f;
  EXPECT_TRUE(Pictures() == before);
}

// The Winner map and the U-matrix draw only the cells (and scale values) that changed, when seen:
// read after every cycle of a run or only at its end, each shows the picture that a window of
// its kind opened then paints whole.
TEST_F(DrawnWhenSeenTest, MapViewsDrawnCellByCellShowWhatARepaintShows) {
  for (const bool read_every_cycle : {true, false}) {
    SCOPED_TRACE(read_every_cycle ? "read every cycle" : "read at the end");
    SetSeedClock(&SameSeed);
    Start();
    PatternsWindow* patterns = OpenPatternsWindow(Main());
    ASSERT_NE(patterns, nullptr);
    ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_every, "3"));
    ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_winner_map));
    ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_u_matrix));
    TWindow* winners = open_winner_maps.Newest();
    TWindow* u = open_u_matrices.Newest();
    ASSERT_TRUE(winners != nullptr && u != nullptr);
    run_ = Open(VornWindow::id_run, "Run");
    Driver().DuringPolls([&](int) {
      if (!read_every_cycle) return;
      (void)winners->Surface();
      (void)u->Surface();
    });
    RunCycles(run_, "201");  // the last refresh follows the last cycle
    Driver().DuringPolls(nullptr);
    const std::vector<rgb> winners_seen = winners->Surface().Pixels();
    const std::vector<rgb> u_seen = u->Surface().Pixels();
    ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_winner_map));
    ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_u_matrix));
    ASSERT_NE(open_winner_maps.Newest(), winners);
    ASSERT_NE(open_u_matrices.Newest(), u);
    EXPECT_TRUE(open_winner_maps.Newest()->Surface().Pixels() == winners_seen);
    EXPECT_TRUE(open_u_matrices.Newest()->Surface().Pixels() == u_seen);
    EXPECT_TRUE(winners->Surface().Pixels() == winners_seen);  // the new measuring: the same
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace vorn
