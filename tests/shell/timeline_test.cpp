// The timeline: every cycle reached again bit for bit after edits, file input, commands and
// loaded states at random cycles; continuing from an earlier cycle; playing and pausing on a
// condition; undo and redo of a person's changes; and the slider of the platform.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "batch/file_table.h"
#include "experiment/experiment.h"
#include "model/branches.h"
#include "model/history.h"
#include "model/random.h"
#include "shell/files_window.h"
#include "shell/patterns_window.h"
#include "shell/plots_window.h"
#include "shell/session.h"
#include "shell/session_window.h"
#include "shell/timeline.h"
#include "shell/timeline_group.h"
#include "shell_test.h"

namespace vorn {
namespace {

// The built-in experiment, with a look at the network after every cycle while `watching`.
bool watching = false;
// While `counting`, Run also puts a count of its own, which replay cannot know, into a feature.
bool counting = false;
float own_count = 0.0f;
std::map<int64_t, network_snapshot>* references = nullptr;
int64_t cycles_run = 0;
std::mt19937* chooser = nullptr;

void WatchedRun() {
  vorn::Run();
  if (counting) SetMember(OutputSet, 0)->Free3 = own_count++;
  if (!watching) return;
  ++cycles_run;
  // About one cycle in 400 is kept to compare with.
  if (references != nullptr && (*chooser)() % 400 == 0) CaptureState({}, (*references)[cycles_run]);
}

class TimelineTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    watching = false;
    cycles_run = 0;
    SetSeed(11u);
    Start({&vorn::Build, &WatchedRun, &builtin_patterns});
    run_ = Open(VornWindow::id_run, "Run");
    session_ = Open(VornWindow::id_session, "Session");
    ASSERT_NE(run_, nullptr);
    ASSERT_NE(session_, nullptr);
  }
  void TearDown() override {
    watching = false;
    counting = false;
    references = nullptr;
    SetSeed(std::nullopt);
    ShellTest::TearDown();
  }

  TWindow* run_ = nullptr;
  TWindow* session_ = nullptr;
};

std::string TempPath(const char* name) {
  return "/tmp/vorn-timeline-" + std::to_string(::getpid()) + "-" + name;
}

// 10^5 cycles in runs of random length; between runs a random change from outside: a parameter,
// a weight, a unit's feature, the generator, a reading file bound or unbound, or a state loaded.
// Every kept reference is then reached again, in random order, and compared bit for bit.
TEST_F(TimelineTest, EveryCycleIsReachedAgainBitForBitAfterOutsideChangesAndFileInput) {
  std::mt19937 random(5);
  std::map<int64_t, network_snapshot> kept;
  references = &kept;
  chooser = &random;
  watching = true;
  ASSERT_TRUE(Driver().Type(session_, id_timeline_memory, "48"));

  // A file of values for InputSet's Free1, read one record a cycle.
  const std::string values = TempPath("values.txt");
  {
    std::FILE* out = std::fopen(values.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int line = 0; line < 30000; ++line) {
      for (int i = 0; i < 30; ++i) std::fprintf(out, "%.6f ", value(random));
      std::fputc('\n', out);
    }
    std::fclose(out);
  }
  const std::string saved = TempPath("saved.vorn");
  bool have_saved = false;

  while (cycles_run < 100000) {
    const int count = 1 + static_cast<int>(random() % 3000);
    RunCycles(run_, std::to_string(count));
    switch (random() % 8) {
      case 0: lrate = 0.01f + 0.001f * static_cast<float>(random() % 50); break;
      case 1:
        SetMember(OutputSet, static_cast<int16_t>(random() % 100))->Links->Weight += 0.25f;
        break;
      case 2: SetMember(InputSet, static_cast<int16_t>(random() % 30))->Free2 = 3.0f; break;
      case 3: SetRandomState(random()); break;
      case 4:
        if (file_array[0] == nullptr) {
          TakeSlot(0, OpenRegularFile(values.c_str(), open_mode::reading), 1, values);
          ASSERT_TRUE(BindSetFeatureToFile(values.c_str(), InputSet, 2));
        } else {
          EmptySlot(0);
        }
        break;
      case 5:
        if (have_saved) {
          std::string why;
          ASSERT_TRUE(LoadSession(saved, false, nullptr, &why)) << why;
        } else {
          std::string why;
          ASSERT_TRUE(SaveSession(saved, "VORN", &why)) << why;
          have_saved = true;
        }
        break;
      case 6: ASSERT_TRUE(Driver().Press(run_, RunWindow::id_run_one)); break;
      default: break;
    }
  }
  watching = false;
  EmptySlot(0);
  ASSERT_EQ(NewestCycle(), cycles_run);
  EXPECT_LE(Timeline().Bytes(), std::size_t{48} << 20);
  EXPECT_GT(Timeline().States(), 10u);

  std::vector<int64_t> order;
  for (const auto& [c, state] : kept)
    if (c >= OldestCycle()) order.push_back(c);
  ASSERT_GT(order.size(), 100u);
  std::shuffle(order.begin(), order.end(), random);
  network_snapshot now;
  for (int64_t c : order) {
    std::string why;
    ASSERT_TRUE(GoToCycle(c, &why)) << why;
    EXPECT_EQ(ShownCycle(), c);
    CaptureState({}, now);
    ASSERT_TRUE(SameNetwork(now, kept.at(c))) << "cycle " << c;
  }
  std::remove(values.c_str());
  std::remove(saved.c_str());
}

