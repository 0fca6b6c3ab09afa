// Runs and their counters, the refresh after each cycle, and the Messages and Run windows.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "batch/counters.h"
#include "shell_test.h"

namespace vorn {
namespace {

// Shared by the run tests below. StartRecording has to come before the windows are opened, as it
// starts the experiment; after that each cycle adds to the vectors, which a test compares with the
// windows' texts and the global counters.
class RunTest : public ShellTest {
 protected:
  // Starts the test experiment, which records during each of its cycles the counter texts that
  // the newest Cycles window shows and the value of cycle.
  void StartRecording() {
    // The hook runs inside a cycle, before that cycle's refresh, so the texts recorded are those
    // left by the cycle before. The null check matters because runs also go on with no Cycles
    // window open.
    on_test_run = [this] {
      cycles_seen.push_back(cycle);
      if (CyclesWind != nullptr) {
        shown_cycles.push_back(CyclesWind->Control(CyclesWindow::id_cycles_field)->Text());
        shown_totals.push_back(CyclesWind->Control(CyclesWindow::id_all_cycles_field)->Text());
      }
    };
    Start(test_experiment);
  }

  // Reads the window it is given, not CyclesWind, so a test can tell an older Cycles window from
  // the newest one.
  std::string Current(TWindow* counters) {
    return Driver().Text(counters, CyclesWindow::id_cycles_field);
  }
  std::string Total(TWindow* counters) {
    return Driver().Text(counters, CyclesWindow::id_all_cycles_field);
  }

  // Gets one entry per cycle, while the two text vectors below grow only when a Cycles window is
  // open, so their lengths can differ.
  std::vector<int32_t> cycles_seen;
  std::vector<std::string> shown_cycles;
  std::vector<std::string> shown_totals;
};

TEST_F(RunTest, RunOfThreeShowsEachCycleAsItEnds) {
  StartRecording();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  EXPECT_EQ(Current(counters), "0");
  EXPECT_EQ(Total(counters), "0");

  RunCycles(run, "3");
  EXPECT_EQ(test_runs, 3);
  EXPECT_EQ(cycles_seen, (std::vector<int32_t>{1, 2, 3}));
  // A cycle's Run sees what the refresh of the cycle before it showed.
  EXPECT_EQ(shown_cycles, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(shown_totals, (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(Current(counters), "3");
  EXPECT_EQ(Total(counters), "3");
  // Between runs cycle and AllCycles stand one past the last completed cycle: after three cycles
  // both are 4, while Cycles keeps the count asked for and the fields show 3.
  EXPECT_EQ(cycle, 4);
  EXPECT_EQ(Cycles, 3);
  EXPECT_EQ(AllCycles, 4);

  // A window opened after the run starts from the counters as they stand, not from 0.
  TWindow* later = Open(VornWindow::id_cycles, "Cycles");
  EXPECT_EQ(Current(later), "3");
  EXPECT_EQ(Total(later), "3");
}

// Cycles takes the number read even when nothing runs, so "-5" leaves -5 there. In "  2x" the
// leading blanks are skipped and reading ends at the x, which gives 2.
TEST_F(RunTest, TheCountIsReadAsStrtolReadsItAndOnlyAPositiveCountRuns) {
  const struct {
    const char* Text;
    int Runs;
    int32_t Cycles;
  } cases[] = {
      {"2", 2, 2},
      {"  2x", 2, 2},
      {"+1", 1, 1},
      {"0", 0, 0},
      {"-5", 0, -5},
      {"abc", 0, 0},
      {"", 0, 0},
      // Beyond the 32-bit range the count is clamped, not cut to its low bits (which give 1).
      {"-4294967295", 0, std::numeric_limits<int32_t>::min()},
  };
  StartRecording();
  TWindow* run = Open(VornWindow::id_run, "Run");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("count \"") + c.Text + "\"");
    test_runs = 0;
    // The rows share one session, so AllCycles goes on growing: 1 at the start, 3 after the first
    // row, 5 after the second. Only the difference made by a row can be checked.
    const int32_t all_before = AllCycles;
    RunCycles(run, c.Text);
    EXPECT_EQ(test_runs, c.Runs);
    EXPECT_EQ(Cycles, c.Cycles);
    // Each run counts from 1 again, so a count that runs nothing leaves cycle at 1, whatever the
    // row before reached.
    EXPECT_EQ(cycle, c.Runs + 1);
    EXPECT_EQ(AllCycles, all_before + c.Runs);
  }
}

TEST_F(RunTest, RunOneShowsCycleOneAndLeavesTheRunCountersAlone) {
  StartRecording();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "3");
  // The single cycle is shown as cycle 1 and raises the total from 3 to 4, but cycle and Cycles
  // keep the values of the run of three.
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(test_runs, 4);
  EXPECT_EQ(Current(counters), "1");
  EXPECT_EQ(Total(counters), "4");
  EXPECT_EQ(cycle, 4);
  EXPECT_EQ(Cycles, 3);
  EXPECT_EQ(AllCycles, 5);
  // A new window is filled from the counters, so it shows the 3 of the last run and not the 1 that
  // the open window was given for the single cycle.
  TWindow* later = Open(VornWindow::id_cycles, "Cycles");
  EXPECT_EQ(Current(later), "3");
  EXPECT_EQ(Total(later), "4");
}

TEST_F(RunTest, ResetStartsTheTotalAgain) {
  StartRecording();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "3");
  // Reset puts AllCycles and cycle back to their starting value of 1, shown as 0, and leaves
  // Cycles at the last count read.
  ASSERT_TRUE(Driver().Press(counters, CyclesWindow::id_reset));
  EXPECT_EQ(Current(counters), "0");
  EXPECT_EQ(Total(counters), "0");
  EXPECT_EQ(AllCycles, 1);
  EXPECT_EQ(cycle, 1);
  EXPECT_EQ(Cycles, 3);

