// One cycle of the built-in experiment, against the same arithmetic on plain arrays: once
// unit-major (each map unit's weights together, summed in list order one unit at a time),
// once input-major (the reference: each input's weights to all map units together, so the
// sums of all units advance side by side and vectorise). The reference is the floor: what one
// cycle costs with no records, lists or lookups at all. The last benchmark times the three
// interleaved, round after round, and gives the median ratios; main.cpp prints them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "experiment/experiment.h"
#include "in_turn.h"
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

// What both array loops share after the sums: the first maximum as the winner, its place,
// and the factor 1 - |its output| that scales the whole step.
struct winner_step {
  int mc;             // the winner's column
  int mr;             // the winner's row
  double step_scale;  // 1 - |the winner's output|
};

winner_step WinnerStep(const float* output) {
  int winner = 0;
  for (int u = 1; u < map_units; ++u) {
    if (output[u] > output[winner]) winner = u;
  }
  const float output_of_max = std::fabs(output[winner]);
  const int mc = winner % map_columns;
  return {mc, (winner - mc) / map_columns, 1.0 - static_cast<double>(output_of_max)};
}

// D for map unit u, with sqrt and exp worked out as Learn is written.
float NeighbourhoodD(const winner_step& w, int u) {
  const int column = u % map_columns;
  const int row = u / map_columns;
  const float distance =
      static_cast<float>(std::sqrt(std::pow(static_cast<double>(w.mc - column), 2.0) +
                                   std::pow(static_cast<double>(w.mr - row), 2.0)));
  return static_cast<float>(
      std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
}

// The pattern of this cycle, drawn as Run draws it, into `input`.
void PresentPattern(float* input) {
  const int p = random(nr_patterns);
  for (int i = 0; i < nr_features; ++i) input[i] = InputPatterns[p][i];
}

// One cycle on the unit-major arrays, with the arithmetic of Run.
void UnitMajorCycle(contiguous_map& map) {
  PresentPattern(map.input);
  // Summed from the last input to the first, the order the model's link lists give.
  for (int u = 0; u < map_units; ++u) {
    float sum = 0.0f;
    for (int i = nr_features - 1; i >= 0; --i) sum = sum + map.input[i] * map.weights[u][i];
    map.output[u] = sum;
  }
  const winner_step w = WinnerStep(map.output);
  for (int u = 0; u < map_units; ++u) {
    const float D = NeighbourhoodD(w, u);
    for (int i = nr_features - 1; i >= 0; --i) {
      map.weights[u][i] = static_cast<float>(
          static_cast<double>(map.input[i]) * lrate * w.step_scale * D + map.weights[u][i]);
    }
  }
}

contiguous_map& UnitMajorMap() {
  EnsureBuilt();
  static auto* map = [] {
    auto* m = new contiguous_map{};
    for (int u = 0; u < map_units; ++u) {
      for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next)
        m->weights[u][l->From->Index] = l->Weight;
    }
    return m;
  }();
  return *map;
}

// The map input-major: weights[i][u] is the weight into map unit u from input unit i.
struct input_major_map {
  float input[nr_features];
  float weights[nr_features][map_units];
  float output[map_units];
  float D[map_units];
};

// One cycle on the input-major arrays: every unit's sum still adds its inputs from the last
// to the first, rounding after each addition, but all 100 sums advance together; sqrt and
// exp are worked out per unit every cycle as Learn is written.
void InputMajorCycle(input_major_map& map) {
  PresentPattern(map.input);
  for (int u = 0; u < map_units; ++u) map.output[u] = 0.0f;
  for (int i = nr_features - 1; i >= 0; --i) {
    const float x = map.input[i];
    for (int u = 0; u < map_units; ++u) map.output[u] = map.output[u] + x * map.weights[i][u];
  }
  const winner_step w = WinnerStep(map.output);
  for (int u = 0; u < map_units; ++u) map.D[u] = NeighbourhoodD(w, u);
  for (int i = 0; i < nr_features; ++i) {
    const double step = static_cast<double>(map.input[i]) * lrate * w.step_scale;
    for (int u = 0; u < map_units; ++u) {
      map.weights[i][u] = static_cast<float>(step * map.D[u] + map.weights[i][u]);
    }
  }
}

void CopyWeights(input_major_map& map) {
  for (int u = 0; u < map_units; ++u) {
    for (const link* l = OutputSet->Members[u]->Links; l != nullptr; l = l->Next)
      map.weights[l->From->Index][u] = l->Weight;
  }
}

input_major_map& InputMajorMap() {
  EnsureBuilt();
  static auto* map = [] {
    auto* m = new input_major_map{};
    CopyWeights(*m);
    return m;
  }();
  return *map;
}

// True when the reference, run on the same patterns from the same weights, ends with the
// weights and outputs Run leaves in the records, bit for bit: the figures compare like with like.
bool ReferenceAgreesWithRun() {
  EnsureBuilt();
  static auto* copy = new input_major_map{};
  CopyWeights(*copy);
  srand(7);
  for (int k = 0; k < 200; ++k) Run();
  srand(7);
  for (int k = 0; k < 200; ++k) InputMajorCycle(*copy);
  for (int u = 0; u < map_units; ++u) {
    const unit* m = OutputSet->Members[u];
    if (std::memcmp(&m->Output, &copy->output[u], sizeof(float)) != 0) return false;
    for (const link* l = m->Links; l != nullptr; l = l->Next) {
      if (std::memcmp(&l->Weight, &copy->weights[l->From->Index][u], sizeof(float)) != 0)
        return false;
    }
  }
  return true;
}

void BM_ContiguousArrays(benchmark::State& state) {
  contiguous_map& map = UnitMajorMap();
  for (auto _ : state) {
    UnitMajorCycle(map);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(map.weights[0][0]);
}
BENCHMARK(BM_ContiguousArrays);

void BM_InputMajorReference(benchmark::State& state) {
  input_major_map& map = InputMajorMap();
  for (auto _ : state) {
    InputMajorCycle(map);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(map.weights[0][0]);
}
BENCHMARK(BM_InputMajorReference);

// Interleaving: each round times a batch of cycles of Run, of the reference and of the
// unit-major loop, one right after the other (in turned order every other round), so that
// a busy machine slows all three alike; the medians over the rounds are reported.
constexpr int rounds = 21;
constexpr int cycles_per_round = 1000;

template <typename Cycle>
double NanosecondsPerCycle(Cycle cycle) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < cycles_per_round; ++k) {
    cycle();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / cycles_per_round;
}

void BM_CycleBesideReference(benchmark::State& state) {
  if (!ReferenceAgreesWithRun()) {
    state.SkipWithError("the reference does not compute what Run computes");
    return;
  }
  contiguous_map& unit_major = UnitMajorMap();
  input_major_map& input_major = InputMajorMap();
  std::vector<double> run, reference, unit_loop, to_reference, to_unit_loop;
  int round = 0;
  for (auto _ : state) {
    double r = 0.0, f = 0.0, u = 0.0;
    InTurn(round, {[&] { r = NanosecondsPerCycle([] { Run(); }); },
                   [&] { f = NanosecondsPerCycle([&] { InputMajorCycle(input_major); }); },
                   [&] { u = NanosecondsPerCycle([&] { UnitMajorCycle(unit_major); }); }});
    run.push_back(r);
    reference.push_back(f);
    unit_loop.push_back(u);
    to_reference.push_back(r / f);
    to_unit_loop.push_back(r / u);
  }
  state.counters["Run_ns"] = Median(run);
  state.counters["reference_ns"] = Median(reference);
  state.counters["unit_major_ns"] = Median(unit_loop);
  state.counters["Run/reference"] = Median(to_reference);
  state.counters["Run/reference_lowest"] =
      *std::min_element(to_reference.begin(), to_reference.end());
  state.counters["Run/reference_highest"] =
      *std::max_element(to_reference.begin(), to_reference.end());
  state.counters["Run/unit_major"] = Median(to_unit_loop);
}
BENCHMARK(BM_CycleBesideReference)->Iterations(rounds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