TEST_F(TimelineTest, RunningFromAnEarlierCycleAsksOnceAndStartsABranchThere) {
  RunCycles(run_, "100");
  network_snapshot at40, at100;
  CaptureState({}, at100);
  ASSERT_TRUE(GoToCycle(40, nullptr));
  CaptureState({}, at40);
  EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), "40");
  EXPECT_EQ(static_cast<TSlider*>(session_->Control(id_timeline_slider))->Position(), 40);

  // No: nothing runs, no branch starts.
  Driver().AnswerNextBox(id_no);
  RunCycles(run_, "10");
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "Continue from cycle 40 as a new branch?");
  EXPECT_EQ(NewestCycle(), 100);
  auto* list = static_cast<TComboBox*>(session_->Control(id_timeline_branch));
  EXPECT_EQ(list->Entries(), std::vector<std::string>{"main"});

  // Yes: a branch from 40 with 10 cycles, counted from it; main keeps its 100.
  Driver().ClearBoxes();
  Driver().AnswerNextBox(id_yes);
  RunCycles(run_, "10");
  EXPECT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(NewestCycle(), 50);
  EXPECT_EQ(AllCycles, 51);
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"main", "branch 1 (from 40)"}));
  EXPECT_EQ(list->GetSelIndex(), 1);
  // Its cycles up to the fork are main's, and running on at its newest asks no more.
  ASSERT_TRUE(GoToCycle(40, nullptr));
  network_snapshot now;
  CaptureState({}, now);
  EXPECT_TRUE(SameNetwork(now, at40));
  ASSERT_TRUE(GoToCycle(50, nullptr));
  Driver().ClearBoxes();
  RunCycles(run_, "5");
  EXPECT_TRUE(Driver().Boxes().empty());
  EXPECT_EQ(NewestCycle(), 55);

  // Choosing main shows its newest cycle, as it was; the slider moves along main again.
  ASSERT_TRUE(Driver().Choose(session_, id_timeline_branch, "main"));
  EXPECT_EQ(NewestCycle(), 100);
  EXPECT_EQ(ShownCycle(), 100);
  CaptureState({}, now);
  EXPECT_TRUE(SameNetwork(now, at100));
  EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), "100");
  // Typed into, the list renames the branch shown.
  ASSERT_TRUE(Driver().Choose(session_, id_timeline_branch, 1));
  ASSERT_TRUE(Driver().Type(session_, id_timeline_branch, "half rate"));
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"main", "half rate"}));
  EXPECT_EQ(NewestCycle(), 55);
}

