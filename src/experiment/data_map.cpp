// The data map: its network, its initialisations, its online and batch cycles and its patterns.
#include "experiment/data_map.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

#include "model/links.h"
#include "model/map_grid.h"
#include "model/map_kernels.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/utf8.h"
#include "model/walk_pool.h"

namespace vorn {

namespace {

data_map* current = nullptr;  // the newest of those made, each kept for the whole run

// The parameters, as the registry keeps them.
struct map_parameters {
  float Rate = 0;
  float Radius = 0;
  float RateStart = 0;
  float RateEnd = 0;
  float RadiusStart = 0;
  float RadiusEnd = 0;
  float Steps = 0;
  float Step = 0;  // steps trained, as a float; step_count is the count itself
};
map_parameters parameters;
int64_t step_count = 0;

// Names that sets and units keep for the whole run.
const char* KeptName(std::string name) {
  static auto* names = new std::deque<std::string>;
  names->push_back(std::move(name));
  return names->back().c_str();
}

// 30 bits of the generator, two draws.
uint32_t Draw30() {
  const auto high = static_cast<uint32_t>(rand());
  return (high << 15) | static_cast<uint32_t>(rand());
}

// A row drawn at random, 0 to n - 1.
int64_t DrawRow(int64_t n) {
  return static_cast<int64_t>((static_cast<uint64_t>(Draw30()) * static_cast<uint64_t>(n)) >> 30);
}

// The neighbourhood factors of one radius, worked out once per radius: the Gaussian is the
// product of a factor across and one down, each from a table by the distance in half cells
// across and in rows down.
class neighbourhood {
 public:
  void Prepare(const set* map, map_neighbourhood kind, double radius) {
    const map_grid grid = MapGridOf(map);
    const bool same_map = map == map_ && grid.Shape == grid_.Shape &&
                          grid.Topology == grid_.Topology &&
                          map->Length == static_cast<int>(row_.size());
    if (same_map && kind == kind_ && radius == radius_) return;
    if (!same_map) TakeGeometry(map, grid);
    kind_ = kind;
    radius_ = radius;
    // A radius that decays changes every step: only these two short tables follow it.
    const double twice_r2 = 2.0 * radius * radius;
    for (std::size_t d = 0; d < across_.size(); ++d) {
      const double x = 0.5 * static_cast<double>(d);
      across_[d] = radius > 0 ? std::exp(-x * x / twice_r2) : (d == 0 ? 1.0 : 0.0);
    }
    for (std::size_t d = 0; d < down_.size(); ++d) {
      const double y = height_ * static_cast<double>(d);
      down_[d] = radius > 0 ? std::exp(-y * y / twice_r2) : (d == 0 ? 1.0 : 0.0);
    }
  }

  // Where each member's cell is, kept while the map stays the same.
  void TakeGeometry(const set* map, map_grid grid) {
    map_ = map;
    grid_ = grid;
    rows_ = map->Rows;
    columns_ = map->Columns;
    const bool hex = grid.Shape == grid_shape::hexagonal;
    height_ = hex ? std::sqrt(3.0) / 2.0 : 1.0;
    half_across_.resize(static_cast<std::size_t>(map->Length));
    row_.resize(static_cast<std::size_t>(map->Length));
    for (int i = 0; i < map->Length; ++i) {
      row_[i] = i / columns_;
      half_across_[i] = 2 * (i % columns_) + (hex && row_[i] % 2 == 1 ? 1 : 0);
    }
    across_.assign(static_cast<std::size_t>(2 * columns_ + 2), 0.0);
    down_.assign(static_cast<std::size_t>(rows_ + 1), 0.0);
  }

