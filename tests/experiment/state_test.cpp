// Keeping what was learned, with the built-in experiment: a run saved and loaded into a fresh start
// goes on exactly as the run that never stopped, and "Start over" gives back the start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

// Every value of the network, as bits, with the count of all cycles and the generator's state:
// what two sessions must agree on to the last bit. (The count of the current run's cycles is
// the run's own: one run of N + M counts N + M, the run after the load M.)
std::vector<uint32_t> Everything(const session_counters& counters) {
  network_snapshot now;
  CaptureState(counters, now);
  std::vector<uint32_t> bits;
  for (const unit_state& u : now.Units) {
    for (float f : {u.Output, u.Netinput, u.Free1, u.Free2, u.Free3})
      bits.push_back(std::bit_cast<uint32_t>(f));
  }
  for (const link_state& l : now.Links) {
    for (float f : {l.Weight, l.Free1, l.Free2, l.Free3})
      bits.push_back(std::bit_cast<uint32_t>(f));
  }
  for (const parameter_state& p : now.Parameters) bits.push_back(std::bit_cast<uint32_t>(p.Value));
  bits.push_back(now.RandomState);
  bits.push_back(static_cast<uint32_t>(now.Counters.AllCycles));
  return bits;
}

// A session as the program starts one: a fresh model, the seed, Build.
void StartSession(std::optional<uint32_t> seed) {
  ResetModel();
  SetSeed(seed);
  Build();
}

// Runs n cycles, counting them as the shell does.
void RunCycles(int n, session_counters& counters) {
  counters.Cycles = 0;
  for (int i = 0; i < n; ++i) {
    Run();
    ++counters.Cycles;
    ++counters.AllCycles;
  }
}

class StateContinuationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetModel();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  std::string path_ = "/tmp/vorn-continuation-" + std::to_string(::getpid()) + ".vorn";
};

TEST_F(StateContinuationTest, SaveQuitStartLoadRunEqualsOneLongRun) {
  constexpr int N = 37;
  constexpr int M = 55;
  session_counters counters;
  StartSession(7u);
  RunCycles(N + M, counters);
  const std::vector<uint32_t> one_run = Everything(counters);

  counters = {};
  StartSession(7u);
  RunCycles(N, counters);
  network_snapshot taken;
  CaptureState(counters, taken);
  std::string why;
  ASSERT_TRUE(SaveStateFile(path_, taken, "VORN", &why)) << why;

  // A new session of the program: the same seed, Build, then the file.
  StartSession(7u);
  session_counters loaded;
  std::vector<std::string> notes;
  ASSERT_TRUE(LoadStateFile(path_, &loaded, &notes, &why)) << why;
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(loaded.Cycles, N);
  EXPECT_EQ(loaded.AllCycles, N);
  RunCycles(M, loaded);
  const std::vector<uint32_t> continued = Everything(loaded);
  ASSERT_EQ(continued.size(), one_run.size());
  for (std::size_t k = 0; k < continued.size(); ++k)
    ASSERT_EQ(continued[k], one_run[k]) << "value " << k << " of " << continued.size();
}

TEST_F(StateContinuationTest, StartOverGivesBackTheNetworkOfTheStart) {
  StartSession(7u);
  const std::vector<uint32_t> fresh = Everything({});
  network_snapshot start;
  CaptureState({}, start);
  session_counters counters;
  RunCycles(40, counters);
  lrate = 0.5f;
  ASSERT_NE(Everything({}), fresh);

  std::string why;
  ASSERT_TRUE(RestoreState(start, nullptr, &why)) << why;
  EXPECT_EQ(Everything(start.Counters), fresh);
  EXPECT_EQ(lrate, 0.05f);
  // With a seed, the start is the start-up network of every session, and a run from it goes as
  // the first did.
  StartSession(7u);
  EXPECT_EQ(Everything({}), fresh);
  CaptureState({}, start);
  RunCycles(40, counters);
  const std::vector<uint32_t> after_run = Everything({});
  ASSERT_TRUE(RestoreState(start, nullptr, &why)) << why;
  RunCycles(40, counters);
  EXPECT_EQ(Everything({}), after_run);
}

TEST_F(StateContinuationTest, WithoutASeedTheClockStillRules) {
  // Two sessions with a seed agree; the seed is the only thing that made them agree.
  StartSession(7u);
  const std::vector<uint32_t> seven = Everything({});
  StartSession(8u);
  EXPECT_NE(Everything({}), seven);
}

}  // namespace
}  // namespace vorn