TEST_F(TimelineTest, AChangeAtAnEarlierCycleAsksAndIsPutBackOnNoOrStartsABranchOnYes) {
  RunCycles(run_, "60");
  ASSERT_TRUE(GoToCycle(20, nullptr));
  network_snapshot at20;
  CaptureState({}, at20);
  TWindow* parameters = Open(VornWindow::id_parameters, "Parameters");
  ASSERT_NE(parameters, nullptr);
  auto change_rate = [&] {
    lrate = 0.025f;
    NoteChange();
  };
  Driver().AnswerNextBox(id_no);
  change_rate();
  network_snapshot now;
  CaptureState({}, now);
  EXPECT_TRUE(SameNetwork(now, at20));
  EXPECT_EQ(NewestCycle(), 60);
  Driver().AnswerNextBox(id_yes);
  change_rate();
  EXPECT_EQ(lrate, 0.025f);
  EXPECT_EQ(TimelineBranches().Count(), 2);
  EXPECT_EQ(NewestCycle(), 20);
  // Ctrl+Z undoes the branch's first change as any other.
  ASSERT_TRUE(Undo());
  EXPECT_EQ(lrate, 0.05f);
}

TEST_F(TimelineTest, PauseWhenEndsARunAfterTheCycleWhereItHoldsAndSaysSo) {
  Open(VornWindow::id_messages, "Messages");
  // A link's weight that never grows so large: the run goes to its end.
  ASSERT_TRUE(
      Driver().Type(session_, id_timeline_pause_when, "OutputSet:37<-InputSet:3:Weight > 10"));
  RunCycles(run_, "50");
  EXPECT_EQ(NewestCycle(), 50);

  // The first input unit is 1 for about half the animals drawn: the run stops at the first.
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, "InputSet:0:Output > 0.5"));
  RunCycles(run_, "100000");
  EXPECT_LT(NewestCycle(), 50 + 100);
  EXPECT_EQ(SetMember(InputSet, 0)->Output, 1.0f);
  ASSERT_NE(Messages, nullptr);
  EXPECT_EQ(Messages->GetString(Messages->GetCount() - 1),
            "Paused at cycle " + std::to_string(NewestCycle()) + ": InputSet:0:Output > 0.5");

  // A condition that names nothing is refused before anything runs.
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, "Outputset:37:Output > 1"));
  const int64_t before = NewestCycle();
  RunCycles(run_, "10");
  EXPECT_EQ(NewestCycle(), before);
  ASSERT_FALSE(Driver().Boxes().empty());
  EXPECT_EQ(Driver().Boxes().back().Caption, "Error");
}