  // Drops the texts of the first run, so that the comparison below sees just the two cycles after
  // the reset.
  shown_totals.clear();
  RunCycles(run, "2");
  EXPECT_EQ(shown_totals, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Total(counters), "2");
  TWindow* later = Open(VornWindow::id_cycles, "Cycles");
  EXPECT_EQ(Current(later), "2");
  EXPECT_EQ(Total(later), "2");
}

TEST_F(RunTest, TheRefreshWritesIntoTheNewestCyclesWindowAndFallsBackWhenItCloses) {
  StartRecording();
  TWindow* older = Open(VornWindow::id_cycles, "Cycles");
  TWindow* newer = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "2");
  EXPECT_EQ(Current(newer), "2");
  EXPECT_EQ(Current(older), "0");

  ASSERT_TRUE(Driver().Close(newer));
  // The window pointer and the field pointer must fall back together, or the refresh would write
  // to a field of the closed window.
  EXPECT_EQ(CyclesWind, older);
  EXPECT_EQ(AStaticCycles, older->Control(CyclesWindow::id_cycles_field));
  RunCycles(run, "3");
  EXPECT_EQ(Current(older), "3");
  // The total is shared by the windows: 2 cycles shown in the closed window and 3 in this one make
  // 5.
  EXPECT_EQ(Total(older), "5");

  // Each window's Reset writes its own fields.
  TWindow* third = Open(VornWindow::id_cycles, "Cycles");
  ASSERT_TRUE(Driver().Press(older, CyclesWindow::id_reset));
  EXPECT_EQ(Current(older), "0");
  EXPECT_EQ(Current(third), "3");

  // With every Cycles window closed, runs go on without one.
  ASSERT_TRUE(Driver().Close(older));
  ASSERT_TRUE(Driver().Close(third));
  EXPECT_EQ(CyclesWind, nullptr);
  EXPECT_EQ(AStaticCycles, nullptr);
  test_runs = 0;
  RunCycles(run, "2");
  EXPECT_EQ(test_runs, 2);
  // The Reset above put AllCycles back to 1, and two cycles without a window still count: 1 + 2 =
  // 3.
  EXPECT_EQ(AllCycles, 3);
}

TEST_F(RunTest, EachRunWindowReadsItsOwnCount) {
  StartRecording();
  TWindow* older = Open(VornWindow::id_run, "Run");
  TWindow* newer = Open(VornWindow::id_run, "Run");
  // The newer window holds a different count and is the one EditRun refers to, so two cycles below
  // prove that the button reads the field of its own window.
  ASSERT_TRUE(Driver().Type(newer, RunWindow::id_count, "5"));
  RunCycles(older, "2");
  EXPECT_EQ(test_runs, 2);
  ASSERT_TRUE(Driver().Close(newer));
  EXPECT_EQ(RunWind, older);
  EXPECT_EQ(EditRun, older->Control(RunWindow::id_count));
}