  // Every member's factor about `winner`, as floats: row by row, the factor down once a row.
  void FactorsAbout(int winner, float* out) const {
    const int wrow = row_[winner];
    const int wacross = half_across_[winner];
    const bool torus = grid_.Topology == grid_topology::toroidal;
    const bool gaussian = kind_ == map_neighbourhood::gaussian;
    const double reach = (radius_ + 1e-9) * (radius_ + 1e-9);
    for (int r = 0, i = 0; r < rows_; ++r) {
      int down = std::abs(r - wrow);
      if (torus) down = std::min(down, rows_ - down);
      const double factor_down = down_[down];
      const double y = height_ * down;
      const int first = static_cast<int>(i < static_cast<int>(row_.size()) ? half_across_[i] : 0);
      for (int c = 0; c < columns_ && i < static_cast<int>(row_.size()); ++c, ++i) {
        int across = std::abs(first + 2 * c - wacross);
        if (torus) across = std::min(across, 2 * columns_ - across);
        if (gaussian) {
          out[i] = static_cast<float>(across_[across] * factor_down);
        } else {
          const double x = 0.5 * across;
          out[i] = x * x + y * y <= reach ? 1.0f : 0.0f;
        }
      }
    }
  }

  double Factor(int a, int b) const {
    int across = std::abs(half_across_[a] - half_across_[b]);
    int down = std::abs(row_[a] - row_[b]);
    if (grid_.Topology == grid_topology::toroidal) {
      across = std::min(across, 2 * columns_ - across);
      down = std::min(down, rows_ - down);
    }
    if (kind_ == map_neighbourhood::gaussian) return across_[across] * down_[down];
    const double x = 0.5 * across;
    const double y = height_ * down;
    const double reach = radius_ + 1e-9;
    return x * x + y * y <= reach * reach ? 1.0 : 0.0;
  }

