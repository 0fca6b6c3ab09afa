// The data map's speed: time per presented row for a map of 25 x 15 units on data of 240 x 4,
// 4000 x 50 and 16000 x 300, online and batch, in turn with the plain loops of the same rule in
// their fastest exact form (data_map_plain.h) and with R kohonen's som() online and pbatch
// through Rscript (the same data, map, radius and number of presentations; left out, with a word,
// where Rscript or kohonen is missing). VORN online and batch on one thread; batch also on the
// model's walk threads (every processor), each from the same first weights, kohonen's pbatch on
// one core and on all. And the CSV reader on 10^6 rows of 10 features.
//
// Counters, in microseconds per presented row (medians of the rounds): vorn_online, plain_online,
// R_online; vorn_batch_1, vorn_batch_all, plain_batch, R_pbatch_1, R_pbatch_all; the ratios of
// VORN to the plain loop; and the batch epoch's speed-up on all threads (batch_speedup, against
// one) with the number of threads.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data_map_plain.h"
#include "experiment/data_map.h"
#include "in_turn.h"
#include "model/testing.h"
#include "model/walk_pool.h"

namespace vorn {
namespace {

struct data_size {
  int64_t Rows;
  int Features;
  int OnlineEpochs;  // presentations: epochs x rows, for VORN, the plain loop and kohonen alike
  int BatchEpochs;
};

constexpr data_size sizes[] = {{240, 4, 20, 20}, {4000, 50, 2, 4}, {16000, 300, 1, 3}};
constexpr int map_rows = 15;
constexpr int map_columns = 25;
constexpr float rate = 0.05f;
constexpr float radius = 3.0f;
constexpr int rounds = 3;

// Points about 8 centres, as a table of the data map's and as floats.
data_table Data(const data_size& s) {
  data_table t;
  t.Name = "bench";
  for (int k = 0; k < s.Features; ++k) t.Features.push_back("x" + std::to_string(k + 1));
  std::mt19937 generator(28);
  std::uniform_real_distribution<double> centre(-5, 5);
  std::normal_distribution<double> spread(0, 1);
  std::vector<double> centres(8 * s.Features);
  for (double& c : centres) c = centre(generator);
  for (int64_t r = 0; r < s.Rows; ++r) {
    t.Labels.push_back(std::to_string(r + 1));
    for (int k = 0; k < s.Features; ++k)
      t.Values.push_back(centres[(r % 8) * s.Features + k] + spread(generator));
  }
  return t;
}

template <typename Work>
double MicrosecondsPerRow(int64_t rows, Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(rows);
}

void MakeMap(const data_table& t, const char* training) {
  ResetModel();
  data_map_options o;
  for (const auto& [name, value] :
       {std::pair<const char*, std::string>{"rows", std::to_string(map_rows)},
        {"cols", std::to_string(map_columns)},
        {"normalise", "none"},
        {"init", "sample"},
        {"rate", std::to_string(rate)},
        {"radius", std::to_string(radius)},
        {"training", training}})
    SetMapOption(o, name, value, nullptr);
  PrepareDataMap(t, o, nullptr);
  DataMapBuild();
}

// The batch epochs of one round on one thread or on every walk thread, from the same first
// weights.
double Batch(const data_table& t, const data_size& s, bool one_thread) {
  MakeMap(t, "batch");
  DataMapOnOneThread(one_thread);
  DataMapRecall(0);  // the map's links gathered, as they are after a run's first cycle
  return MicrosecondsPerRow(s.BatchEpochs * s.Rows, [&] {
    for (int e = 0; e < s.BatchEpochs; ++e) DataMapRun();
  });
}

// kohonen's three figures for one round, or none when it cannot be run.
std::vector<double> Kohonen(const std::string& file, const data_size& s) {
  const std::string command = "Rscript " VORN_BENCH_DIR "/kohonen_bench.R " + file + " " +
                              std::to_string(s.Rows) + " " + std::to_string(s.Features) + " " +
                              std::to_string(map_columns) + " " + std::to_string(map_rows) + " " +
                              std::to_string(s.OnlineEpochs) + " " + std::to_string(radius) +
                              " 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  for (std::size_t got; p != nullptr && (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
    text.append(buffer, got);
  if (p == nullptr || ::pclose(p) != 0) return {};
  std::stringstream in(text);
  std::vector<double> figures(3, 0.0);
  for (double& x : figures) in >> x;
  return in.fail() ? std::vector<double>{} : figures;
}

void BM_DataMapSpeed(benchmark::State& state) {
  const data_size& s = sizes[state.range(0)];
  const data_table t = Data(s);
  std::vector<float> rows(t.Values.begin(), t.Values.end());
  const std::string file = "/tmp/vorn-data-map-bench-" + std::to_string(::getpid()) + ".f64";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(t.Values.data(), sizeof(double), t.Values.size(), f);
    std::fclose(f);
  }
  std::vector<int32_t> order(static_cast<std::size_t>(s.Rows));
  std::mt19937 generator(3);
  for (int32_t& r : order) r = static_cast<int32_t>(generator() % s.Rows);
  plain_map plain{
      map_rows, map_columns, s.Features,
      std::vector<float>(rows.begin(), rows.begin() + map_rows * map_columns * s.Features)};
  const int64_t online_rows = s.OnlineEpochs * s.Rows;
  const int64_t batch_rows = s.BatchEpochs * s.Rows;
  std::vector<double> vo, po, vb1, vba, pb, ro, rb1, rba;
  int round = 0;
  bool kohonen = true;
  for (auto _ : state) {
    InTurn(round, {
                      [&] {
                        MakeMap(t, "online");
                        vo.push_back(MicrosecondsPerRow(online_rows, [&] {
                          for (int64_t c = 0; c < online_rows; ++c) DataMapRun();
                        }));
                      },
                      [&] {
                        po.push_back(MicrosecondsPerRow(online_rows, [&] {
                          PlainOnline(plain, rows.data(), order, online_rows, rate, radius);
                        }));
                      },
                      [&] { vb1.push_back(Batch(t, s, true)); },
                      [&] { vba.push_back(Batch(t, s, false)); },
                      [&] {
                        pb.push_back(MicrosecondsPerRow(batch_rows, [&] {
                          for (int e = 0; e < s.BatchEpochs; ++e)
                            PlainBatch(plain, rows.data(), s.Rows, radius);
                        }));
                      },
                      [&] {
                        if (!kohonen) return;
                        const std::vector<double> r = Kohonen(file, s);
                        kohonen = !r.empty();
                        if (!kohonen) return;
                        ro.push_back(r[0]);
                        rb1.push_back(r[1]);
                        rba.push_back(r[2]);
                      },
                  });
  }
  std::remove(file.c_str());
  state.counters["vorn_online"] = Median(vo);
  state.counters["plain_online"] = Median(po);
  state.counters["online/plain"] = Median(vo) / Median(po);
  state.counters["vorn_batch_1"] = Median(vb1);
  state.counters["vorn_batch_all"] = Median(vba);
  state.counters["plain_batch"] = Median(pb);
  state.counters["batch_1/plain"] = Median(vb1) / Median(pb);
  state.counters["batch_speedup"] = Median(vb1) / Median(vba);
  state.counters["threads"] = WalkThreads();
  if (kohonen) {
    state.counters["R_online"] = Median(ro);
    state.counters["R_pbatch_1"] = Median(rb1);
    state.counters["R_pbatch_all"] = Median(rba);
  } else {
    state.SetLabel("R kohonen not run: no Rscript or no kohonen package");
  }
  ResetModel();
}
BENCHMARK(BM_DataMapSpeed)->DenseRange(0, 2)->Iterations(rounds)->Unit(benchmark::kSecond);

// The CSV reader on a file of a million rows of ten features (the speed goal: 2 s).
void BM_DataCsvMillionRows(benchmark::State& state) {
  std::string text = "a,b,c,d,e,f,g,h,i,j\n";
  std::mt19937 generator(10);
  std::uniform_real_distribution<double> value(-100, 100);
  char cell[32];
  for (int r = 0; r < 1000000; ++r) {
    for (int k = 0; k < 10; ++k) {
      std::snprintf(cell, sizeof cell, "%s%.6g", k == 0 ? "" : ",", value(generator));
      text += cell;
    }
    text += '\n';
  }
  const std::string file = "/tmp/vorn-data-csv-bench-" + std::to_string(::getpid()) + ".csv";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  data_table t;
  for (auto _ : state) {
    std::string why;
    if (!ReadDataCsv(file, "", t, &why)) state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(t.Values.data());
  }
  std::remove(file.c_str());
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_DataCsvMillionRows)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
