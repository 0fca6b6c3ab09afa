// Networks from the built-in one (3 000 links) up to ten million links: one map cycle of the
// model (inputs, PutWeightedSums, Learn) against the same arithmetic on plain arrays, input-major
// (`w[input][map unit]`, so that all the map's sums advance side by side), with the neighbourhood
// factor from a table by distance in rows and columns. Both are checked to agree bit for bit
// before they are timed; then they are timed interleaved, batch after batch, and the median ratio
// is given with the memory the model takes per link (ModelBytes, and what the process grew by),
// beside the Status window's estimate.
//
// The rest of the file times what a run may ask of a large network besides its cycles: a link
// made between two cycles (the gathering takes in what changed), and looking every unit up by
// name, every set by name and many links by their ends.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "in_turn.h"
#include "model/model.h"
#include "model/walk_pool.h"

namespace vorn {
namespace {

// The plain arrays of one network and the cycle on them.
struct plain_map {
  int inputs = 0;
  int rows = 0;
  int columns = 0;
  int units = 0;
  std::vector<float> w;        // w[i * units + u]: the weight into map unit u from input i
  std::vector<float> x;        // the inputs of this cycle
  std::vector<float> output;   // each map unit's sum
  std::vector<float> D_table;  // D by distance: D_table[dr * columns + dc]
  std::vector<float> D;        // D of each map unit in this cycle
};

// D for a unit dc columns and dr rows from the winner, as Learn works it out.
float Neighbourhood(int dc, int dr) {
  const float distance = static_cast<float>(
      std::sqrt(std::pow(static_cast<double>(dc), 2.0) + std::pow(static_cast<double>(dr), 2.0)));
  return static_cast<float>(
      std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
}

// The plain arrays holding the weights the records hold now.
plain_map PlainCopy(const set* in, const set* out) {
  plain_map m;
  m.inputs = in->Length;
  m.rows = out->Rows;
  m.columns = out->Columns;
  m.units = out->Length;
  m.w.assign(static_cast<std::size_t>(m.inputs) * m.units, 0.0f);
  m.x.assign(m.inputs, 0.0f);
  m.output.assign(m.units, 0.0f);
  m.D.assign(m.units, 0.0f);
  for (int dr = 0; dr < m.rows; ++dr) {
    for (int dc = 0; dc < m.columns; ++dc) m.D_table.push_back(Neighbourhood(dc, dr));
  }
  for (int u = 0; u < m.units; ++u) {
    for (const link* l = out->Members[u]->Links; l != nullptr; l = l->Next)
      m.w[static_cast<std::size_t>(l->From->Index) * m.units + u] = l->Weight;
  }
  return m;
}

// The pattern into the inputs and every sum: each adds its inputs from the last to the first
// (the order of the model's lists), rounding after each addition.
void PlainSums(plain_map& m, const float* pattern) {
  std::copy(pattern, pattern + m.inputs, m.x.begin());
  float* out = m.output.data();
  const int n = m.units;
  std::fill(out, out + n, 0.0f);
  for (int i = m.inputs - 1; i >= 0; --i) {
    const float xi = m.x[i];
    const float* wi = m.w.data() + static_cast<std::size_t>(i) * n;
    for (int u = 0; u < n; ++u) out[u] = out[u] + xi * wi[u];
  }
}

// One cycle on the arrays: the sums; then the first maximum wins and every weight moves by its
// input x lrate x (1 - |winner's output|) x D.
void PlainCycle(plain_map& m, const float* pattern) {
  PlainSums(m, pattern);
  const float* out = m.output.data();
  const int n = m.units;
  int winner = 0;
  for (int u = 1; u < n; ++u) {
    if (out[u] > out[winner]) winner = u;
  }
  const double step_scale = 1.0 - static_cast<double>(std::fabs(out[winner]));
  const int mc = winner % m.columns;
  const int mr = winner / m.columns;
  for (int u = 0; u < n; ++u) {
    const int dc = std::abs(mc - u % m.columns);
    const int dr = std::abs(mr - u / m.columns);
    m.D[u] = m.D_table[dr * m.columns + dc];
  }
  const float* D = m.D.data();
  for (int i = 0; i < m.inputs; ++i) {
    const double step = static_cast<double>(m.x[i]) * lrate * step_scale;
    float* wi = m.w.data() + static_cast<std::size_t>(i) * n;
    for (int u = 0; u < n; ++u) wi[u] = static_cast<float>(step * D[u] + wi[u]);
  }
}

// One network of the table, as the model holds it and as plain arrays.
struct network {
  set* in = nullptr;
  set* out = nullptr;
  std::vector<std::vector<float>> patterns;  // the patterns a cycle draws from
  double build_seconds = 0.0;
  int64_t model_bytes = 0;     // what the model took for it, gathering included (ModelBytes)
  int64_t resident_bytes = 0;  // what the process grew by while it was made and first walked
};

// Resident bytes of the process now.
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<int64_t>(resident) * 4096;
}

constexpr int pattern_count = 16;

// Made the way the built-in experiment makes its map, with patterns of many-bit inputs scaled so
// that the sum of their squares is about the built-in's 30 whatever their number: the rule then
// settles as it does there rather than running away.
network MakeNetwork(int16_t input_rows, int16_t input_columns, int16_t rows, int16_t columns) {
  network net;
  const int64_t before = ResidentBytes();
  const int64_t model_before = ModelBytes();
  const auto start = std::chrono::steady_clock::now();
  net.in = MakeSet("BenchIn", input_rows, input_columns);
  net.out = MakeSet("BenchMap", rows, columns);
  ConnectSets(net.in, net.out, 0.01f, -0.01f);
  PutWeightedSums(net.out, 0);  // the first cycle gathers
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  net.build_seconds = spent.count();
  net.resident_bytes = ResidentBytes() - before;
  net.model_bytes = ModelBytes() - model_before;
  const int inputs = net.in->Length;
  const double size = std::sqrt(60.0 / inputs);
  for (int p = 0; p < pattern_count; ++p) {
    std::vector<float> pattern(inputs);
    for (int i = 0; i < inputs; ++i)
      pattern[i] = static_cast<float>(std::sin(p * 7919.0 + i * 13.0 + 1.0) * size);
    net.patterns.push_back(std::move(pattern));
  }
  return net;
}

// One cycle of the model, as the built-in experiment's Run does it.
void ModelCycle(const network& net, int p) {
  for (int16_t i = 0; i < net.in->Length; ++i) net.in->Members[i]->Output = net.patterns[p][i];
  PutWeightedSums(net.out, 0);
  Learn(net.out);
}

bool SameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// True when the arrays hold the sums and the weights the model's records hold, bit for bit.
bool SameAsModel(const network& net, const plain_map& m) {
  for (int u = 0; u < m.units; ++u) {
    const unit* mu = net.out->Members[u];
    if (!SameBits(mu->Output, m.output[u])) return false;
    for (const link* l = mu->Links; l != nullptr; l = l->Next) {
      if (!SameBits(l->Weight, m.w[static_cast<std::size_t>(l->From->Index) * m.units + u]))
        return false;
    }
  }
  return true;
}

// True when the arrays, run on the same patterns from the same weights, end with what the model
// leaves in the records.
bool Agree(const network& net, plain_map& m) {
  for (int k = 0; k < 5; ++k) {
    ModelCycle(net, k % pattern_count);
    PlainCycle(m, net.patterns[k % pattern_count].data());
  }
  return SameAsModel(net, m);
}

template <typename Cycle>
double SecondsFor(int cycles, Cycle cycle) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < cycles; ++k) {
    cycle(k);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / cycles;
}

// The interleaved timing of one network: batches of about 40 ms of model cycles and of array
// cycles, one right after the other, in turned order every other round.
void TimeBesidePlain(benchmark::State& state, const network& net, plain_map& m) {
  const double first = SecondsFor(1, [&](int) { ModelCycle(net, 0); });
  const int cycles = std::max(1, static_cast<int>(0.04 / first));
  const int plain_cycles = std::max(1, cycles * 4);
  const int rounds = first > 0.05 ? 5 : 9;
  std::vector<double> model_s, plain_s, ratio;
  int round = 0;
  int p = 0;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      double ms = 0.0, ps = 0.0;
      auto model = [&] {
        ms = SecondsFor(cycles, [&](int) { ModelCycle(net, p++ % pattern_count); });
      };
      auto plain = [&] {
        ps = SecondsFor(plain_cycles,
                        [&](int) { PlainCycle(m, net.patterns[p++ % pattern_count].data()); });
      };
      InTurn(round, {model, plain});
      model_s.push_back(ms);
      plain_s.push_back(ps);
      ratio.push_back(ms / ps);
    }
  }
  const int64_t links = int64_t{net.in->Length} * net.out->Length;
  state.counters["model_ms"] = Median(model_s) * 1e3;
  state.counters["plain_ms"] = Median(plain_s) * 1e3;
  state.counters["model/plain"] = Median(ratio);
  state.counters["links"] = static_cast<double>(links);
  state.counters["build_s"] = net.build_seconds;
  state.counters["bytes/link"] = static_cast<double>(net.model_bytes) / links;
  state.counters["resident_bytes/link"] = static_cast<double>(net.resident_bytes) / links;
  const int64_t estimate =
      int64_t{net.in->Length + net.out->Length} * unit_record_bytes + links * link_record_bytes;
  state.counters["estimate/real"] = static_cast<double>(estimate) / net.model_bytes;
}