// A null or an empty message adds no entry, and a repeated one is added again each cycle, so two
// cycles of "learning" give two entries. The row without a window checks that the run still
// completes.
TEST_F(RunTest, MessagesAreAppendedOncePerCycleWhenThereIsOneToShow) {
  const std::string long_message = "a message of more than twenty-nine characters";
  const struct {
    const char* Message;
    bool WindowOpen;
    std::vector<std::string> Entries;
  } cases[] = {
      {nullptr, true, {}},
      {"", true, {}},
      {"learning", true, {"learning", "learning"}},
      {"learning", false, {}},
      {long_message.c_str(), true, {long_message, long_message}},
  };
  const char* message = nullptr;
  // Captures the variable by reference, so each row changes what the running experiment reports
  // without a new start.
  on_test_run = [&message] { Message = message; };
  Start(test_experiment);
  TWindow* run = Open(VornWindow::id_run, "Run");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message == nullptr ? "null" : std::string("\"") + c.Message + "\"");
    message = c.Message;
    test_runs = 0;
    TWindow* messages = c.WindowOpen ? Open(VornWindow::id_messages, "Messages") : nullptr;
    RunCycles(run, "2");
    EXPECT_EQ(test_runs, 2);
    if (messages != nullptr) {
      EXPECT_EQ(static_cast<TListBox*>(messages->Control(MessageWindow::id_list))->Entries(),
                c.Entries);
      // Closing the window gives the next row an empty list, and leaves the row that wants no
      // window really without one.
      ASSERT_TRUE(Driver().Close(messages));
    }
  }
}

TEST_F(RunTest, MessagesGoToTheNewestMessagesWindowAndFallBackWhenItCloses) {
  on_test_run = [] { Message = "step"; };
  Start(test_experiment);
  TWindow* older = Open(VornWindow::id_messages, "Messages");
  TWindow* newer = Open(VornWindow::id_messages, "Messages");
  TWindow* run = Open(VornWindow::id_run, "Run");
  auto entries = [](TWindow* w) {
    return static_cast<TListBox*>(w->Control(MessageWindow::id_list))->Entries().size();
  };
  RunCycles(run, "2");
  EXPECT_EQ(entries(newer), 2u);
  EXPECT_EQ(entries(older), 0u);
  ASSERT_TRUE(Driver().Close(newer));
  EXPECT_EQ(MessageWind, older);
  RunCycles(run, "1");
  EXPECT_EQ(entries(older), 1u);
  ASSERT_TRUE(Driver().Close(older));
  EXPECT_EQ(MessageWind, nullptr);
  EXPECT_EQ(Messages, nullptr);
  RunCycles(run, "1");
  // The four cycles are 2 + 1 + 1; the last ran with no Messages window to write to.
  EXPECT_EQ(test_runs, 4);
}

// A run whose weights grow past a float's range: the first cycle after which a feature or a
// weight is not finite is told once, in the Messages list, or in a "Warning" box when no
// Messages window is open; the run goes on.
TEST_F(RunTest, TheFirstCycleThatLeavesTheNetworkNotFiniteIsToldOnce) {
  // Both passes run two more cycles after the overflow, so a single entry or a single box shows
  // that the warning is not repeated while the weight stays infinite.
  for (const bool messages_open : {true, false}) {
    SCOPED_TRACE(messages_open);
    link* grown = nullptr;
    on_test_build = [&] {
      set* in = MakeSet("In", 1, 2);
      set* map = MakeSet("Map", 1, 3);
      ConnectSets(in, map, 0.5f, 0.5f);
      // Taken inside the build hook because the link exists only once the sets are connected. Its
      // From index goes into the expected text, so the test does not depend on which input heads
      // the list.
      grown = map->Members[2]->Links;
    };
    int runs = 0;
    // Finite until the fourth cycle overflows it (3e38 squared), then inf.
    on_test_run = [&] {
      if (++runs >= 3) grown->Weight *= 3.0e38f;
    };
    Start(test_experiment);
    TWindow* messages = messages_open ? Open(VornWindow::id_messages, "Messages") : nullptr;
    RunCycles(Open(VornWindow::id_run, "Run"), "6");
    EXPECT_EQ(test_runs, 6);
    const std::string told = "The network is no longer finite after cycle 4: Map:2<-In:" +
                             std::to_string(grown->From->Index) + ":Weight is inf";
    if (messages != nullptr) {
      EXPECT_EQ(static_cast<TListBox*>(messages->Control(MessageWindow::id_list))->Entries(),
                std::vector<std::string>{told});
      EXPECT_TRUE(Driver().Boxes().empty());
    } else {
      ASSERT_EQ(Driver().Boxes().size(), 1u);
      EXPECT_EQ(Driver().Boxes()[0].Caption, "Warning");
      EXPECT_EQ(Driver().Boxes()[0].Text, told);
    }
    // Gives the second pass a fresh shell and model. The SetUp after the last pass also leaves the
    // framework's own TearDown something to take down.
    TearDown();
    SetUp();
  }
}

TEST_F(RunTest, TheBuiltInExperimentRunsThroughTheRunWindow) {
  Start();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* parameters_window = Open(VornWindow::id_parameters, "Parameters");
  const unit* first_map_unit = SetArray[1]->Members[0];
  const float weight_before = first_map_unit->Links->Weight;
  RunCycles(Open(VornWindow::id_run, "Run"), "5");
  EXPECT_EQ(Current(counters), "5");
  // A changed weight shows that the cycles really trained the map and did not just advance the
  // counters.
  EXPECT_NE(first_map_unit->Links->Weight, weight_before);
  EXPECT_EQ(ChildText(parameters_window, 2), "     0.050");
}