 private:
  const set* map_ = nullptr;
  map_neighbourhood kind_ = map_neighbourhood::gaussian;
  double radius_ = -1;
  map_grid grid_;
  int rows_ = 0;
  int columns_ = 0;
  double height_ = 1;
  std::vector<int> half_across_;  // per member: its centre across, in half cells
  std::vector<int> row_;          // per member: its row
  std::vector<double> across_;    // by the distance across in half cells
  std::vector<double> down_;      // by the distance down in rows
};

neighbourhood& Neighbourhood() {
  static auto* n = new neighbourhood;
  return *n;
}

// Room kept between cycles: one value per map unit.
std::vector<float>& Distances() {
  static auto* d = new std::vector<float>;
  return *d;
}
std::vector<float>& Factors() {
  static auto* f = new std::vector<float>;
  return *f;
}

bool Built() { return current != nullptr && current->Input != nullptr && current->Map != nullptr; }
int Features() { return current->Table.FeatureCount(); }

// Row r of the normalised table into the input's Outputs.
void PresentRow(int64_t r) {
  const float* row = current->Rows.data() + static_cast<std::size_t>(r) * Features();
  for (int k = 0; k < Features(); ++k) current->Input->Members[k]->Output = row[k];
}

// The first of the smallest distances (a NaN never wins); -1 when every one is NaN.
int16_t Nearest(const float* d, int16_t members) {
  int16_t best = -1;
  for (int16_t i = 0; i < members; ++i)
    if (d[i] == d[i] && (best < 0 || d[i] < d[best])) best = i;
  return best;
}

// The map's answer to the Outputs of its input: every unit's squared distance in Netinput, the
// factors about the winner at `radius` in Output and in Factors(); the winner comes back.
int16_t Answer(double radius) {
  set* map = current->Map;
  std::vector<float>& d = Distances();
  std::vector<float>& h = Factors();
  d.resize(static_cast<std::size_t>(map->Length));
  h.assign(static_cast<std::size_t>(map->Length), 0.0f);
  SquaredDistances(map, current->Input, d.data());
  const int16_t winner = Nearest(d.data(), map->Length);
  neighbourhood& near = Neighbourhood();
  near.Prepare(map, current->Options.Neighbourhood, radius);
  if (winner >= 0) near.FactorsAbout(winner, h.data());
  for (int16_t i = 0; i < map->Length; ++i) {
    unit* u = map->Members[i];
    u->Netinput = d[i];
    u->Output = h[i];
  }
  return winner;
}

// The rate and the radius of the schedule at the current step, into their parameters.
void FollowSchedule() {
  // A state loaded or restored puts its own step back.
  if (static_cast<float>(step_count) != parameters.Step)
    step_count = static_cast<int64_t>(std::llround(parameters.Step));
  const map_decay decay = current->Options.Decay;
  const double steps = parameters.Steps;
  const auto at = static_cast<double>(step_count);
  parameters.Rate =
      static_cast<float>(ScheduleValue(decay, parameters.RateStart, parameters.RateEnd, steps, at));
  parameters.Radius = static_cast<float>(
      ScheduleValue(decay, parameters.RadiusStart, parameters.RadiusEnd, steps, at));
}

void StepDone() {
  ++step_count;
  parameters.Step = static_cast<float>(step_count);
}

// One online step on row r, at the schedule's current rate and radius.
void OnlineStep(int64_t r) {
  PresentRow(r);
  Answer(parameters.Radius);
  std::vector<float>& h = Factors();
  const double rate = parameters.Rate;
  for (float& factor : h) factor = static_cast<float>(rate * factor);
  MoveTowardSource(current->Map, current->Input, h.data());
}

}  // namespace

namespace batch_epoch {

// The work of one batch epoch, shared among threads in four jobs: the codebook taken from the
// links by blocks of units, the winners of blocks of rows, the sums of the rows each unit won
// by blocks of units (of features, for a unit that won many), and the means of blocks of units,
// put back into their links. Each
// row's winner, each sum and each unit's mean is worked out in one order whatever thread takes
// it, so the epoch's result does not depend on their number; and every job's parts are many and
// small, so that the threads end a job together.
// A part of the sums: units first to last - 1, features from to to - 1.
struct sum_part {
  int First;
  int Last;
  int From;
  int To;
};

struct work {
  const float* Rows = nullptr;  // n x f, row after row
  int64_t N = 0;
  int F = 0;
  int M = 0;
  std::vector<float> Codebook;   // f x M: feature k of every unit side by side
  std::vector<int16_t> Winner;   // per row
  std::vector<double> Sums;      // M x f: the rows each unit won, summed
  std::vector<double> Counts;    // per unit: the rows it won
  std::vector<int64_t> Won;      // the rows by their winner, each unit's ascending
  std::vector<int64_t> WonFrom;  // per unit and one more: where its rows begin in Won
  std::vector<sum_part> SumParts;
  std::vector<int> Winning;   // the units that won any row, ascending
  std::vector<double> Means;  // M x f, the new weights
  const neighbourhood* Near = nullptr;
};

bool one_thread = false;

// Every part of a job: on the walk threads, or here.
void RunParts(int32_t parts, walk_part part, void* context) {
  if (!one_thread) {
    RunOnWorkers(parts, part, context);
    return;
  }
  for (int32_t p = 0; p < parts; ++p) part(context, p);
}

// A part of the winners takes about a third of a millisecond at 300 features, a part of the
// sums about as many rows; the units' blocks of the codebook are a cache line of floats, the
// sums' blocks of features two of doubles.
constexpr int64_t rows_per_part = 64;
constexpr int units_per_part = 2;
constexpr int codebook_units_per_part = 16;
constexpr int features_per_part = 16;

// The innermost loops, each once for AVX2 (eight lanes) and once for any x86-64 (four), chosen
// when the program starts. Neither contracts a multiply and an add into one (no FMA), so both
// round every operation alike and give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VORN_LANES __attribute__((target_clones("avx2", "default")))
#else
#define VORN_LANES
#endif

// d[j] = sum over k of (x[k] - codebook[k][j])^2, the features in ascending order.
VORN_LANES void RowDistances(const float* x, const float* codebook, int features, int units,
                             float* d) {
  for (int j = 0; j < units; ++j) d[j] = 0.0f;
  for (int k = 0; k < features; ++k) {
    const float xk = x[k];
    const float* column = codebook + static_cast<std::size_t>(k) * units;
    for (int j = 0; j < units; ++j) {
      const float t = xk - column[j];
      d[j] = d[j] + t * t;
    }
  }
}

// mean[k] += h * sum[k] for every feature.
VORN_LANES void AddWeighted(double* mean, const double* sum, double h, int features) {
  for (int k = 0; k < features; ++k) mean[k] += h * sum[k];
}

// Units first to last - 1 of part `part` of `per_part` units each.
std::pair<int, int> UnitsOf(const work& w, int32_t part, int per_part) {
  return {part * per_part, std::min(w.M, (part + 1) * per_part)};
}

// The codebook from the links, feature-major.
void TakeCodebook(void* context, int32_t part) {
  work& w = *static_cast<work*>(context);
  const auto [first, last] = UnitsOf(w, part, codebook_units_per_part);
  for (int i = first; i < last; ++i) {
    for (const link* l = current->Map->Members[i]->Links; l != nullptr; l = l->Next) {
      if (l->From->Set == current->Input)
        w.Codebook[static_cast<std::size_t>(l->From->Index) * w.M + i] = l->Weight;
    }
  }
}

void Winners(void* context, int32_t part) {
  work& w = *static_cast<work*>(context);
  std::vector<float> d(static_cast<std::size_t>(w.M));
  const int64_t end = std::min<int64_t>(w.N, (part + 1) * rows_per_part);
  for (int64_t r = part * rows_per_part; r < end; ++r) {
    RowDistances(w.Rows + r * w.F, w.Codebook.data(), w.F, w.M, d.data());
    w.Winner[r] = Nearest(d.data(), static_cast<int16_t>(w.M));
  }
}

// The rows by their winner (Won, WonFrom), and the parts of the sums: units one after the other
// until they won rows_per_part rows or more, a unit that won four times as many alone, its
// features cut into blocks.
void SortByWinner(work& w) {
  w.WonFrom.assign(static_cast<std::size_t>(w.M) + 1, 0);
  for (int j = 0; j < w.M; ++j) w.WonFrom[j + 1] = w.WonFrom[j] + static_cast<int64_t>(w.Counts[j]);
  w.Won.resize(static_cast<std::size_t>(w.WonFrom[w.M]));
  std::vector<int64_t> next(w.WonFrom.begin(), w.WonFrom.end() - 1);
  for (int64_t r = 0; r < w.N; ++r)
    if (w.Winner[r] >= 0) w.Won[next[w.Winner[r]]++] = r;
  int first = 0;
  for (int j = 0; j < w.M; ++j) {
    const int64_t rows = w.WonFrom[j + 1] - w.WonFrom[first];
    if (w.WonFrom[j + 1] - w.WonFrom[j] > 4 * rows_per_part) {
      if (first < j) w.SumParts.push_back({first, j, 0, w.F});
      for (int k = 0; k < w.F; k += features_per_part)
        w.SumParts.push_back({j, j + 1, k, std::min(w.F, k + features_per_part)});
      first = j + 1;
    } else if (rows >= rows_per_part) {
      w.SumParts.push_back({first, j + 1, 0, w.F});
      first = j + 1;
    }
  }
  if (first < w.M) w.SumParts.push_back({first, w.M, 0, w.F});
}

// The features of part `part` of the sums of its units: the rows each won, in ascending order.
void Sums(void* context, int32_t part) {
  work& w = *static_cast<work*>(context);
  const sum_part& p = w.SumParts[part];
  for (int j = p.First; j < p.Last; ++j) {
    double* sum = w.Sums.data() + static_cast<std::size_t>(j) * w.F;
    for (int64_t at = w.WonFrom[j]; at < w.WonFrom[j + 1]; ++at) {
      const float* x = w.Rows + w.Won[at] * w.F;
      for (int k = p.From; k < p.To; ++k) sum[k] += x[k];
    }
  }
}

// Each unit's mean, put into its links when a row was won near it.
void Means(void* context, int32_t part) {
  work& w = *static_cast<work*>(context);
  const auto [first, last] = UnitsOf(w, part, units_per_part);
  for (int i = first; i < last; ++i) {
    double* mean = w.Means.data() + static_cast<std::size_t>(i) * w.F;
    double weight = 0;
    for (const int j : w.Winning) {
      const double h = w.Near->Factor(i, j);
      if (h == 0) continue;
      weight += h * w.Counts[j];
      AddWeighted(mean, w.Sums.data() + static_cast<std::size_t>(j) * w.F, h, w.F);
    }
    if (weight <= 0) continue;
    for (int k = 0; k < w.F; ++k) mean[k] /= weight;
    for (link* l = current->Map->Members[i]->Links; l != nullptr; l = l->Next) {
      if (l->From->Set == current->Input) l->Weight = static_cast<float>(mean[l->From->Index]);
    }
  }
}

int32_t Parts(int64_t count, int64_t per_part) {
  return static_cast<int32_t>((count + per_part - 1) / per_part);
}

// The room of the epochs, kept from one to the next: made anew, its tables would be pages the
// system must find and clear again every epoch.
work& Room() {
  static auto* w = new work;
  return *w;
}

void Run(double radius) {
  work& w = Room();
  w.Winning.clear();
  w.SumParts.clear();
  w.Rows = current->Rows.data();
  w.N = current->Table.Rows();
  w.F = Features();
  w.M = current->Map->Length;
  w.Codebook.assign(static_cast<std::size_t>(w.F) * w.M, 0.0f);
  RunParts(Parts(w.M, codebook_units_per_part), TakeCodebook, &w);
  w.Winner.assign(static_cast<std::size_t>(w.N), -1);
  RunParts(Parts(w.N, rows_per_part), Winners, &w);
  w.Counts.assign(static_cast<std::size_t>(w.M), 0.0);
  for (const int16_t j : w.Winner)
    if (j >= 0) w.Counts[j] += 1;
  for (int j = 0; j < w.M; ++j)
    if (w.Counts[j] > 0) w.Winning.push_back(j);
  SortByWinner(w);
  w.Sums.assign(static_cast<std::size_t>(w.M) * w.F, 0.0);
  RunParts(static_cast<int32_t>(w.SumParts.size()), Sums, &w);
  neighbourhood& near = Neighbourhood();
  near.Prepare(current->Map, current->Options.Neighbourhood, radius);
  w.Near = &near;
  w.Means.assign(static_cast<std::size_t>(w.M) * w.F, 0.0);
  RunParts(Parts(w.M, units_per_part), Means, &w);
}

}  // namespace batch_epoch

namespace {

// The first weights by the options' rule, member-major (M x f).
std::vector<double> FirstWeights() {
  const data_map& m = *current;
  const int f = Features();
  const int units = m.Map->Length;
  const int64_t n = m.Table.Rows();
  std::vector<double> w(static_cast<std::size_t>(units) * f, 0.0);
  if (m.Options.Init == map_init::random) {
    std::vector<double> low(f, std::numeric_limits<double>::infinity());
    std::vector<double> high(f, -std::numeric_limits<double>::infinity());
    for (std::size_t at = 0; at < m.Rows.size(); ++at) {
      low[at % f] = std::min<double>(low[at % f], m.Rows[at]);
      high[at % f] = std::max<double>(high[at % f], m.Rows[at]);
    }
    for (std::size_t at = 0; at < w.size(); ++at)
      w[at] = low[at % f] + (high[at % f] - low[at % f]) * (Draw30() / double(1u << 30));
  } else if (m.Options.Init == map_init::sample) {
    // Each row at most once while there are enough rows: the first `units` of a shuffle.
    std::vector<int64_t> order;
    if (n >= units) {
      order.resize(static_cast<std::size_t>(n));
      for (int64_t r = 0; r < n; ++r) order[r] = r;
    }
    for (int i = 0; i < units; ++i) {
      int64_t row = DrawRow(n - (order.empty() ? 0 : i));
      if (!order.empty()) {
        std::swap(order[i], order[i + row]);
        row = order[i];
      }
      for (int k = 0; k < f; ++k) w[static_cast<std::size_t>(i) * f + k] = m.Rows[row * f + k];
    }
  } else {
    // The plane through the mean along the two largest components, the map spanning one
    // standard deviation each way; the longer side along the first.
    double left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 0; i < units; ++i) {
      const grid_point p = GridCentre(m.Map, static_cast<int16_t>(i));
      left = std::min(left, p.X);
      right = std::max(right, p.X);
      top = std::min(top, p.Y);
      bottom = std::max(bottom, p.Y);
    }
    const bool wide = right - left >= bottom - top;
    const principal_plane& pc = m.Components;
    for (int i = 0; i < units; ++i) {
      const grid_point p = GridCentre(m.Map, static_cast<int16_t>(i));
      const double x = right > left ? 2 * (p.X - left) / (right - left) - 1 : 0;
      const double y = bottom > top ? 2 * (p.Y - top) / (bottom - top) - 1 : 0;
      const double a = (wide ? x : y) * std::sqrt(pc.FirstVariance);
      const double b = (wide ? y : x) * std::sqrt(pc.SecondVariance);
      for (int k = 0; k < f; ++k)
        w[static_cast<std::size_t>(i) * f + k] = pc.Mean[k] + a * pc.First[k] + b * pc.Second[k];
    }
  }
  return w;
}

void Initialise() {
  const std::vector<double> w = FirstWeights();
  const int f = Features();
  for (int16_t i = 0; i < current->Map->Length; ++i) {
    for (link* l = current->Map->Members[i]->Links; l != nullptr; l = l->Next) {
      if (l->From->Set == current->Input)
        l->Weight = static_cast<float>(w[static_cast<std::size_t>(i) * f + l->From->Index]);
    }
  }
  step_count = 0;
  parameters.Step = 0;
  FollowSchedule();
}

void InstallParameters() {
  const data_map_options& o = current->Options;
  parameters = {};
  parameters.RateStart = static_cast<float>(o.RateStart);
  parameters.RateEnd = static_cast<float>(o.RateEnd);
  parameters.RadiusStart = static_cast<float>(*o.RadiusStart);
  parameters.RadiusEnd = static_cast<float>(*o.RadiusEnd);
  parameters.Steps = static_cast<float>(o.Steps);
  // The current values follow the schedule; the user changes its ends and length.
  InstallParameter("rate", &parameters.Rate, parameter_access::read_only);
  InstallParameter("radius", &parameters.Radius, parameter_access::read_only);
  InstallParameter("rate_start", &parameters.RateStart);
  InstallParameter("rate_end", &parameters.RateEnd);
  InstallParameter("radius_start", &parameters.RadiusStart);
  InstallParameter("radius_end", &parameters.RadiusEnd);
  InstallParameter("steps", &parameters.Steps);
  InstallParameter("step", &parameters.Step);
  InstallCommand("reinitialise", DataMapReinitialise);
  InstallCommand("epoch", DataMapEpoch);
}

// The row that is pattern p: every row while there are few enough, else rows evenly spaced.
int64_t PatternRow(int64_t rows, int64_t p) {
  return rows <= max_data_patterns ? p : p * rows / max_data_patterns;
}

// The patterns' labels, and of a table of more rows than patterns, their rows' values.
void TakePatterns(data_map& m) {
  const int64_t rows = m.Table.Rows();
  const int64_t patterns = std::min(rows, max_data_patterns);
  const int f = m.Table.FeatureCount();
  m.Labels.clear();
  m.PatternRows.clear();
  for (int64_t p = 0; p < patterns; ++p) {
    const int64_t r = PatternRow(rows, p);
    m.Labels.push_back(m.Table.Labels[r].c_str());
    if (rows > max_data_patterns)
      m.PatternRows.insert(m.PatternRows.end(), m.Rows.begin() + r * f,
                           m.Rows.begin() + (r + 1) * f);
  }
}

// The input set's name: the file's, cut to what a set's name may be, and never "Map".
std::string InputName(const std::string& table) {
  const std::string name(FirstCharacters(table, max_set_name));
  return name.empty() || name == "Map" ? "Data" : name;
}

}  // namespace

