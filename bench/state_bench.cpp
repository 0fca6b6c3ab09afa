// Keeping what was learned: the built-in network and a network of 10^6 links captured and
// restored in memory (what a timeline does), and saved to and loaded from a state file (saving
// includes the flush to the disk; loading includes every check). Goals: the built-in state under
// 20 ms each way through a file, 10^6 links under 2 s.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "experiment/experiment.h"
#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

std::string BenchPath(const char* name) {
  return "/tmp/vorn-bench-" + std::to_string(::getpid()) + "-" + name + ".vorn";
}

void BuildBuiltin() {
  ResetModel();
  SetSeed(7u);
  Build();
  for (int i = 0; i < 100; ++i) Run();
}

// 1,000 units fully into 1,000 others.
void BuildMillion() {
  ResetModel();
  SetSeed(7u);
  set* from = MakeSet("From", 10, 100);
  set* to = MakeSet("To", 10, 100);
  ConnectSets(from, to, 1.0f, -1.0f);
}

void BM_StateCapture(benchmark::State& state, void (*build)()) {
  build();
  network_snapshot taken;
  CaptureState({}, taken);
  for (auto _ : state) {
    CaptureState({}, taken);
    benchmark::DoNotOptimize(taken.Links.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(taken.Links.size()));
}

void BM_StateRestore(benchmark::State& state, void (*build)()) {
  build();
  network_snapshot taken;
  CaptureState({}, taken);
  std::string why;
  for (auto _ : state) {
    if (!RestoreState(taken, nullptr, &why)) state.SkipWithError(why.c_str());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(taken.Links.size()));
}

void BM_StateSave(benchmark::State& state, void (*build)(), const char* name) {
  build();
  network_snapshot taken;
  CaptureState({}, taken);
  const std::string path = BenchPath(name);
  std::string why;
  for (auto _ : state) {
    if (!SaveStateFile(path, taken, "VORN", &why)) state.SkipWithError(why.c_str());
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(taken.Links.size()));
}

// Reading, every check and the restore, as --load does.
void BM_StateLoad(benchmark::State& state, void (*build)(), const char* name) {
  build();
  network_snapshot taken;
  CaptureState({}, taken);
  const std::string path = BenchPath(name);
  std::string why;
  if (!SaveStateFile(path, taken, "VORN", &why)) state.SkipWithError(why.c_str());
  network_snapshot read;
  for (auto _ : state) {
    if (!ReadStateFile(path, read, nullptr, &why) || !RestoreState(read, nullptr, &why))
      state.SkipWithError(why.c_str());
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(taken.Links.size()));
}

BENCHMARK_CAPTURE(BM_StateCapture, builtin, &BuildBuiltin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StateRestore, builtin, &BuildBuiltin)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StateSave, builtin, &BuildBuiltin, "builtin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateLoad, builtin, &BuildBuiltin, "builtin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateCapture, million, &BuildMillion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateRestore, million, &BuildMillion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateSave, million, &BuildMillion, "million")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StateLoad, million, &BuildMillion, "million")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace vorn
