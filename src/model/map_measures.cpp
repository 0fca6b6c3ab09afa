#include "model/map_measures.h"

#include <algorithm>
#include <cmath>

#include "model/features.h"

namespace vorn {

namespace {

// True when `value` beats `best` by the rule: strictly, so that ties go to the lower index.
bool Beats(float value, float best, winner_rule rule) {
  return rule.Largest ? value > best : value < best;
}

// The Euclidean distance between n floats at x and n at y, formed in double.
double Distance(const float* x, const float* y, int n) {
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const double d = static_cast<double>(x[k]) - static_cast<double>(y[k]);
    sum += d * d;
  }
  return std::sqrt(sum);
}

bool Complete(const patterns_declaration& d) { return d.Table != nullptr && d.Recall != nullptr; }

// The answers to every pattern of `t`, with the state kept by the caller.
std::vector<best_two> AnswersTo(const patterns_declaration& d, const pattern_table& t,
                                winner_rule rule) {
  std::vector<best_two> answers;
  if (t.Map == nullptr || t.Rows <= 0) return answers;
  answers.reserve(static_cast<std::size_t>(t.Rows));
  for (int16_t p = 0; p < t.Rows; ++p) {
    d.Recall(p);
    answers.push_back(BestTwo(t.Map, rule));
  }
  return answers;
}

}  // namespace

