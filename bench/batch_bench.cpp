// The batch run's loop (`vorn run`) against the model's own cycle, interleaved in one binary:
// round after round, the same number of cycles of the built-in experiment's Run alone, of the
// shell's cycle (DoOneCycle: the reading files, Run, the refresh with no window open), of the
// batch loop with nothing recorded and of the batch loop recording a CSV of 100 values
// (OutputSet:Output) into a file. The medians give what the driver costs over Run (goal: at
// most 5%) and what the CSV adds, in model cycles (goal: at most half of one).
//
// BM_ProgramEndToEnd: the real program, `vorn run --cycles 300000` with nothing recorded and with
// a CSV of the same 100 values into a file, each as a process of its own, in turn, beside the
// built-in's Run alone for as many cycles in this process: what a CSV of 100 values costs a real
// run, in model cycles, and what the whole program costs over the model (start-up included).
//
// BM_FiniteWatch: the built-in's Run alone against Run watched for a network that is no longer
// finite (the batch run's and the shell's watch, finite_check.h), in turn: goal at most 2%.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/finite_check.h"
#include "model/model.h"
#include "model/testing.h"
#include "shell/run_windows.h"

namespace vorn {
namespace {

template <typename F>
double SecondsPerCycle(int cycles, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f(cycles);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / cycles;
}

void BM_BatchRunInterleaved(benchmark::State& state) {
  char pattern[] = "/tmp/vorn-batch-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dir = pattern;
  const std::string csv = dir + "/values.csv";
  // Written in full to a file of the temporary directory (recordings go to regular files only).
  const experiment exp{&Build, &Run};
  batch_options plain;
  plain.Cycles = int64_t{1} << 50;
  plain.Quiet = true;
  plain.Seed = 1u;
  batch_options recording = plain;
  recording.Records = {csv + "=OutputSet:Output"};

  ResetModel();
  batch_run without(plain, exp, "VORN", "vorn_bench");
  // The second run builds the network again; the first drives the same globals, so both run
  // the network built last, whose values the recording reads.
  ResetModel();
  batch_run with(recording, exp, "VORN", "vorn_bench");
  if (without.Start() >= 0 || with.Start() >= 0) {
    state.SkipWithError("the batch runs did not start");
    return;
  }

  constexpr int cycles = 2000;
  std::vector<double> run, shell, loop, loop_csv;
  for (auto _ : state) {
    run.push_back(SecondsPerCycle(cycles, [](int n) {
      for (int i = 0; i < n; ++i) Run();
    }));
    shell.push_back(SecondsPerCycle(cycles, [&](int n) {
      for (int i = 0; i < n; ++i) DoOneCycle(exp, i + 1);
    }));
    loop.push_back(SecondsPerCycle(cycles, [&](int n) { without.Loop(n); }));
    loop_csv.push_back(SecondsPerCycle(cycles, [&](int n) { with.Loop(n); }));
  }
  const double r = Median(run), s = Median(shell), l = Median(loop), c = Median(loop_csv);
  state.counters["run_ns"] = r * 1e9;
  state.counters["shell_cycle_ns"] = s * 1e9;
  state.counters["batch_loop_ns"] = l * 1e9;
  state.counters["batch_loop_csv100_ns"] = c * 1e9;
  state.counters["driver_cost_percent"] = (l / r - 1.0) * 100.0;
  state.counters["csv100_in_model_cycles"] = (c - l) / r;
  state.counters["batch_cycles_per_s"] = 1.0 / l;
  state.counters["run_cycles_per_s"] = 1.0 / r;
  std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_BatchRunInterleaved)->Iterations(40)->Unit(benchmark::kMillisecond);

double SecondsOf(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProgramEndToEnd(benchmark::State& state) {
  char pattern[] = "/tmp/vorn-program-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string dir = pattern;
  constexpr int cycles = 300000;
  const std::string run = "cd '" + dir + "' && " VORN_PROGRAM " run --quiet --seed 1 --cycles " +
                          std::to_string(cycles);
  ResetModel();
  SetSeed(1u);
  Build();
  std::vector<double> model, plain, csv;
  int round = 0;
  for (auto _ : state) {
    InTurn(round, {[&] {
                     model.push_back(SecondsPerCycle(cycles,
                                                     [](int n) {
                                                       for (int i = 0; i < n; ++i) Run();
                                                     }) *
                                     cycles);
                   },
                   [&] { plain.push_back(SecondsOf(run)); },
                   [&] { csv.push_back(SecondsOf(run + " --record x.csv=OutputSet:Output")); }});
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  const double m = Median(model), p = Median(plain), c = Median(csv);
  if (p <= 0 || c <= 0) {
    state.SkipWithError("the program did not run");
    return;
  }
  state.counters["model_s"] = m;
  state.counters["program_s"] = p;
  state.counters["program_csv100_s"] = c;
  state.counters["program_cost_percent"] = (p / m - 1.0) * 100.0;
  state.counters["csv100_in_model_cycles"] = (c - p) / m;
}
BENCHMARK(BM_ProgramEndToEnd)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FiniteWatch(benchmark::State& state) {
  ResetModel();
  SetSeed(1u);
  Build();
  constexpr int cycles = 2000;
  std::vector<double> plain, watched;
  int round = 0;
  std::string name, value;
  bool found = false;
  for (auto _ : state) {
    InTurn(round, {[&] {
                     plain.push_back(SecondsPerCycle(cycles, [](int n) {
                       for (int i = 0; i < n; ++i) Run();
                     }));
                   },
                   [&] {
                     watched.push_back(SecondsPerCycle(cycles, [&](int n) {
                       for (int i = 0; i < n; ++i) {
                         StartFiniteWatch();
                         Run();
                         found |= FoundNonFinite(&name, &value);
                       }
                     }));
                   }});
  }
  const double p = Median(plain), w = Median(watched);
  state.counters["run_ns"] = p * 1e9;
  state.counters["watched_run_ns"] = w * 1e9;
  state.counters["watch_cost_percent"] = (w / p - 1.0) * 100.0;
  state.counters["found"] = found ? 1 : 0;
}
BENCHMARK(BM_FiniteWatch)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
