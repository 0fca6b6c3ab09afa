// The session through the shell: saving and loading carry the Cycles window's counters with the
// network, "Start over" gives back the network Build made with the counters at 0, and the seed in
// use reads as the Session window shows it.
#include "shell/session.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/pattern_labels.h"
#include "experiment/experiment.h"
#include "model/state_file.h"
#include "shell/patterns_window.h"
#include "shell/run_windows.h"
#include "shell/session_window.h"
#include "shell_test.h"

namespace vorn {
namespace {

class SessionTest : public ShellTest {
 protected:
  void TearDown() override {
    std::remove(path_.c_str());
    ShellTest::TearDown();
  }

  // Every weight into the map, as bits.
  static std::vector<uint32_t> Weights() {
    std::vector<uint32_t> bits;
    for (const link* l : LinksInMakingOrder()) bits.push_back(std::bit_cast<uint32_t>(l->Weight));
    return bits;
  }

  std::string Field(TWindow* counters, int16_t id) { return Driver().Text(counters, id); }

  std::string path_ = "/tmp/vorn-session-test-" + std::to_string(::getpid()) + ".vorn";
};

TEST_F(SessionTest, SaveAndLoadCarryTheCountersAndTheNetwork) {
  Start();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "5");
  const std::vector<uint32_t> after_five = Weights();
  std::string why;
  ASSERT_TRUE(SaveSession(path_, "VORN", &why)) << why;
  RunCycles(run, "3");
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "8");

  std::vector<std::string> notes;
  ASSERT_TRUE(LoadSession(path_, false, &notes, &why)) << why;
  EXPECT_EQ(Weights(), after_five);
  EXPECT_EQ(Field(counters, CyclesWindow::id_cycles_field), "5");
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "5");
  EXPECT_EQ(CountersNow().AllCycles, 5);
  EXPECT_EQ(AllCycles, 6);  // as after five cycles run
  EXPECT_EQ(cycle, 6);
}

// A count of all cycles beyond 32 bits comes back whole from "Load state", goes on counting and
// is saved whole by "Save state".
TEST_F(SessionTest, ACountBeyond32BitsIsLoadedCountedAndSavedWhole) {
  Start();
  TWindow* run = Open(VornWindow::id_run, "Run");
  std::string why;
  ASSERT_TRUE(SaveSession(path_, "VORN", &why)) << why;
  const int64_t beyond = (int64_t{1} << 32) + 5;
  network_snapshot state;
  ASSERT_TRUE(ReadStateFile(path_, state, nullptr, &why)) << why;
  state.Counters.AllCycles = beyond;
  ASSERT_TRUE(SaveStateFile(path_, state, "VORN", &why)) << why;
  std::vector<std::string> notes;
  ASSERT_TRUE(LoadSession(path_, false, &notes, &why)) << why;
  EXPECT_EQ(CountersNow().AllCycles, beyond);
  RunCycles(run, "3");
  EXPECT_EQ(CountersNow().AllCycles, beyond + 3);
  ASSERT_TRUE(SaveSession(path_, "VORN", &why)) << why;
  ASSERT_TRUE(ReadStateFile(path_, state, nullptr, &why)) << why;
  EXPECT_EQ(state.Counters.AllCycles, beyond + 3);
}

TEST_F(SessionTest, StartOverGivesBackTheStartWithTheCountersAtZero) {
  SetSeed(7u);
  Start();
  const std::vector<uint32_t> start = Weights();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  RunCycles(Open(VornWindow::id_run, "Run"), "4");
  ASSERT_NE(Weights(), start);
  std::string why;
  ASSERT_TRUE(StartOver(&why)) << why;
  EXPECT_EQ(Weights(), start);
  EXPECT_EQ(Field(counters, CyclesWindow::id_cycles_field), "0");
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "0");
  EXPECT_EQ(AllCycles, 1);
  EXPECT_EQ(SeedText(), "Seed: 7");
  SetSeed(std::nullopt);
  EXPECT_EQ(SeedText(), "Seed: clock");
}