TEST_F(TimelineTest, PlayRunsUntilPausedAndPlayBackWalksTheTimelineBackwards) {
  RunCycles(run_, "20");
  // Play from the newest cycle runs new cycles until Esc, as a run does.
  Driver().DuringPolls([this](int polls) {
    if (polls == 30) Driver().Escape(session_);
  });
  ASSERT_TRUE(Driver().Press(session_, id_timeline_play));
  EXPECT_EQ(NewestCycle(), 50);
  EXPECT_EQ(Driver().Text(run_, RunWindow::id_run), "Run");

  // Play back walks to the oldest cycle, showing each.
  Driver().DuringPolls(nullptr);
  network_snapshot at0;
  ASSERT_TRUE(GoToCycle(0, nullptr));
  CaptureState({}, at0);
  ASSERT_TRUE(GoToCycle(50, nullptr));
  ASSERT_TRUE(Driver().Press(session_, id_timeline_play_back));
  EXPECT_EQ(ShownCycle(), 0);
  network_snapshot now;
  CaptureState({}, now);
  EXPECT_TRUE(SameNetwork(now, at0));

  // Play from there replays the recorded cycles and then goes on: 10 at 1000 cycles a second.
  ASSERT_TRUE(Driver().Type(session_, id_timeline_rate, "1000"));
  Driver().DuringPolls([this](int) {
    if (NewestCycle() >= 60) Driver().Escape(session_);
  });
  ASSERT_TRUE(Driver().Press(session_, id_timeline_play));
  EXPECT_EQ(NewestCycle(), 60);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(TimelineTest, UndoPutsBackAPersonsChangeAndRedoMakesItAgain) {
  TWindow* parameters = Open(VornWindow::id_parameters, "Parameters");
  ASSERT_NE(parameters, nullptr);
  RunCycles(run_, "5");
  const float before = lrate;
  TEdit* field = static_cast<ParametersWindow*>(parameters)->Field(0);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(App().Type(parameters->HWindow, field, "0.5", 0));
  ASSERT_TRUE(Driver().Press(parameters, ParametersWindow::id_update));
  EXPECT_EQ(lrate, 0.5f);
  // Cycles in between do not stop the change from being undone.
  RunCycles(run_, "5");
  // The keys come by the one key path, from any window.
  ASSERT_TRUE(Driver().Key(parameters, key_letter_z, key_control));
  EXPECT_EQ(lrate, before);
  ASSERT_TRUE(Driver().Key(run_, key_letter_z, key_control | key_shift));
  EXPECT_EQ(lrate, 0.5f);
  ASSERT_TRUE(Driver().Key(run_, key_letter_z, 0));  // Z alone is no undo
  EXPECT_EQ(lrate, 0.5f);
  EXPECT_TRUE(Undo());
  EXPECT_FALSE(Undo());
  EXPECT_EQ(lrate, before);
}

// The map views and the errors always show the network of the cycle shown: after every move of
// the timeline, an undo and a redo, a state loaded or started over, a change in a window and a
// presentation, not only at the next refresh of a run.
TEST_F(TimelineTest, TheMapViewsShowTheNetworkOfTheCycleShownAfterEveryMove) {
  const auto [patterns, winners, u] = OpenMapViews("1000");
  ASSERT_NE(u, nullptr);
  auto shows_the_network = [&] {
    const map_measures m = MeasureMap(builtin_patterns);
    EXPECT_EQ(winners->Winners().Winner, m.Winners.Winner);
    EXPECT_EQ(u->Shown().Values, m.U.Values);
    char qe[32];
    std::snprintf(qe, sizeof qe, "QE: %.4f", m.QE);
    EXPECT_EQ(Driver().Text(patterns, PatternsWindow::id_qe), qe);
  };
  const std::string saved = TempPath("views.state");
  RunCycles(run_, "400");
  shows_the_network();  // the run's last cycle
  ASSERT_TRUE(SaveSession(saved, "VORN", nullptr));
  TWindow* parameters = Open(VornWindow::id_parameters, "Parameters");
  const struct {
    const char* Name;
    std::function<void()> Do;
  } moves[] = {
      {"Back", [&] { ASSERT_TRUE(Driver().Press(session_, id_timeline_back)); }},
      {"Go",
       [&] {
         ASSERT_TRUE(Driver().Type(session_, id_timeline_cycle, "20"));
         ASSERT_TRUE(Driver().Press(session_, id_timeline_go));
       }},
      {"Forward", [&] { ASSERT_TRUE(Driver().Press(session_, id_timeline_forward)); }},
      {"slider", [&] { ASSERT_TRUE(Driver().Slide(session_, id_timeline_slider, 250)); }},
      {"Start over", [&] { ASSERT_TRUE(Driver().Press(session_, SessionWindow::id_start_over)); }},
      {"Undo", [&] { ASSERT_TRUE(Driver().Key(run_, key_letter_z, key_control)); }},
      {"Redo", [&] { ASSERT_TRUE(Driver().Key(run_, key_letter_z, key_control | key_shift)); }},
      {"Load state",
       [&] {
         ASSERT_TRUE(Driver().Type(session_, SessionWindow::id_file, saved));
         ASSERT_TRUE(Driver().Press(session_, SessionWindow::id_load_state));
       }},
      {"a weight typed",
       [&] {
         SetMember(OutputSet, 0)->Links->Weight = 40.0f;
         ASSERT_TRUE(Driver().Press(parameters, ParametersWindow::id_update));
       }},
      {"Present",
       [&] {
         ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 3));
         ASSERT_TRUE(Driver().Press(patterns, PatternsWindow::id_present));
       }},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.Name);
    const std::vector<int16_t> before = winners->Winners().Winner;
    const std::vector<double> u_before = u->Shown().Values;
    // Every question is answered Yes: "Start over?", and going on from an earlier cycle.
    Driver().ClearBoxes();
    for (int i = 0; i < 2; ++i) Driver().AnswerNextBox(id_yes);
    move.Do();
    for (const auto& box : Driver().Boxes()) EXPECT_EQ(box.Answer, id_yes) << box.Text;
    if (std::string(move.Name) != "Present") EXPECT_NE(u->Shown().Values, u_before);
    shows_the_network();
  }
  std::remove(saved.c_str());
}

