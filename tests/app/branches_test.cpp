// Branches of the timeline against batch runs: every 100th cycle of main and of a branch forked
// with a changed rate is bit for bit what `vorn run` makes from --load and --set.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"
#include "experiment/experiment.h"
#include "model/history.h"
#include "model/state_file.h"
#include "shell/session.h"
#include "shell/timeline.h"
#include "shell/timeline_states.h"
#include "shell_test.h"

extern char** environ;

namespace vorn {
namespace {

class BranchesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    char pattern[] = "/tmp/vorn-branches-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetSeed(11u);
    Start();
  }
  void TearDown() override {
    ShellTest::TearDown();
    SetSeed(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // `vorn run` with these words; true when it ended with status 0.
  static bool Batch(std::vector<std::string> words) {
    words.insert(words.begin(), "run");
    words.push_back("--quiet");
    const pid_t child = ::fork();
    if (child == 0) BecomeProgram(VORN_PROGRAM, words, environ);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The branch's state after the cycle named k, as the timeline gives it, against the file.
  static void ExpectSame(const std::string& branch, int64_t k, const std::string& file) {
    SCOPED_TRACE(branch + " at " + std::to_string(k));
    network_snapshot kept, batch;
    std::string why;
    ASSERT_TRUE(timeline_states_source.StateAt(branch, k, kept, &why)) << why;
    ASSERT_TRUE(ReadStateFile(file, batch, nullptr, &why)) << why;
    EXPECT_EQ(kept.Counters.AllCycles, batch.Counters.AllCycles);
    EXPECT_TRUE(SameNetwork(kept, batch));
  }

  std::filesystem::path dir_;
};

TEST_F(BranchesTest, EveryHundredthCycleOfBothBranchesIsWhatBatchRunsMakeFromLoadAndSet) {
  std::string why;
  ASSERT_TRUE(SaveSession(Path("m0.vorn"), "VORN", &why)) << why;
  TWindow* run = Open(VornWindow::id_run, "Run");
  ASSERT_NE(run, nullptr);
  RunCycles(run, "5000");
  // At 2000 the rate changes: the question, Yes, and a branch that runs on to 4000.
  ASSERT_TRUE(GoToCycle(CycleNamed(2000), nullptr));
  Driver().AnswerNextBox(id_yes);
  lrate = 0.025f;
  NoteChange();
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  RunCycles(run, "2000");
  EXPECT_EQ(CycleName(NewestCycle()), 4000);
  const std::string branch = "branch 1 (from 2000)";

  // The batch runs, 100 cycles each, one from another's state.
  for (int k = 100; k <= 5000; k += 100) {
    ASSERT_TRUE(Batch({"--load", Path("m" + std::to_string(k - 100) + ".vorn"), "--cycles", "100",
                       "--save", Path("m" + std::to_string(k) + ".vorn")}));
  }
  ASSERT_TRUE(Batch({"--load", Path("m2000.vorn"), "--set", "lrate=0.025", "--cycles", "100",
                     "--save", Path("b2100.vorn")}));
  for (int k = 2200; k <= 4000; k += 100) {
    ASSERT_TRUE(Batch({"--load", Path("b" + std::to_string(k - 100) + ".vorn"), "--cycles", "100",
                       "--save", Path("b" + std::to_string(k) + ".vorn")}));
  }
  for (int k = 100; k <= 5000; k += 100)
    ExpectSame("main", k, Path("m" + std::to_string(k) + ".vorn"));
  for (int k = 100; k <= 4000; k += 100) {
    const std::string file = k <= 2000 ? "m" + std::to_string(k) : "b" + std::to_string(k);
    ExpectSame(branch, k, Path(file + ".vorn"));
  }
  // The rate made a difference: the branch is not main.
  network_snapshot on_main, on_branch;
  ASSERT_TRUE(timeline_states_source.StateAt("main", 3000, on_main, &why)) << why;
  ASSERT_TRUE(timeline_states_source.StateAt(branch, 3000, on_branch, &why)) << why;
  EXPECT_FALSE(SameNetwork(on_main, on_branch));
}

}  // namespace
}  // namespace vorn
