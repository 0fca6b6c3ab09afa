// The cost of recording: WriteFiles for one file that records the Output of 100 units each cycle,
// beside the same record formed with fprintf("%7.5f ") value by value. The stream goes to
// /dev/null, so what is measured is forming and handing over the text, not the disk.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "batch/file_table.h"
#include "model/model.h"
#include "model/testing.h"

namespace vorn {
namespace {

// A set of 100 units with varied outputs, bound for writing to slot 0.
struct bench_file {
  bench_file() {
    ResetModel();
    ResetFileTable();
    units = MakeSet("OutputSet", 10, 10);
    for (int16_t i = 0; i < units->Length; ++i)
      SetMember(units, i)->Output = static_cast<float>(i - 50) * 0.0137f;
    file_array[0] = std::fopen("/dev/null", "w");
    std::strcpy(file_name_array[0], "bench");
    BindSetFeatureToFile("bench", units, 0);
  }
  set* units = nullptr;
};

bench_file& File() {
  static bench_file* file = new bench_file;
  return *file;
}

void BM_WriteFiles100(benchmark::State& state) {
  File();
  for (auto _ : state) WriteFiles();
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_WriteFiles100);

void BM_WriteFiles100Fprintf(benchmark::State& state) {
  bench_file& file = File();
  for (auto _ : state) {
    for (int16_t i = 0; i < file.units->Length; ++i)
      std::fprintf(file_array[0], "%7.5f ", static_cast<double>(SetMember(file.units, i)->Output));
    std::fputc('\n', file_array[0]);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_WriteFiles100Fprintf);

}  // namespace
}  // namespace vorn