// Stopping a run. The run polls for input after every cycle; the driver acts at a given poll.

struct stop_case {
  // Also becomes the suffix of the test's name, so it may hold only characters that GoogleTest
  // accepts there: letters and digits, with no spaces.
  const char* Name;
  // What the user does during the run, in the Run window or in the main window.
  std::function<bool(headless_driver&, TWindow* run, TWindow* main)> Act;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const stop_case& c, std::ostream* os) { *os << c.Name; }

class StopTest : public RunTest, public ::testing::WithParamInterface<stop_case> {};

TEST_P(StopTest, EndsTheRunAfterTheCycleInProgress) {
  StartRecording();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  std::string caption_during;
  bool taken = false;
  // Polls follow cycles, so acting at poll 5 means five cycles are complete and the sixth must not
  // start.
  Driver().DuringPolls([&](int poll) {
    if (poll != 5) return;
    caption_during = Driver().Text(run, RunWindow::id_run);
    taken = GetParam().Act(Driver(), run, Main());
  });
  // Far too many cycles to finish, so only the stop can end the run. The count is one below the
  // 32-bit maximum, which leaves room for cycle to stand one past it.
  RunCycles(run, "2147483646");
  EXPECT_EQ(caption_during, "Stop");
  EXPECT_TRUE(taken);
  EXPECT_EQ(test_runs, 5);
  EXPECT_EQ(Current(counters), "5");
  EXPECT_EQ(Total(counters), "5");
  EXPECT_EQ(cycle, 6);
  EXPECT_EQ(AllCycles, 6);
  EXPECT_EQ(Driver().Text(run, RunWindow::id_run), "Run");

  // The request is forgotten with the run: the next run goes to its end.
  Driver().DuringPolls(nullptr);
  RunCycles(run, "3");
  EXPECT_EQ(test_runs, 8);
  EXPECT_EQ(Current(counters), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StopTest,
    ::testing::Values(
        stop_case{"StopButton", [](headless_driver& d, TWindow* run,
                                   TWindow*) { return d.Press(run, RunWindow::id_run); }},
        stop_case{"EscInTheRunWindow",
                  [](headless_driver& d, TWindow* run, TWindow*) { return d.Escape(run); }},
        stop_case{"EscInAnotherWindow",
                  [](headless_driver& d, TWindow*, TWindow* main) { return d.Escape(main); }}),
    [](const ::testing::TestParamInfo<stop_case>& param) { return std::string(param.param.Name); });

TEST_F(RunTest, NothingButAStopIsServedDuringARun) {
  StartRecording();
  TWindow* run = Open(VornWindow::id_run, "Run");
  TWindow* other_run = Open(VornWindow::id_run, "Run");
  std::vector<bool> taken;
  Driver().DuringPolls([&](int poll) {
    if (poll != 2) return;
    // Each call returns whether the action was taken. Had the hook never reached poll 2 the vector
    // would stay empty, and the comparison with six false values would fail.
    taken = {Driver().Press(run, RunWindow::id_run_one),
             Driver().Press(other_run, RunWindow::id_run),
             Driver().Type(other_run, RunWindow::id_count, "7"),
             Driver().Press(Main(), VornWindow::id_cycles),
             Driver().Mouse(Main(), msg_left_button_down, key_left_button, 5, 5, 0),
             Driver().Close(other_run)};
  });
  RunCycles(run, "4");
  EXPECT_EQ(taken, std::vector<bool>(6, false));
  EXPECT_EQ(test_runs, 4);
  EXPECT_EQ(Driver().Text(other_run, RunWindow::id_count), "1");
  EXPECT_EQ(Driver().Find("Cycles"), nullptr);
  EXPECT_EQ(Driver().Text(other_run, RunWindow::id_run), "Run");
  // Esc with no run going stops nothing and leaves nothing behind for the next run.
  Driver().DuringPolls(nullptr);
  EXPECT_FALSE(Driver().Escape(run));
  RunCycles(run, "3");
  EXPECT_EQ(test_runs, 7);
}

TEST_F(RunTest, RunOneCannotBeStoppedButCompletesItsCycle) {
  StartRecording();
  TWindow* run = Open(VornWindow::id_run, "Run");
  // With no poll there is no moment at which a stop could arrive, so one call of this hook is
  // enough to fail the test.
  Driver().DuringPolls([&](int) { ADD_FAILURE() << "a single cycle polls for no input"; });
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(test_runs, 1);
}

}  // namespace
}  // namespace vorn