int PrepareDataMap(data_table table, const data_map_options& options, std::string* why) {
  if (!CheckMapOptions(options, why)) return options_refused;
  auto m = std::make_unique<data_map>();  // kept for the whole run once made
  m->Table = std::move(table);
  m->Options = options;
  m->Scaling = ScalingOf(m->Table, options.Normalise);
  m->Rows = NormalisedRows(m->Table, m->Scaling);
  m->Components = PrincipalPlane(m->Rows.data(), m->Table.Rows(), m->Table.FeatureCount());
  const map_size size = MapSizeFor(options, m->Table.Rows(), m->Components);
  m->Options.Rows = size.Rows;
  m->Options.Columns = size.Columns;
  if (!m->Options.RadiusStart) m->Options.RadiusStart = std::max(size.Rows, size.Columns) / 2.0;
  if (!m->Options.RadiusEnd) m->Options.RadiusEnd = 1.0;
  if (m->Options.Steps <= 0)
    m->Options.Steps = options.Training == map_training::batch ? 100 : 100 * m->Table.Rows();
  // The one before stays: a pattern table taken from it may still be read.
  static auto* made = new std::vector<std::unique_ptr<data_map>>;
  made->push_back(std::move(m));
  current = made->back().get();
  return 0;
}

int LoadDataMap(const std::string& path, const data_map_options& options, std::string* why) {
  if (!CheckMapOptions(options, why)) return options_refused;
  data_table table;
  if (!ReadDataCsv(path, options.Label, table, why)) return data_refused;
  return PrepareDataMap(std::move(table), options, why);
}