void BM_LargeNetwork(benchmark::State& state) {
  const auto input_rows = static_cast<int16_t>(state.range(0));
  const auto input_columns = static_cast<int16_t>(state.range(1));
  const auto rows = static_cast<int16_t>(state.range(2));
  const auto columns = static_cast<int16_t>(state.range(3));
  network net = MakeNetwork(input_rows, input_columns, rows, columns);
  plain_map m = PlainCopy(net.in, net.out);
  if (!Agree(net, m)) {
    state.SkipWithError("the arrays do not compute what the model computes");
    return;
  }
  TimeBesidePlain(state, net, m);
}
// Inputs rows x columns, map rows x columns.
BENCHMARK(BM_LargeNetwork)
    ->Args({2, 15, 100, 100})
    ->Args({1, 1000, 10, 10})
    ->Args({10, 10, 100, 100})
    ->Args({1, 1000, 32, 32})
    ->Args({1, 1000, 100, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The built-in experiment itself: its Run against the arrays, which draw the same patterns.
void BM_BuiltInBesidePlain(benchmark::State& state) {
  // Built afresh, so that what the model takes for it can be told.
  const int64_t bytes_before = ModelBytes();
  const int32_t units_before = nr_all_units;
  const int32_t links_before = nr_all_links;
  Build();
  PutWeightedSums(OutputSet, 0);
  const int64_t bytes = ModelBytes() - bytes_before;
  const int32_t links = nr_all_links - links_before;
  const int64_t estimate =
      int64_t{nr_all_units - units_before} * unit_record_bytes + int64_t{links} * link_record_bytes;
  plain_map m = PlainCopy(InputSet, OutputSet);
  srand(11);
  for (int k = 0; k < 5; ++k) Run();
  srand(11);
  for (int k = 0; k < 5; ++k) PlainCycle(m, InputPatterns[random(nr_patterns)]);
  bool agree = true;
  for (int u = 0; u < m.units; ++u) {
    const unit* mu = OutputSet->Members[u];
    agree = agree && SameBits(mu->Output, m.output[u]);
    for (const link* l = mu->Links; l != nullptr; l = l->Next)
      agree = agree && SameBits(l->Weight, m.w[l->From->Index * m.units + u]);
  }
  if (!agree) {
    state.SkipWithError("the arrays do not compute what Run computes");
    return;
  }
  std::vector<double> ratio, model_s, plain_s;
  int round = 0;
  for (auto _ : state) {
    for (int r = 0; r < 21; ++r) {
      double ms = 0.0, ps = 0.0;
      auto model = [&] { ms = SecondsFor(2000, [](int) { Run(); }); };
      auto plain = [&] {
        ps = SecondsFor(2000, [&](int) { PlainCycle(m, InputPatterns[random(nr_patterns)]); });
      };
      InTurn(round, {model, plain});
      model_s.push_back(ms);
      plain_s.push_back(ps);
      ratio.push_back(ms / ps);
    }
  }
  state.counters["estimate/real"] = static_cast<double>(estimate) / bytes;
  state.counters["bytes/link"] = static_cast<double>(bytes) / links;
  state.counters["model_us"] = Median(model_s) * 1e6;
  state.counters["plain_us"] = Median(plain_s) * 1e6;
  state.counters["model/plain"] = Median(ratio);
}
BENCHMARK(BM_BuiltInBesidePlain)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The whole-set walks on threads.
//
// PutWeightedSums and MoveIncomingWeights on a set fed by ConnectSets from one source set, from
// 10^4 to 10^7 links, on 1, 2, 4, 8 and every walk thread (LimitWalkThreads), beside the same two
// steps as a plain input-major loop on one thread; checked to agree bit for bit, then timed
// interleaved, medians of the rounds. Below parallel_walk_links the model walks on one thread
// whatever the limit; built with -DVORN_PARALLEL_WALK_LINKS=0 it walks every size on threads,
// which shows where a second thread begins to pay (how the threshold was chosen).
//
// Counters: us_plain and us_T, microseconds per walk (the plain loop, the model on T threads,
// "all" for every walk thread); gain_T, the plain loop's time over the model's on T threads;
// per_thread_T, that gain per thread.

// The plain loop's two steps: the sums, input-major from the last input to the first (the order
// of the model's lists), then every weight moved by double(x) x rate x scale x factor + weight.
void PlainWalk(plain_map& m, const float* pattern, const double* factor, double rate,
               double scale) {
  PlainSums(m, pattern);
  const int n = m.units;
  for (int i = 0; i < m.inputs; ++i) {
    const double step = static_cast<double>(m.x[i]) * rate * scale;
    float* wi = m.w.data() + static_cast<std::size_t>(i) * n;
    for (int u = 0; u < n; ++u) wi[u] = static_cast<float>(step * factor[u] + wi[u]);
  }
}

constexpr double walk_rate = 0.01;
constexpr double walk_scale = 0.5;

void ModelWalk(const network& net, int p, const double* factor) {
  for (int16_t i = 0; i < net.in->Length; ++i) net.in->Members[i]->Output = net.patterns[p][i];
  PutWeightedSums(net.out, 0);
  MoveIncomingWeights(net.out, factor, walk_rate, walk_scale);
}

// True when a few walks of the model and of the plain loop leave the same sums and weights.
bool WalksAgree(const network& net, plain_map& m, const double* factor) {
  for (int k = 0; k < 3; ++k) {
    ModelWalk(net, k, factor);
    PlainWalk(m, net.patterns[k].data(), factor, walk_rate, walk_scale);
  }
  return SameAsModel(net, m);
}

// The thread counts measured: 1, 2, 4, 8 and every walk thread, as many as there are.
std::vector<int> WalkThreadCounts() {
  std::vector<int> counts;
  for (const int t : {1, 2, 4, 8, WalkThreads()})
    if (t <= WalkThreads() && (counts.empty() || t > counts.back())) counts.push_back(t);
  return counts;
}

void BM_WholeSetWalks(benchmark::State& state) {
  network net =
      MakeNetwork(1, static_cast<int16_t>(state.range(0)), static_cast<int16_t>(state.range(1)),
                  static_cast<int16_t>(state.range(2)));
  plain_map m = PlainCopy(net.in, net.out);
  std::vector<double> factor(static_cast<std::size_t>(net.out->Length));
  for (std::size_t u = 0; u < factor.size(); ++u) factor[u] = std::exp(-0.001 * double(u));
  if (!WalksAgree(net, m, factor.data())) {
    state.SkipWithError("the plain loop does not compute what the walks compute");
    return;
  }
  const std::vector<int> counts = WalkThreadCounts();
  const double first = SecondsFor(1, [&](int) { ModelWalk(net, 0, factor.data()); });
  const int walks = std::max(1, static_cast<int>(0.02 / std::max(first, 1e-7)));
  std::vector<std::vector<double>> model_s(counts.size());
  std::vector<double> plain_s;
  int round = 0;
  int p = 0;
  for (auto _ : state) {
    for (int r = 0; r < 5; ++r) {
      std::vector<std::function<void()>> steps;
      steps.emplace_back([&] {
        plain_s.push_back(SecondsFor(walks, [&](int) {
          PlainWalk(m, net.patterns[p++ % pattern_count].data(), factor.data(), walk_rate,
                    walk_scale);
        }));
      });
      for (std::size_t c = 0; c < counts.size(); ++c) {
        steps.emplace_back([&, c] {
          LimitWalkThreads(counts[c]);
          model_s[c].push_back(
              SecondsFor(walks, [&](int) { ModelWalk(net, p++ % pattern_count, factor.data()); }));
        });
      }
      InTurn(round, steps);
    }
  }
  LimitWalkThreads(0);
  const double plain = Median(plain_s);
  state.counters["links"] = static_cast<double>(int64_t{net.in->Length} * net.out->Length);
  state.counters["us_plain"] = plain * 1e6;
  for (std::size_t c = 0; c < counts.size(); ++c) {
    const int t = counts[c];
    const std::string name = t == WalkThreads() && t > 1 ? "all" : std::to_string(t);
    const double model = Median(model_s[c]);
    state.counters["us_" + name] = model * 1e6;
    state.counters["gain_" + name] = plain / model;
    if (t > 1) state.counters["per_thread_" + name] = plain / model / t;
  }
  state.counters["threads_all"] = WalkThreads();
  if (int64_t{net.in->Length} * net.out->Length < parallel_walk_links)
    state.SetLabel("below parallel_walk_links: one thread whatever the limit");
}
// Inputs, map rows x columns: 10^4, 3 x 10^4, 10^5, 112 500 (a data map of 25 x 15 units on 300
// features), 3 x 10^5, 10^6, 3 x 10^6, 5 x 10^6, 7 x 10^6 and 10^7 links.
BENCHMARK(BM_WholeSetWalks)
    ->Args({100, 10, 10})
    ->Args({300, 10, 10})
    ->Args({1000, 10, 10})
    ->Args({300, 15, 25})
    ->Args({1000, 15, 20})
    ->Args({1000, 32, 32})
    ->Args({1000, 50, 60})
    ->Args({1000, 50, 100})
    ->Args({1000, 70, 100})
    ->Args({1000, 100, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A network of 1000 inputs into a 32 x 32 map, made once for the benchmarks below.
const network& MillionLinks() {
  static auto* net = new network(MakeNetwork(1, 1000, 32, 32));
  return *net;
}

// A link made between two cycles, then the next sums: against the sums alone. Each link comes
// from a unit of a set of its own into a member drawn anew, as an experiment growing its map
// might make it.
void BM_SumsAfterALinkIsMade(benchmark::State& state) {
  const network& net = MillionLinks();
  static set* extra = MakeSet("BenchExtra", 1, 1);
  int k = 0;
  for (auto _ : state) {
    CreateLink(0.01f, -0.01f, net.out->Members[(k++ * 389) % net.out->Length], extra->Members[0],
               0.005f);
    PutWeightedSums(net.out, 0);
  }
}
BENCHMARK(BM_SumsAfterALinkIsMade)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

void BM_SumsAlone(benchmark::State& state) {
  const network& net = MillionLinks();
  for (auto _ : state) PutWeightedSums(net.out, 0);
}
BENCHMARK(BM_SumsAlone)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Every unit of a set of the largest size looked up by its name, once each.
void BM_EveryUnitByName(benchmark::State& state) {
  static std::string names;
  static set* s = nullptr;
  if (s == nullptr) {
    for (int i = 0; i < max_set_length; ++i) names.append(" u").append(std::to_string(i));
    s = MakeNamedSet("BenchNamed", names.c_str(), 1, max_set_length);
  }
  std::vector<std::string> words;
  for (int i = 0; i < max_set_length; ++i)
    words.push_back(std::string("u").append(std::to_string(i)));
  for (auto _ : state) {
    for (const std::string& w : words) benchmark::DoNotOptimize(SetMemberByName(s, w.c_str()));
  }
  state.SetItemsProcessed(state.iterations() * max_set_length);
}
BENCHMARK(BM_EveryUnitByName)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every set of the registry found by its name, and a link found by its ends in every map unit of
// the million-link network (from the input met last in each list).
void BM_EverySetByName(benchmark::State& state) {
  for (auto _ : state) {
    for (int16_t i = 0; i < currentset; ++i) benchmark::DoNotOptimize(FindSet(SetArray[i]->Name));
  }
  state.SetItemsProcessed(state.iterations() * currentset);
}
BENCHMARK(BM_EverySetByName);

void BM_GetLinkOfEveryMapUnit(benchmark::State& state) {
  const network& net = MillionLinks();
  unit* from = net.in->Members[0];
  for (auto _ : state) {
    for (int16_t u = 0; u < net.out->Length; ++u)
      benchmark::DoNotOptimize(GetLink(from, net.out->Members[u]));
  }
  state.SetItemsProcessed(state.iterations() * net.out->Length);
}
BENCHMARK(BM_GetLinkOfEveryMapUnit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