// Without a seed for the session, "Start over" asks first (unless nothing has run), builds the
// network anew from a seed of its own that it names, so that the random start differs, keeps
// every record where it was, and is one step that Ctrl+Z undoes with the counters; the seed it
// names builds the same network when given with --seed.
TEST_F(SessionTest, StartOverAsksBuildsAnewFromANamedSeedAndIsUndone) {
  Start();
  TWindow* counters = Open(VornWindow::id_cycles, "Cycles");
  TWindow* messages = Open(VornWindow::id_messages, "Messages");
  TWindow* session = Open(VornWindow::id_session, "Session");
  TWindow* run = Open(VornWindow::id_run, "Run");
  const std::vector<uint32_t> first = Weights();
  set* map = OutputSet;
  link* head = OutputSet->Members[0]->Links;
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_over));  // nothing has run
  EXPECT_TRUE(Driver().Boxes().empty());
  RunCycles(run, "6");
  const std::vector<uint32_t> after_six = Weights();

  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_over));  // answered No
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text,
            "Start over? The network goes back to how the experiment built it.");
  EXPECT_EQ(Driver().Boxes()[0].Style & 0x0F, mb_yes_no);
  EXPECT_EQ(Weights(), after_six);
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "6");

  Driver().AnswerNextBox(id_yes);
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_over));
  const std::vector<uint32_t> anew = Weights();
  EXPECT_NE(anew, first);
  EXPECT_NE(anew, after_six);
  EXPECT_EQ(OutputSet, map);
  EXPECT_EQ(OutputSet->Members[0]->Links, head);
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "0");
  const auto* list = static_cast<TListBox*>(messages->Control(MessageWindow::id_list));
  ASSERT_GE(list->GetCount(), 1);
  const std::string told = list->GetString(list->GetCount() - 1);
  const std::string lead = "Started over: the network was built anew with seed ";
  ASSERT_EQ(told.rfind(lead, 0), 0u) << told;
  const uint32_t seed = static_cast<uint32_t>(std::stoul(told.substr(lead.size())));

  // Ctrl+Z: the network after six cycles and its counts; Ctrl+Shift+Z the new start again.
  ASSERT_TRUE(Driver().Key(run, key_letter_z, key_control));
  EXPECT_EQ(Weights(), after_six);
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "6");
  EXPECT_EQ(CountersNow().AllCycles, 6);
  ASSERT_TRUE(Driver().Key(run, key_letter_z, key_control | key_shift));
  EXPECT_EQ(Weights(), anew);
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "0");

  // "Load state" is such a step too: Ctrl+Z gives back the counts it replaced.
  RunCycles(run, "2");
  std::string why;
  ASSERT_TRUE(SaveSession(path_, "VORN", &why)) << why;
  RunCycles(run, "3");
  ASSERT_TRUE(Driver().Type(session, SessionWindow::id_file, path_));
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_load_state));
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "2");
  ASSERT_TRUE(Driver().Key(run, key_letter_z, key_control));
  EXPECT_EQ(Field(counters, CyclesWindow::id_all_cycles_field), "5");

  // The seed named builds the same network in a session started with it.
  Driver().AnswerNextBox(id_yes);
  ASSERT_TRUE(Driver().Close(Main()));
  ResetShell();
  ResetModel();
  SetSeed(seed);
  Start();
  EXPECT_EQ(Weights(), anew);
  SetSeed(std::nullopt);
}

// With a seed for the session, "Start over" gives back the first start exactly and says so.
TEST_F(SessionTest, WithASeedStartOverReplaysTheFirstStart) {
  SetSeed(9u);
  Start();
  TWindow* messages = Open(VornWindow::id_messages, "Messages");
  TWindow* session = Open(VornWindow::id_session, "Session");
  const std::vector<uint32_t> first = Weights();
  RunCycles(Open(VornWindow::id_run, "Run"), "3");
  Driver().AnswerNextBox(id_yes);
  ASSERT_TRUE(Driver().Press(session, SessionWindow::id_start_over));
  EXPECT_EQ(Weights(), first);
  const auto* list = static_cast<TListBox*>(messages->Control(MessageWindow::id_list));
  ASSERT_GE(list->GetCount(), 1);
  EXPECT_EQ(list->GetString(list->GetCount() - 1),
            "Started over as at the first start: seed 9 builds the same network");
  SetSeed(std::nullopt);
}

// Labels renamed in one session come back in a fresh one; labels for patterns the experiment
// lacks are left out with a note; a file without labels puts back the declared ones.
TEST_F(SessionTest, PatternLabelsComeBackInAFreshSession) {
  Start();
  PatternsWindow* patterns = OpenPatternsWindow(Main());
  ASSERT_NE(patterns, nullptr);
  ASSERT_TRUE(Driver().Choose(patterns, PatternsWindow::id_list, 5));
  ASSERT_TRUE(Driver().Type(patterns, PatternsWindow::id_label, "five"));
  std::string why;
  ASSERT_TRUE(SaveSession(path_, "VORN", &why)) << why;

  ShellTest::TearDown();
  ShellTest::SetUp();
  Start();
  std::vector<std::string> notes;
  ASSERT_TRUE(LoadSession(path_, false, &notes, &why)) << why;
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(PatternLabels().size(), 14u);
  EXPECT_EQ(PatternLabel(5), "five");
  EXPECT_EQ(PatternLabel(6), "6");
  patterns = OpenPatternsWindow(Main());
  ASSERT_NE(patterns, nullptr);
  EXPECT_EQ(static_cast<TListBox*>(patterns->Control(PatternsWindow::id_list))->GetString(5),
            "5: five");

  // Two labels too many: the fourteen patterns take theirs.
  network_snapshot read;
  ASSERT_TRUE(ReadStateFile(path_, read, nullptr, &why)) << why;
  read.PatternLabels->at(0) = "zero";
  read.PatternLabels->push_back("x");
  read.PatternLabels->push_back("y");
  ASSERT_TRUE(SaveStateFile(path_, read, "VORN", &why)) << why;
  ASSERT_TRUE(LoadSession(path_, false, &notes, &why)) << why;
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "The state's labels of patterns 14 to 15 are ignored: this experiment "
                       "has 14 patterns"}));
  EXPECT_EQ(PatternLabel(0), "zero");
  EXPECT_EQ(PatternLabels().size(), 14u);

  read.PatternLabels.reset();
  ASSERT_TRUE(SaveStateFile(path_, read, "VORN", &why)) << why;
  ASSERT_TRUE(LoadSession(path_, false, &notes, &why)) << why;
  EXPECT_EQ(PatternLabel(0), "0");
  EXPECT_EQ(PatternLabel(5), "5");
}

}  // namespace
}  // namespace vorn