// The map's QE as the cycle after it measured it, every tenth cycle of a run, with no view open.
std::vector<float>* qe_after = nullptr;
void MeasuredRun() {
  vorn::Run();
  if (qe_after != nullptr && ++cycles_run % 10 == 0)
    qe_after->push_back(static_cast<float>(MeasureMap(builtin_patterns).QE));
}

// "Pause when" takes the cycle: the "# All Cycles" count of the cycle just made.
TEST_F(TimelineTest, PauseWhenTakesTheCycle) {
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, "cycle >= 4"));
  RunCycles(run_, "10");
  EXPECT_TRUE(Driver().Boxes().empty());
  EXPECT_EQ(ShownAllCycles(), 4);
}

// QE and TE are values the windows bind like parameters: listed in the Plots and the Files
// window, recorded every cycle with their last measurement (a measuring cycle's record holds the
// new one), plotted as a learning curve, and tested by "Pause when" in either unit spelling's
// company; all this with no map view open.
TEST_F(TimelineTest, TheMapErrorsAreBoundRecordedPlottedAndPausedOn) {
  ASSERT_TRUE(Driver().Close(Main()));
  ResetShell();
  ResetModel();
  SetSeed(11u);
  std::vector<float> expected;
  qe_after = &expected;
  cycles_run = 0;
  Start({&vorn::Build, &MeasuredRun, &builtin_patterns});
  run_ = Open(VornWindow::id_run, "Run");
  session_ = Open(VornWindow::id_session, "Session");
  const float at_start = static_cast<float>(MeasureMap(builtin_patterns).QE);

  TWindow* plots = Open(VornWindow::id_plots, "Plots");
  const auto* list = static_cast<TComboBox*>(plots->Control(PlotsWindow::id_parameter));
  EXPECT_EQ(list->Entries(), (std::vector<std::string>{"lrate", "cycle", "QE", "TE", "time"}));
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "curve"));
  ASSERT_TRUE(Driver().Choose(plots, PlotsWindow::id_parameter, "time"));
  ASSERT_TRUE(Driver().Press(plots, PlotsWindow::id_x));
  ASSERT_TRUE(Driver().Choose(plots, PlotsWindow::id_parameter, "QE"));
  ASSERT_TRUE(Driver().Press(plots, PlotsWindow::id_y));

  TWindow* files = Open(VornWindow::id_files, "Files");
  const std::string path = TempPath("qe.csv");
  ASSERT_TRUE(Driver().Type(files, FilesWindow::id_name, path));
  ASSERT_TRUE(Driver().Press(files, FilesWindow::id_open_writing));
  ASSERT_TRUE(Driver().Choose(files, FilesWindow::id_parameter, "QE"));
  ASSERT_TRUE(Driver().Press(files, FilesWindow::id_bind));
  EXPECT_TRUE(Driver().Boxes().empty());
  ASSERT_TRUE(Driver().Type(OpenPatternsWindow(Main()), PatternsWindow::id_every, "10"));
  ASSERT_TRUE(Driver().Close(open_patterns_windows.Newest()));

  RunCycles(run_, "35");
  ASSERT_EQ(expected.size(), 3u);
  CloseAllFiles();
  // Python's csv module reads the recording back.
  std::vector<float> recorded;
  if (std::FILE* pipe =
          popen(("python3 -c 'import csv,sys\nfor r in list(csv.reader(open(sys.argv[1])))"
                 "[1:]: print(r[0])' " +
                 path)
                    .c_str(),
                "r")) {
    char line[64];
    while (std::fgets(line, sizeof line, pipe)) recorded.push_back(std::strtof(line, nullptr));
    pclose(pipe);
  }
  ASSERT_EQ(recorded.size(), 35u);
  for (std::size_t c = 1; c <= 35; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(recorded[c - 1], c < 10 ? at_start : expected[c / 10 - 1]);
  }
  std::remove(path.c_str());

  // A name that is none is refused with an example; the windows' spelling of a unit is taken.
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, "Q E < 3"));
  RunCycles(run_, "5");
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_NE(Driver().Boxes()[0].Text.find("For example: OutputSet 44 Output >= 0.5, "
                                          "OutputSet:44:Output >= 0.5"),
            std::string::npos);
  Driver().ClearBoxes();
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, "OutputSet 44 Output > 1000"));
  RunCycles(run_, "5");
  EXPECT_TRUE(Driver().Boxes().empty());
  EXPECT_EQ(cycles_run, 40);
  // Pausing when QE reaches its value after cycle 50 pauses at cycle 50, where it is measured,
  // not before: cycle 50 is run, then run again from cycle 40.
  RunCycles(run_, "10");
  ASSERT_EQ(expected.size(), 5u);
  qe_after = nullptr;
  const float q40 = expected[3], q50 = expected[4];
  ASSERT_NE(q40, q50);
  char condition[64];
  std::snprintf(condition, sizeof condition, "QE %s %.9g",
                q50 < q40 ? "<=" : ">=", static_cast<double>(q50));
  ASSERT_TRUE(Driver().Type(session_, id_timeline_cycle, "40"));
  ASSERT_TRUE(Driver().Press(session_, id_timeline_go));
  ASSERT_TRUE(Driver().Type(session_, id_timeline_pause_when, condition));
  Driver().AnswerNextBox(id_yes);  // "Continue from cycle 40?"
  RunCycles(run_, "100");
  EXPECT_EQ(CountersNow().AllCycles, 50);
  qe_after = nullptr;
}

