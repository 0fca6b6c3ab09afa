// One cycle of the built-in experiment, against the same arithmetic on plain contiguous
// arrays. The second figure is the floor: what one cycle costs with no records, lists or
// lookups at all. main.cpp prints the ratio of the two.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "experiment/experiment.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr int map_units = 100;
constexpr int map_columns = 10;

// The experiment's network, built once for every benchmark that needs it.
void EnsureBuilt() {
  if (OutputSet == nullptr) Build();
}

void BM_ExperimentRun(benchmark::State& state) {
  EnsureBuilt();
  for (auto _ : state) {
    Run();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExperimentRun);

// The map as plain arrays: weights[u][i] is the weight into map unit u from input unit i.
struct contiguous_map {
  float input[nr_features];
  float weights[map_units][nr_features];
  float output[map_units];
};

void BM_ContiguousArrays(benchmark::State& state) {
  EnsureBuilt();
  static contiguous_map map;
  for (int u = 0; u < map_units; ++u) {
    for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next) map.weights[u][l->From->Index] = l->Weight;
  }
  for (auto _ : state) {
    const int p = random(nr_patterns);
    for (int i = 0; i < nr_features; ++i) map.input[i] = InputPatterns[p][i];
    // Summed from the last input to the first, the order the model's link lists give.
    for (int u = 0; u < map_units; ++u) {
      float sum = 0.0f;
      for (int i = nr_features - 1; i >= 0; --i) sum = sum + map.input[i] * map.weights[u][i];
      map.output[u] = sum;
    }
    int winner = 0;
    for (int u = 1; u < map_units; ++u) {
      if (map.output[u] > map.output[winner]) winner = u;
    }
    const float output_of_max = std::fabs(map.output[winner]);
    const double step_scale = 1.0 - static_cast<double>(output_of_max);
    const int mc = winner % map_columns;
    const int mr = (winner - mc) / map_columns;
    for (int u = 0; u < map_units; ++u) {
      const int column = u % map_columns;
      const int row = u / map_columns;
      const float distance = static_cast<float>(std::sqrt(std::pow(static_cast<double>(mc - column), 2.0) +
                                                          std::pow(static_cast<double>(mr - row), 2.0)));
      const float D = static_cast<float>(std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
      for (int i = nr_features - 1; i >= 0; --i) {
        map.weights[u][i] = static_cast<float>(static_cast<double>(map.input[i]) * lrate * step_scale * D +
                                               map.weights[u][i]);
      }
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(map.weights[0][0]);
}
BENCHMARK(BM_ContiguousArrays);

}  // namespace
}  // namespace vorn
