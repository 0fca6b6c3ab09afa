// Making a set of the largest size with a name for every unit: the names text is split once,
// word after word, so the time grows with the text rather than with its square.

#include <benchmark/benchmark.h>

#include <string>

#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

void BM_MakeNamedSet32767(benchmark::State& state) {
  std::string names;
  for (int i = 0; i < max_set_length; ++i) names += " unit" + std::to_string(i);
  for (auto _ : state) {
    // Records are never freed: the registry is emptied so that it never fills, and the
    // iterations are few, since each one keeps its units for good.
    state.PauseTiming();
    ResetModel();
    state.ResumeTiming();
    benchmark::DoNotOptimize(MakeNamedSet("Named", names.c_str(), 1, max_set_length));
  }
  state.SetItemsProcessed(state.iterations() * max_set_length);
}
BENCHMARK(BM_MakeNamedSet32767)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vorn