// The memory line says what the timeline keeps as soon as the Session window opens.
TEST_F(TimelineTest, TheMemoryLineIsFilledWhenTheWindowOpens) {
  RunCycles(run_, "30");
  ASSERT_TRUE(Driver().Close(session_));
  session_ = Open(VornWindow::id_session, "Session");
  ASSERT_NE(session_, nullptr);
  const std::string line = Driver().Text(session_, id_timeline_kept);
  EXPECT_EQ(line.rfind("Cycles 0 to 30 kept, ", 0), 0u) << line;
  EXPECT_EQ(line.substr(line.size() - 3), " MB");
}

TEST_F(TimelineTest, TheSliderGoesToTheCycleItIsMovedToAndStaysInItsRange) {
  RunCycles(run_, "30");
  auto* slider = static_cast<TSlider*>(session_->Control(id_timeline_slider));
  EXPECT_EQ(slider->Low(), 0);
  EXPECT_EQ(slider->High(), 30);
  EXPECT_EQ(slider->Position(), 30);
  ASSERT_TRUE(Driver().Slide(session_, id_timeline_slider, 12));
  EXPECT_EQ(ShownCycle(), 12);
  EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), "12");
  ASSERT_TRUE(Driver().Slide(session_, id_timeline_slider, 99));
  EXPECT_EQ(slider->Position(), 30);
  EXPECT_EQ(ShownCycle(), 30);
  // Only a slider slides.
  EXPECT_FALSE(Driver().Slide(session_, id_timeline_cycle, 3));
}

int CountOf(const std::string& text) {
  if (Messages == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < Messages->GetCount(); ++i) n += Messages->GetString(i) == text;
  return n;
}