best_two BestTwo(set* s, winner_rule rule) {
  best_two two;
  if (s == nullptr) return two;
  float best_value = 0.0f;
  float second_value = 0.0f;
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = s->Members[i];
    if (u == nullptr) continue;
    const float value = GetUnitParam(u, rule.Feature);
    if (two.Best < 0 || Beats(value, best_value, rule)) {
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

bool GridNeighbours(const set* s, int16_t a, int16_t b) {
  if (s == nullptr || s->Columns <= 0 || a == b) return false;
  if (a < 0 || b < 0 || a >= s->Length || b >= s->Length) return false;
  const int dr = std::abs(a / s->Columns - b / s->Columns);
  const int dc = std::abs(a % s->Columns - b % s->Columns);
  return dr <= 1 && dc <= 1;
}

std::vector<best_two> Answers(const patterns_declaration& d, winner_rule rule) {
  if (!Complete(d)) return {};
  const pattern_table t = d.Table();
  const state_keeper keeper;
  return AnswersTo(d, t, rule);
}

int16_t WinnerOf(const patterns_declaration& d, int16_t p, winner_rule rule) {
  if (!Complete(d)) return -1;
  const pattern_table t = d.Table();
  if (t.Map == nullptr || p < 0 || p >= t.Rows) return -1;
  const state_keeper keeper;
  d.Recall(p);
  return BestTwo(t.Map, rule).Best;
}

winners_table WinnersTableOf(set* map, const std::vector<best_two>& answers) {
  winners_table w;
  w.Map = map;
  w.Won.resize(map == nullptr ? 0 : static_cast<std::size_t>(std::max<int16_t>(map->Length, 0)));
  for (std::size_t p = 0; p < answers.size(); ++p) {
    const int16_t cell = answers[p].Best;
    w.Winner.push_back(cell);
    if (cell >= 0 && static_cast<std::size_t>(cell) < w.Won.size())
      w.Won[cell].push_back(static_cast<int16_t>(p));
  }
  return w;
}

winners_table WinnersTable(const patterns_declaration& d, winner_rule rule) {
  if (!Complete(d)) return {};
  return WinnersTableOf(d.Table().Map, Answers(d, rule));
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
  v.Values.assign(static_cast<std::size_t>(v.Units) * v.Width, 0.0f);
  std::vector<uint8_t> seen(static_cast<std::size_t>(v.Width));
  for (int16_t i = 0; i < v.Units; ++i) {
    const unit* u = map->Members[i];
    if (u == nullptr) continue;
    std::fill(seen.begin(), seen.end(), 0);
    float* row = v.Values.data() + static_cast<std::size_t>(i) * v.Width;
    // Newest first: the first link met from a source member is its newest.
    for (const link* l = u->Links; l != nullptr; l = l->Next) {
      const unit* source = l->From;
      if (source->Set != from || source->Index < 0 || source->Index >= v.Width) continue;
      if (seen[source->Index] != 0) continue;
      seen[source->Index] = 1;
      row[source->Index] = l->Weight;
    }
  }
  return v;
}

u_matrix UMatrix(set* map, set* from) {
  u_matrix m;
  if (map == nullptr || map->Length <= 0 || map->Columns <= 0) return m;
  m.Rows = map->Rows;
  m.Columns = map->Columns;
  m.Values.assign(static_cast<std::size_t>(map->Length), 0.0);
  const weight_vectors v = WeightVectors(map, from);
  const int width = v.Width;
  for (int r = 0; r < m.Rows; ++r) {
    for (int c = 0; c < m.Columns; ++c) {
      const float* own = v.Values.data() + static_cast<std::size_t>(r * m.Columns + c) * width;
      double sum = 0.0;
      int neighbours = 0;
      for (int nr = std::max(r - 1, 0); nr <= std::min(r + 1, m.Rows - 1); ++nr) {
        for (int nc = std::max(c - 1, 0); nc <= std::min(c + 1, m.Columns - 1); ++nc) {
          if (nr == r && nc == c) continue;
          const float* other =
              v.Values.data() + static_cast<std::size_t>(nr * m.Columns + nc) * width;
          sum += Distance(own, other, width);
          ++neighbours;
        }
      }
      m.Values[r * m.Columns + c] = neighbours == 0 ? 0.0 : sum / neighbours;
    }
  }
  const auto [low, high] = std::minmax_element(m.Values.begin(), m.Values.end());
  m.Min = *low;
  m.Max = *high;
  return m;
}

double QuantisationErrorOf(const pattern_table& t, const std::vector<best_two>& answers) {
  if (answers.empty() || t.Map == nullptr) return 0.0;
  const weight_vectors v = WeightVectors(t.Map, t.Input);
  const int n = std::min<int>(t.Columns, v.Width);
  double sum = 0.0;
  for (std::size_t p = 0; p < answers.size(); ++p) {
    const int16_t cell = answers[p].Best;
    if (cell < 0 || cell >= v.Units) continue;
    sum += Distance(t.Values + p * t.Columns,
                    v.Values.data() + static_cast<std::size_t>(cell) * v.Width, n);
  }
  return sum / static_cast<double>(answers.size());
}

double TopographicErrorOf(set* map, const std::vector<best_two>& answers) {
  if (answers.empty()) return 0.0;
  int errors = 0;
  for (const best_two& a : answers) {
    if (a.Best >= 0 && a.Second >= 0 && !GridNeighbours(map, a.Best, a.Second)) ++errors;
  }
  return static_cast<double>(errors) / static_cast<double>(answers.size());
}

double QuantisationError(const patterns_declaration& d, winner_rule rule) {
  if (!Complete(d)) return 0.0;
  return QuantisationErrorOf(d.Table(), Answers(d, rule));
}

double TopographicError(const patterns_declaration& d, winner_rule rule) {
  if (!Complete(d)) return 0.0;
  return TopographicErrorOf(d.Table().Map, Answers(d, rule));
}

map_measures MeasureMap(const patterns_declaration& d, winner_rule rule) {
  map_measures m;
  if (!Complete(d)) return m;
  const pattern_table t = d.Table();
  const std::vector<best_two> answers = Answers(d, rule);
  m.Winners = WinnersTableOf(t.Map, answers);
  m.U = UMatrix(t.Map, t.Input);
  m.QE = QuantisationErrorOf(t, answers);
  m.TE = TopographicErrorOf(t.Map, answers);
  return m;
}

}  // namespace vorn
