// A 25 x 15 map trained on data of 4, 50 and 300 features, online and in batch: the model's map
// kernels (map_kernels.h: NearestMember, MoveTowardSource, the batch sums and means) against the
// same arithmetic in plain loops over a contiguous source-major codebook (`w[feature * units +
// unit]`, so that every unit's sum advances side by side), compiled -O3 -march=native without
// fused products. Both are checked to agree bit for bit before they are timed; then they are
// timed interleaved, batch after batch, and the medians are given per row shown (online) and per
// row of an epoch (batch), with their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "in_turn.h"
#include "model/model.h"

namespace vorn {
namespace {

constexpr int16_t map_rows = 15;
constexpr int16_t map_columns = 25;
constexpr int map_units = map_rows * map_columns;

// The data, the neighbourhood factors by distance from the winner and a table of them by pair.
struct map_data {
  int features = 0;
  int rows = 0;
  std::vector<float> x;  // x[r * features + k]
  // The online rule's factor of unit u when w wins: near[w * map_units + u]; the batch rule's
  // neighbourhood weights are the same table.
  std::vector<float> near;
};

map_data MakeData(int rows, int features) {
  map_data d;
  d.features = features;
  d.rows = rows;
  d.x.resize(static_cast<std::size_t>(rows) * features);
  for (float& v : d.x) v = static_cast<float>(myrandom(1.0f, -1.0f));
  d.near.resize(static_cast<std::size_t>(map_units) * map_units);
  for (int w = 0; w < map_units; ++w) {
    for (int u = 0; u < map_units; ++u) {
      const int dr = w / map_columns - u / map_columns;
      const int dc = w % map_columns - u % map_columns;
      const float far = static_cast<float>(dr * dr + dc * dc);
      // Beyond three units the factor is 0, as a cut-off neighbourhood makes it.
      d.near[static_cast<std::size_t>(w) * map_units + u] =
          far > 9.0f ? 0.0f : 0.05f * std::exp(-far / 4.0f);
    }
  }
  return d;
}

// The plain codebook and its steps. The model's members take their links newest first, that is
// from the last feature down, so the plain sums run from the last feature down too.
struct plain_codebook {
  int features = 0;
  std::vector<float> w;  // w[k * map_units + u]
  std::vector<float> d;  // each unit's distance of this row
  std::vector<float> sums;
  std::vector<float> counts;
};

int PlainWinner(plain_codebook& c, const float* x) {
  float* d = c.d.data();
  for (int u = 0; u < map_units; ++u) d[u] = 0.0f;
  for (int k = c.features - 1; k >= 0; --k) {
    const float xk = x[k];
    const float* wk = c.w.data() + static_cast<std::size_t>(k) * map_units;
    for (int u = 0; u < map_units; ++u) {
      const float t = xk - wk[u];
      d[u] = d[u] + t * t;
    }
  }
  int best = 0;
  for (int u = 1; u < map_units; ++u) {
    if (d[u] < d[best]) best = u;
  }
  return best;
}

void PlainOnline(plain_codebook& c, const map_data& data, const float* x) {
  const float* h = data.near.data() + static_cast<std::size_t>(PlainWinner(c, x)) * map_units;
  for (int k = 0; k < c.features; ++k) {
    const float xk = x[k];
    float* wk = c.w.data() + static_cast<std::size_t>(k) * map_units;
    for (int u = 0; u < map_units; ++u) wk[u] = wk[u] + h[u] * (xk - wk[u]);
  }
}

void PlainEpoch(plain_codebook& c, const map_data& data) {
  const int f = c.features;
  c.sums.assign(static_cast<std::size_t>(map_units) * f, 0.0f);
  c.counts.assign(map_units, 0.0f);
  for (int r = 0; r < data.rows; ++r) {
    const float* x = data.x.data() + static_cast<std::size_t>(r) * f;
    const int w = PlainWinner(c, x);
    float* row = c.sums.data() + static_cast<std::size_t>(w) * f;
    for (int k = 0; k < f; ++k) row[k] = row[k] + x[k];
    c.counts[w] = c.counts[w] + 1.0f;
  }
  std::vector<float> num(f);
  for (int i = 0; i < map_units; ++i) {
    const float* h = data.near.data() + static_cast<std::size_t>(i) * map_units;
    std::fill(num.begin(), num.end(), 0.0f);
    float den = 0.0f;
    for (int j = 0; j < map_units; ++j) {
      const float* row = c.sums.data() + static_cast<std::size_t>(j) * f;
      for (int k = 0; k < f; ++k) num[k] = num[k] + h[j] * row[k];
      den = den + h[j] * c.counts[j];
    }
    if (den == 0.0f) continue;
    for (int k = 0; k < f; ++k) c.w[static_cast<std::size_t>(k) * map_units + i] = num[k] / den;
  }
}

// The model's map and its steps.
struct model_map {
  set* in = nullptr;
  set* map = nullptr;
  std::vector<float> factor;
  batch_sums sums;
};

model_map MakeModelMap(int features) {
  model_map m;
  m.in = MakeSet("Data", 1, static_cast<int16_t>(features));
  m.map = MakeSet("Map", map_rows, map_columns);
  ConnectSets(m.in, m.map, 0.5f, -0.5f);
  m.factor.resize(map_units);
  return m;
}

void Show(const model_map& m, const float* x) {
  for (int16_t k = 0; k < m.in->Length; ++k) m.in->Members[k]->Output = x[k];
}

void ModelOnline(model_map& m, const map_data& data, const float* x) {
  Show(m, x);
  const int16_t w = NearestMember(m.map, m.in);
  std::memcpy(m.factor.data(), data.near.data() + static_cast<std::size_t>(w) * map_units,
              map_units * sizeof(float));
  MoveTowardSource(m.map, m.in, m.factor.data());
}

void ModelEpoch(model_map& m, const map_data& data) {
  StartBatchSums(m.sums, m.map, m.in);
  for (int r = 0; r < data.rows; ++r) {
    Show(m, data.x.data() + static_cast<std::size_t>(r) * data.features);
    AddToBatchSums(m.sums, NearestMember(m.map, m.in), m.in);
  }
  PutBatchMeans(m.map, m.in, m.sums, data.near.data());
}

plain_codebook CopyOf(const model_map& m) {
  plain_codebook c;
  c.features = m.in->Length;
  c.w.resize(static_cast<std::size_t>(c.features) * map_units);
  c.d.resize(map_units);
  for (int u = 0; u < map_units; ++u) {
    for (const link* l = m.map->Members[u]->Links; l != nullptr; l = l->Next)
      c.w[static_cast<std::size_t>(l->From->Index) * map_units + u] = l->Weight;
  }
  return c;
}

bool Agree(const model_map& m, const plain_codebook& c) {
  for (int u = 0; u < map_units; ++u) {
    for (const link* l = m.map->Members[u]->Links; l != nullptr; l = l->Next) {
      const float w = c.w[static_cast<std::size_t>(l->From->Index) * map_units + u];
      if (std::memcmp(&w, &l->Weight, sizeof w) != 0) return false;
    }
  }
  return true;
}

template <typename Step>
double SecondsFor(int times, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < times; ++k) {
    step(k);
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / times;
}

void Report(benchmark::State& state, std::vector<double>& model_s, std::vector<double>& plain_s,
            std::vector<double>& ratio, double per) {
  state.counters["model_us"] = Median(model_s) / per * 1e6;
  state.counters["plain_us"] = Median(plain_s) / per * 1e6;
  state.counters["model/plain"] = Median(ratio);
}

// Online: the time per row shown, the rows taken in turn.
void BM_OnlineMapRule(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int features = static_cast<int>(state.range(1));
  const map_data data = MakeData(rows, features);
  model_map m = MakeModelMap(features);
  plain_codebook c = CopyOf(m);
  for (int r = 0; r < rows; ++r) {
    const float* x = data.x.data() + static_cast<std::size_t>(r) * features;
    ModelOnline(m, data, x);
    PlainOnline(c, data, x);
  }
  if (!Agree(m, c)) {
    state.SkipWithError("the plain loops do not compute what the map kernels compute");
    return;
  }
  const int per_batch = std::max(1, 2000000 / (features * map_units));
  std::vector<double> model_s, plain_s, ratio;
  int round = 0;
  int next = 0;
  for (auto _ : state) {
    for (int r = 0; r < 15; ++r) {
      double ms = 0.0, ps = 0.0;
      const int from = next;
      auto row = [&](int k) {
        return data.x.data() + static_cast<std::size_t>((from + k) % rows) * features;
      };
      auto model = [&] {
        ms = SecondsFor(per_batch, [&](int k) { ModelOnline(m, data, row(k)); });
      };
      auto plain = [&] {
        ps = SecondsFor(per_batch, [&](int k) { PlainOnline(c, data, row(k)); });
      };
      InTurn(round, {model, plain});
      next += per_batch;
      model_s.push_back(ms);
      plain_s.push_back(ps);
      ratio.push_back(ms / ps);
    }
  }
  Report(state, model_s, plain_s, ratio, 1.0);
}
// Rows x features of the data.
BENCHMARK(BM_OnlineMapRule)
    ->Args({240, 4})
    ->Args({4000, 50})
    ->Args({16000, 300})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Batch: the time of one epoch over all the rows, given per row.
void BM_BatchMapEpoch(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int features = static_cast<int>(state.range(1));
  const map_data data = MakeData(rows, features);
  model_map m = MakeModelMap(features);
  plain_codebook c = CopyOf(m);
  ModelEpoch(m, data);
  PlainEpoch(c, data);
  if (!Agree(m, c)) {
    state.SkipWithError("the plain loops do not compute what the map kernels compute");
    return;
  }
  std::vector<double> model_s, plain_s, ratio;
  int round = 0;
  for (auto _ : state) {
    for (int r = 0; r < 5; ++r) {
      double ms = 0.0, ps = 0.0;
      auto model = [&] { ms = SecondsFor(1, [&](int) { ModelEpoch(m, data); }); };
      auto plain = [&] { ps = SecondsFor(1, [&](int) { PlainEpoch(c, data); }); };
      InTurn(round, {model, plain});
      model_s.push_back(ms);
      plain_s.push_back(ps);
      ratio.push_back(ms / ps);
    }
  }
  Report(state, model_s, plain_s, ratio, rows);
}
BENCHMARK(BM_BatchMapEpoch)
    ->Args({240, 4})
    ->Args({4000, 50})
    ->Args({16000, 300})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
