// What a view of the map costs: recomputing the winners table and the U-matrix of the built-in
// map (14 recalls, 100 weight vectors of 30; MeasureMap, which also gives QE and TE from the same
// recalls) against the model cycle it follows. A view refreshed every 100 cycles should add less
// than a tenth of a cycle to each cycle: the last figure, "per cycle at a refresh every 100".
// The two are timed interleaved, batch after batch, on the same network as it trains.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr int refresh_every = 100;  // cycles between two refreshes of a view of the map
constexpr int rounds = 21;
constexpr int cycles_per_batch = 1000;
constexpr int measures_per_batch = 100;

template <typename Work>
double NanosecondsEach(int count, Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k) {
    work();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

void BM_MapMeasuresBesideCycle(benchmark::State& state) {
  if (OutputSet == nullptr) Build();
  double sink = 0.0;
  std::vector<double> cycle, measure, ratio;
  int round = 0;
  for (auto _ : state) {
    auto run = [] { Run(); };
    auto measure_map = [&] {
      const map_measures m = MeasureMap(builtin_patterns);
      sink += m.U.Max + m.QE + m.Winners.Winner[0];
    };
    double c = 0.0, r = 0.0;
    InTurn(round, {[&] { c = NanosecondsEach(cycles_per_batch, run); },
                   [&] { r = NanosecondsEach(measures_per_batch, measure_map); }});
    cycle.push_back(c);
    measure.push_back(r);
    ratio.push_back(r / c);
  }
  benchmark::DoNotOptimize(sink);
  state.counters["cycle_ns"] = Median(cycle);
  state.counters["refresh_ns"] = Median(measure);
  state.counters["refresh/cycle"] = Median(ratio);
  state.counters["per_cycle_at_refresh_every_100/cycle"] = Median(ratio) / refresh_every;
}
BENCHMARK(BM_MapMeasuresBesideCycle)->Iterations(rounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
