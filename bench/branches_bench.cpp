// Branches and the Board. The memory of two branches against one: the built-in map run to
// 10 000 cycles on main, then a branch forked at 2000 run to 10 000 too, the bytes held before
// and after the fork (a branch shares main's first 2000 cycles, so two branches hold less than
// twice one). And a Board of 1000 state files: from the press to the window on screen with every
// file listed (the goal: within 2 s), and on to every file read and its thumbnail made on the
// worker threads.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "batch/counters.h"
#include "experiment/experiment.h"
#include "model/branches.h"
#include "model/history.h"
#include "model/model.h"
#include "model/state.h"
#include "model/state_file.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/board_window.h"
#include "shell/main_window.h"
#include "shell/testing.h"
#include "shell/timeline.h"

namespace vorn {
namespace {

void RunRecorded(int n) {
  TimelineRunStarts();
  for (int i = 0; i < n; ++i) {
    TimelineFilesRead();
    Run();
    TimelineCycleDone(false);
    ++cycle;
    ++AllCycles;
  }
  TimelineRunEnds();
}

void BM_TwoBranchesAgainstOne(benchmark::State& state) {
  double one = 0, two = 0;
  for (auto _ : state) {
    ResetModel();
    ResetShell();
    SetSeed(7u);
    Build();
    SetReplayExperiment({&Build, &Run});
    RunRecorded(10000);
    one = static_cast<double>(TimelineBranches().Bytes());
    GoToCycle(CycleNamed(2000), nullptr);
    lrate = 0.025f;
    RunRecorded(8000);  // a branch from 2000, without the question: the run driver's own start
    two = static_cast<double>(TimelineBranches().Bytes());
  }
  state.counters["one_MB"] = one / (1 << 20);
  state.counters["two_MB"] = two / (1 << 20);
  state.counters["two_per_one"] = two / one;
  state.counters["branches"] = TimelineBranches().Count();
}
BENCHMARK(BM_TwoBranchesAgainstOne)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1000 state files of the built-in map, one level down as a sweep leaves them, made once.
std::string BoardFolder() {
  static std::string dir;
  if (!dir.empty()) return dir;
  char pattern[] = "/tmp/vorn-board-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return {};
  dir = pattern;
  network_snapshot state;
  for (int i = 0; i < 1000; ++i) {
    lrate = 0.01f * static_cast<float>(i % 10 + 1);
    for (int k = 0; k < 5; ++k) Run();
    CaptureState({5, 5}, state);
    const std::string sub = dir + "/run-" + std::to_string(i);
    std::filesystem::create_directories(sub);
    std::string why;
    SaveStateFile(sub + "/state.vorn", state, "VORN", &why);
  }
  return dir;
}

void BM_BoardOf1000Files(benchmark::State& state) {
  ResetModel();
  ResetShell();
  SetSeed(7u);
  VORN app("VORN", {&Build, &Run, &builtin_patterns});
  headless_driver driver(app);
  if (!driver.Start()) {
    state.SkipWithError("no main window");
    return;
  }
  const std::string dir = BoardFolder();
  double open_ms = 0, read_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BoardWindow* board = OpenBoardWindow(app.MainWindow(), dir);
    board->Surface();  // on screen, every file listed
    const auto shown = std::chrono::steady_clock::now();
    board->WaitForRows();
    board->Surface();
    const auto read = std::chrono::steady_clock::now();
    open_ms = std::chrono::duration<double, std::milli>(shown - start).count();
    read_ms = std::chrono::duration<double, std::milli>(read - start).count();
    if (board->Reading() != 0 || board->Rows().size() != 1000) state.SkipWithError("not read");
    driver.Close(board);
  }
  state.counters["open_ms"] = open_ms;
  state.counters["all_read_ms"] = read_ms;
}
BENCHMARK(BM_BoardOf1000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorn
