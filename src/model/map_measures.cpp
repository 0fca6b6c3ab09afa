// The winners, the winners table, the U-matrix and the two errors of a map.
#include "model/map_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/features.h"
#include "model/link_walks.h"
#include "model/map_grid.h"

namespace vorn {

namespace {

// True when `value` beats `best` by the rule: strictly, so that ties go to the lower index.
bool Beats(float value, float best, winner_rule rule) {
  return rule.Largest ? value > best : value < best;
}

// The Euclidean distance between n values at x and n at y, formed in double in four running
// sums side by side (so that the additions need not wait for each other).
template <typename T>
double Distance(const T* x, const double* y, int n) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    for (int j = 0; j < 4; ++j) {
      const double d = static_cast<double>(x[k + j]) - y[k + j];
      s[j] += d * d;
    }
  }
  for (; k < n; ++k) {
    const double d = static_cast<double>(x[k]) - y[k];
    // The values left over after the groups of four all go to the first sum: with n = 6, x[4] and
    // x[5] are added to s[0].
    s[0] += d * d;
  }
  // The order of these additions is part of the result, since another grouping can round
  // differently in the last bits.
  return std::sqrt((s[0] + s[1]) + (s[2] + s[3]));
}

// The unit feature a rule compares, or null when its number is no unit feature.
float unit::*FeatureOf(winner_rule rule) { return UnitField(rule.Feature); }

// The mean distance from each pattern to its winner's weights. REQUIRES: `answers` is not empty,
// as its size is the divisor, and entry p belongs to row p of the table.
double QuantisationErrorFrom(const pattern_table& t, const std::vector<best_two>& answers,
                             const weight_vectors& v) {
  // Compares only the features both sides have; the strides below stay t.Columns and v.Width.
  const int n = std::min<int>(t.Columns, v.Width);
  const std::vector<double>& w = v.Values;
  double sum = 0.0;
  for (std::size_t p = 0; p < answers.size(); ++p) {
    const int16_t cell = answers[p].Best;
    // A pattern without a winner adds no distance but still counts in the divisor.
    if (cell < 0 || cell >= v.Units) continue;
    sum +=
        Distance(t.Values + p * t.Columns, w.data() + static_cast<std::size_t>(cell) * v.Width, n);
  }
  return sum / static_cast<double>(answers.size());
}

// Both callbacks are needed for an answer; the public functions test this before they call either.
bool Complete(const patterns_declaration& d) { return d.Table != nullptr && d.Recall != nullptr; }

// The answers to every pattern of `t`, with the state kept by the caller.
std::vector<best_two> AnswersTo(const patterns_declaration& d, const pattern_table& t) {
  std::vector<best_two> answers;
  if (t.Map == nullptr || t.Rows <= 0) return answers;
  answers.reserve(static_cast<std::size_t>(t.Rows));
  for (int16_t p = 0; p < t.Rows; ++p) {
    // BestTwo reads the units as they stand, so the recall of pattern p has to come right before
    // it. Each recall overwrites the state the last one left, which is why the caller keeps the
    // state.
    d.Recall(p);
    answers.push_back(BestTwo(t.Map, d.Winner));
  }
  return answers;
}

}  // namespace

// One pass that keeps the best two so far. With the smallest winning and values 0.3, 0.1, 0.2:
// member 0 is best; member 1 takes its place and pushes it to second; member 2 then beats 0.3 for
// second, giving Best 1 and Second 2. Second stays negative when fewer than two members are there.
best_two BestTwo(set* s, winner_rule rule) {
  best_two two;
  if (s == nullptr) return two;
  float unit::*feature = FeatureOf(rule);
  float best_value = 0.0f;
  float second_value = 0.0f;
  for (int16_t i = 0; i < s->Length; ++i) {
    const unit* u = s->Members[i];
    if (u == nullptr) continue;
    // Without a feature to compare, all values tie at 0 and the first two members present are the
    // answer.
    const float value = feature == nullptr ? 0.0f : u->*feature;
    if (two.Best < 0 || Beats(value, best_value, rule)) {
      // The old best must move down before it is overwritten, or the runner-up would be lost.
      two.Second = two.Best;
      second_value = best_value;
      two.Best = i;
      best_value = value;
    } else if (two.Second < 0 || Beats(value, second_value, rule)) {
      two.Second = i;
      second_value = value;
    }
  }
  return two;
}

// Two cells are neighbours when b is in a's list from GridNeighboursOf, so the declared shape and
// wrap of the map count here too. A cell is not its own neighbour.
bool GridNeighbours(const set* s, int16_t a, int16_t b) {
  if (s == nullptr || s->Columns <= 0 || a == b) return false;
  if (a < 0 || b < 0 || a >= s->Length || b >= s->Length) return false;
  const std::vector<int16_t> around = GridNeighboursOf(s, a);
  return std::find(around.begin(), around.end(), b) != around.end();
}

std::vector<best_two> Answers(const patterns_declaration& d) {
  if (!Complete(d)) return {};
  const pattern_table t = d.Table();
  // A named local, so that it lives until every recall is done; a temporary would be gone at the
  // end of its own statement.
  const state_keeper keeper;
  return AnswersTo(d, t);
}

int16_t WinnerOf(const patterns_declaration& d, int16_t p) {
  if (!Complete(d)) return -1;
  const pattern_table t = d.Table();
  if (t.Map == nullptr || p < 0 || p >= t.Rows) return -1;
  const state_keeper keeper;
  // Recalls just this one pattern, unlike Answers, which goes through the whole table.
  d.Recall(p);
  return BestTwo(t.Map, d.Winner).Best;
}

winners_table WinnersTableOf(set* map, const std::vector<best_two>& answers) {
  winners_table w;
  w.Map = map;
  w.Won.resize(map == nullptr ? 0 : static_cast<std::size_t>(std::max<int16_t>(map->Length, 0)));
  for (std::size_t p = 0; p < answers.size(); ++p) {
    const int16_t cell = answers[p].Best;
    // Winner gets an entry for every pattern, even one without a winner, so that it can be indexed
    // by pattern; Won takes only cells on the map. Winners 2, 0, 2 give Won[0] = {1} and Won[2] =
    // {0, 2}, each list in rising pattern order.
    w.Winner.push_back(cell);
    if (cell >= 0 && static_cast<std::size_t>(cell) < w.Won.size())
      w.Won[cell].push_back(static_cast<int16_t>(p));
  }
  return w;
}

winners_table WinnersTable(const patterns_declaration& d) {
  if (!Complete(d)) return {};
  return WinnersTableOf(d.Table().Map, Answers(d));
}

std::string CellLabels(const winners_table& w, const pattern_table& t, int16_t cell) {
  std::string labels;
  if (cell < 0 || static_cast<std::size_t>(cell) >= w.Won.size()) return labels;
  for (int16_t p : w.Won[cell]) {
    if (!labels.empty()) labels += ' ';
    labels += t.Label(p);
  }
  return labels;
}

weight_vectors WeightVectors(set* map, set* from) {
  weight_vectors v;
  if (map == nullptr || from == nullptr) return v;
  v.Units = std::max<int16_t>(map->Length, 0);
  v.Width = std::max<int16_t>(from->Length, 0);
  // A source member with no link to a unit leaves 0 in that unit's row.
  v.Values.assign(static_cast<std::size_t>(v.Units) * v.Width, 0.0);
  // Each member's links from the oldest to the newest, so that the newest from a source member
  // is the one written last; the gathering holds them in list order, newest first.
  const incoming_links& in = *IncomingLinks(map);
  for (int16_t i = 0; i < v.Units; ++i) {
    double* row = v.Values.data() + static_cast<std::size_t>(i) * v.Width;
    // Runs and the links within them are both walked backwards. If a unit has an old link of
    // weight 0.9 and a newer one of 0.4 from the same source, 0.9 is written first and 0.4
    // replaces it, which is the link GetLink would find.
    for (int32_t r = in.RunStart[i] + in.RunCount[i] - 1; r >= in.RunStart[i]; --r) {
      const link_run& run = in.Runs[r];
      for (int32_t k = run.Count - 1; k >= 0; --k) {
        const link* l = in.LinkIn(run, k);
        const unit* source = l->From;
        if (source->Set == from && source->Index >= 0 && source->Index < v.Width)
          row[source->Index] = l->Weight;
      }
    }
  }
  return v;
}

// Each cell's value is the mean distance from its weights to those of its neighbours. On a flat
// map of one row and three cells, with distances 1 and 3 between them, the values are 1, 2 and 3.
// REQUIRES: `v` has a row for every member of `map`.
u_matrix UMatrixOf(set* map, const weight_vectors& v) {
  u_matrix m;
  if (map == nullptr || map->Length <= 0 || map->Columns <= 0) return m;
  m.Rows = map->Rows;
  m.Columns = map->Columns;
  const int width = v.Width;
  const std::vector<double>& w = v.Values;
  // Each pair of neighbours once, at the lower of the two; its distance goes to both cells' sums.
  std::vector<double> sum(static_cast<std::size_t>(map->Length), 0.0);
  std::vector<int> count(static_cast<std::size_t>(map->Length), 0);
  for (int16_t cell = 0; cell < map->Length; ++cell) {
    const double* own = w.data() + static_cast<std::size_t>(cell) * width;
    for (const int16_t other : GridNeighboursOf(map, cell)) {
      // This relies on neighbours being mutual: the pair was already added when the loop stood at
      // the lower cell. A neighbour listed by the higher cell alone would be missed.
      if (other < cell) continue;
      const double d = Distance(own, w.data() + static_cast<std::size_t>(other) * width, width);
      sum[cell] += d;
      sum[other] += d;
      ++count[cell];
      ++count[other];
    }
  }
  m.Values.resize(sum.size());
  for (std::size_t k = 0; k < sum.size(); ++k)
    m.Values[k] = count[k] == 0 ? 0.0 : sum[k] / count[k];
  // There is at least one value to point at, because a map without members returned above.
  const auto [low, high] = std::minmax_element(m.Values.begin(), m.Values.end());
  m.Min = *low;
  m.Max = *high;
  return m;
}

u_matrix UMatrix(set* map, set* from) { return UMatrixOf(map, WeightVectors(map, from)); }

// Whether every weight of the links into the map's units is finite: a measure of a map that is
// not is NaN, never a number (a diverged map's winners are no answer).
bool WeightsFinite(const set* map) {
  // With no map there is no weight that could fail the test. Links from every source are looked
  // at, not only those from the input set.
  if (map == nullptr) return true;
  for (int16_t i = 0; i < map->Length; ++i)
    for (const link* l = map->Members[i] != nullptr ? map->Members[i]->Links : nullptr;
         l != nullptr; l = l->Next)
      if (!std::isfinite(l->Weight)) return false;
  return true;
}

constexpr double not_a_measure = std::numeric_limits<double>::quiet_NaN();

double QuantisationErrorOf(const pattern_table& t, const std::vector<best_two>& answers) {
  // Tested first, since the mean over no answers would divide 0 by 0.
  if (answers.empty() || t.Map == nullptr) return 0.0;
  if (!WeightsFinite(t.Map)) return not_a_measure;
  return QuantisationErrorFrom(t, answers, WeightVectors(t.Map, t.Input));
}

double TopographicErrorOf(set* map, const std::vector<best_two>& answers) {
  if (answers.empty()) return 0.0;
  if (!WeightsFinite(map)) return not_a_measure;
  int errors = 0;
  for (const best_two& a : answers) {
    // A pattern counts as an error when its best two cells are not next to each other; one with
    // fewer than two answers is no error but stays in the divisor. One error in four patterns
    // gives 0.25.
    if (a.Best >= 0 && a.Second >= 0 && !GridNeighbours(map, a.Best, a.Second)) ++errors;
  }
  return static_cast<double>(errors) / static_cast<double>(answers.size());
}

double QuantisationError(const patterns_declaration& d) {
  if (!Complete(d)) return 0.0;
  return QuantisationErrorOf(d.Table(), Answers(d));
}

double TopographicError(const patterns_declaration& d) {
  if (!Complete(d)) return 0.0;
  return TopographicErrorOf(d.Table().Map, Answers(d));
}

map_measures MeasureMap(const patterns_declaration& d) {
  map_measures m;
  if (!Complete(d)) return m;
  const pattern_table t = d.Table();
  // The patterns are recalled once and the weights gathered once, and the winners, U-matrix and
  // both errors share them; calling the separate functions would repeat that work for each
  // measure.
  const std::vector<best_two> answers = Answers(d);
  const weight_vectors v = WeightVectors(t.Map, t.Input);
  m.Winners = WinnersTableOf(t.Map, answers);
  m.U = UMatrixOf(t.Map, v);
  m.QE = answers.empty() || t.Map == nullptr ? 0.0
         : WeightsFinite(t.Map)              ? QuantisationErrorFrom(t, answers, v)
                                             : not_a_measure;
  m.TE = TopographicErrorOf(t.Map, answers);
  return m;
}

// The one set that feeds the map. Null when two sets do, when a link's source unit or its set is
// null, or when the map has no incoming links at all.
set* SingleSource(const set* map) {
  if (map == nullptr) return nullptr;
  set* source = nullptr;
  for (int16_t i = 0; i < map->Length; ++i) {
    const unit* u = map->Members[i];
    for (const link* l = u != nullptr ? u->Links : nullptr; l != nullptr; l = l->Next) {
      set* from = l->From != nullptr ? l->From->Set : nullptr;
      if (from == nullptr || (source != nullptr && from != source)) return nullptr;
      source = from;
    }
  }
  return source;
}

bool MapErrorNamed(const map_measures& m, std::string_view name, float* value) {
  // An unknown name leaves *value as it was.
  if (name != "QE" && name != "TE") return false;
  *value = static_cast<float>(name == "QE" ? m.QE : m.TE);
  return true;
}

bool MapErrorNamed(const patterns_declaration& d, std::string_view name, float* value) {
  // The name is tested before anything is measured, because MeasureMap recalls every pattern.
  if ((name != "QE" && name != "TE") || !Complete(d)) return false;
  return MapErrorNamed(MeasureMap(d), name, value);
}

}  // namespace vorn