// A Run that reads a count of its own replays differently. Each way of moving on through a kept
// state finds it there, says so once in the Messages list and shows the kept state; reaching a
// cycle by restoring the state kept before it alone, with nothing to compare, says nothing.
TEST_F(TimelineTest, AReplayThatDiffersFromAKeptStateIsToldOnceWhereverItPassesOne) {
  Open(VornWindow::id_messages, "Messages");
  counting = true;
  struct way {
    const char* Name;
    std::function<void(int64_t kept)> MoveOn;  // from the cycle before `kept` to `kept` or past
  };
  const way ways[] = {
      {"Forward", [this](int64_t) { ASSERT_TRUE(Driver().Press(session_, id_timeline_forward)); }},
      {"the slider by neighbouring positions",
       [this](int64_t kept) {
         for (int64_t at = kept; at <= kept + 2; ++at)
           ASSERT_TRUE(Driver().Slide(session_, id_timeline_slider, static_cast<int32_t>(at)));
       }},
      {"Go",
       [this](int64_t kept) {
         ASSERT_TRUE(
             Driver().Type(session_, id_timeline_cycle, std::to_string(CycleName(kept + 3))));
         ASSERT_TRUE(Driver().Press(session_, id_timeline_go));
       }},
      {"Play",
       [this](int64_t) {
         ASSERT_TRUE(Driver().Type(session_, id_timeline_rate, "1000"));
         Driver().DuringPolls([this](int polls) {
           if (polls == 5) Driver().Escape(session_);
         });
         ASSERT_TRUE(Driver().Press(session_, id_timeline_play));
         Driver().DuringPolls(nullptr);
         ASSERT_TRUE(Driver().Type(session_, id_timeline_rate, ""));
       }},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.Name);
    ResetTimeline();  // a new session's timeline: told once again
    RunCycles(run_, "60");
    history& h = Timeline();
    int64_t kept = 2;
    while (kept < h.Newest() && h.StateAt(kept) == nullptr) ++kept;
    ASSERT_LT(kept, h.Newest() - 5);
    const std::string text = "Cycle " + std::to_string(CycleName(kept)) +
                             " ran differently when replayed: the experiment's Run reads "
                             "something the timeline does not keep";
    const int before = CountOf(text);
    ASSERT_TRUE(GoToCycle(kept - 1, nullptr));  // restored and replayed: nothing to compare
    EXPECT_EQ(CountOf(text), before);
    w.MoveOn(kept);
    EXPECT_GT(ShownCycle(), kept - 1);
    EXPECT_EQ(CountOf(text), before + 1);
    if (ShownCycle() == kept) {
      network_snapshot now;
      CaptureState({}, now);
      EXPECT_TRUE(SameNetwork(now, *h.StateAt(kept)));
    }
    // Once: passing it again says nothing more.
    ASSERT_TRUE(GoToCycle(kept - 1, nullptr));
    ASSERT_TRUE(GoToCycle(kept, nullptr));
    ASSERT_TRUE(GoToCycle(kept - 1, nullptr));
    ASSERT_TRUE(Driver().Press(session_, id_timeline_forward));
    EXPECT_EQ(CountOf(text), before + 1);
  }
}

// The timeline names cycles as the Cycles window's "# All Cycles" does, also after its "Reset":
// "Cycle:" and the Cycles window agree wherever the timeline goes, and Go goes to the newest
// cycle of the name typed.
TEST_F(TimelineTest, CyclesAreNamedAsTheCyclesWindowCountsThemAcrossAReset) {
  TWindow* cycles = Open(VornWindow::id_cycles, "Cycles");
  ASSERT_NE(cycles, nullptr);
  RunCycles(run_, "5");
  ASSERT_TRUE(Driver().Press(cycles, CyclesWindow::id_reset));
  RunCycles(run_, "3");
  const auto all_cycles = [this, cycles] {
    return Driver().Text(cycles, CyclesWindow::id_all_cycles_field);
  };
  EXPECT_EQ(all_cycles(), "3");
  EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), "3");
  EXPECT_EQ(static_cast<TSlider*>(session_->Control(id_timeline_slider))->High(), 8);
  EXPECT_EQ(Driver().Text(session_, id_timeline_kept).rfind("Cycles 0 to 3 kept", 0), 0u);
  struct go_case {
    const char* Typed;
    int64_t Position;
  };
  for (const go_case& g : {go_case{"2", 7}, go_case{"4", 4}, go_case{"1", 6}, go_case{"0", 0}}) {
    SCOPED_TRACE(g.Typed);
    ASSERT_TRUE(Driver().Type(session_, id_timeline_cycle, g.Typed));
    ASSERT_TRUE(Driver().Press(session_, id_timeline_go));
    EXPECT_EQ(ShownCycle(), g.Position);
    EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), g.Typed);
    EXPECT_EQ(all_cycles(), g.Typed);
  }
  // Back and Forward step by position across the reset.
  ASSERT_TRUE(GoToCycle(6, nullptr));
  ASSERT_TRUE(Driver().Press(session_, id_timeline_back));
  EXPECT_EQ(Driver().Text(session_, id_timeline_cycle), "5");
  EXPECT_EQ(all_cycles(), "5");
  ASSERT_TRUE(Driver().Press(session_, id_timeline_forward));
  EXPECT_EQ(all_cycles(), "1");
}

}  // namespace
}  // namespace vorn