bool HaveDataMap() { return current != nullptr; }
const data_map& CurrentDataMap() { return *current; }

void DataMapBuild() {
  if (current == nullptr) return;
  data_map& m = *current;
  Squaresize = 20;
  randomize();
  InstallParameters();
  m.Input = MakeSet(KeptName(InputName(m.Table.Name)), 1, static_cast<int16_t>(Features()));
  for (int k = 0; k < Features(); ++k)
    SetUnitName(m.Input->Members[k], m.Table.Features[k].c_str());
  m.Map =
      MakeSet("Map", static_cast<int16_t>(m.Options.Rows), static_cast<int16_t>(m.Options.Columns));
  SetMapGrid(m.Map, {m.Options.Grid, m.Options.Topology});
  SetFeatureUnits(m.Input, m.Scaling.Offset, m.Scaling.Scale);
  ConnectSets(m.Input, m.Map, 0.0f, 0.0f);
  TakePatterns(m);
  Initialise();
}

void DataMapRun() {
  if (!Built()) return;
  FollowSchedule();
  if (current->Options.Training == map_training::online) {
    OnlineStep(DrawRow(current->Table.Rows()));
  } else {
    batch_epoch::Run(parameters.Radius);
    PresentRow(current->Table.Rows() - 1);
    Answer(parameters.Radius);
  }
  StepDone();
}

void DataMapReinitialise() {
  if (Built()) Initialise();
}

void DataMapEpoch() {
  if (!Built()) return;
  if (current->Options.Training == map_training::batch) {
    DataMapRun();
    return;
  }
  const int64_t n = current->Table.Rows();
  std::vector<int64_t> order(static_cast<std::size_t>(n));
  for (int64_t r = 0; r < n; ++r) order[r] = r;
  for (int64_t r = 0; r + 1 < n; ++r) std::swap(order[r], order[r + DrawRow(n - r)]);
  for (const int64_t r : order) {
    FollowSchedule();
    OnlineStep(r);
    StepDone();
  }
}

pattern_table DataMapPatterns() {
  if (!Built()) return {};
  const float* values =
      current->PatternRows.empty() ? current->Rows.data() : current->PatternRows.data();
  return {current->Input,
          current->Map,
          static_cast<int16_t>(current->Labels.size()),
          static_cast<int16_t>(Features()),
          values,
          current->Labels.data()};
}

void DataMapRecall(int16_t p) {
  if (!Built() || p < 0 || p >= static_cast<int64_t>(current->Labels.size())) return;
  PresentRow(PatternRow(current->Table.Rows(), p));
  Answer(parameters.Radius);
}

void DataMapOnOneThread(bool one) { batch_epoch::one_thread = one; }

double DataMapFactor(int16_t a, int16_t b, double radius) {
  if (!Built()) return 0;
  neighbourhood& near = Neighbourhood();
  near.Prepare(current->Map, current->Options.Neighbourhood, radius);
  return near.Factor(a, b);
}

}  // namespace vorn
