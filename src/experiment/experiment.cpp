// The animal feature map: its network, its patterns and its learning cycle.
#include "experiment/experiment.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/model.h"

namespace vorn {

float lrate = 0.05f;
float a = 0.05f;
set* InputSet = nullptr;
set* OutputSet = nullptr;

// One row per animal; the columns follow the input units, mouth to small.
// clang-format off
float InputPatterns[nr_patterns][nr_features] = {
    {-1,  1, -1,  1, -1,  1,  1,  1, -1,  1, -1,  1, -1,  1,  1, -1, -1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1,  1, -1},  // 0
    { 1, -1,  1, -1,  1, -1, -1,  1, -1,  1, -1,  1, -1,  1, -1, -1, -1,  1,  1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1},  // 1
    { 1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1,  1,  1,  1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1},  // 2
    {-1,  1, -1,  1, -1,  1, -1,  1, -1, -1,  1,  1, -1,  1,  1, -1, -1, -1, -1, -1,  1,  1, -1, -1,  1, -1, -1, -1,  1, -1},  // 3
    {-1,  1, -1,  1, -1,  1, -1,  1,  1,  1, -1,  1, -1,  1,  1, -1, -1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1,  1, -1},  // 4
    { 1, -1,  1, -1,  1, -1, -1,  1, -1,  1, -1,  1, -1,  1, -1, -1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1},  // 5
    { 1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1,  1,  1,  1, -1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1},  // 6
    {-1,  1, -1,  1, -1,  1,  1, -1, -1, -1,  1,  1, -1, -1, -1, -1,  1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1},  // 7
    { 1, -1,  1, -1,  1, -1, -1,  1, -1,  1, -1,  1, -1, -1, -1, -1,  1, -1, -1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1},  // 8
    { 1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1,  1, -1, -1,  1, -1, -1, -1, -1,  1, -1, -1,  1, -1,  1, -1,  1, -1, -1},  // 9
    {-1,  1, -1,  1, -1,  1, -1,  1, -1, -1,  1,  1, -1, -1,  1, -1, -1, -1, -1, -1,  1, -1,  1, -1, -1,  1, -1, -1, -1,  1},  // 10
    {-1,  1, -1,  1, -1,  1,  1, -1, -1,  1, -1,  1, -1, -1, -1,  1, -1, -1, -1, -1,  1, -1,  1, -1, -1,  1, -1, -1,  1, -1},  // 11
    {-1,  1,  1, -1,  1,  1, -1,  1,  1, -1,  1,  1, -1, -1, -1,  1, -1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1},  // 12
    { 1, -1,  1, -1,  1, -1, -1,  1,  1, -1,  1,  1, -1, -1, -1,  1, -1, -1, -1, -1,  1, -1, -1,  1, -1, -1,  1, -1, -1,  1},  // 13
};
// clang-format on

void Build() {
  Squaresize = 25;
  randomize();
  lrate = 0.05f;
  InstallParameter("lrate", &lrate);
  InputSet = MakeNamedSet("InputSet", input_unit_names, 2, 15);
  OutputSet = MakeSet("OutputSet", 10, 10);
  ConnectSets(InputSet, OutputSet, 0.01f, -0.01f);
}

void Run() {
  // Each cycle trains on one animal drawn anew; there is no ordered sweep.
  Input(static_cast<int16_t>(random(nr_patterns)));
  // Every map unit's Output becomes its weighted sum, as TraverseSet(OutputSet, UpdateOutput)
  // would make it, but summed several units side by side.
  PutWeightedSums(OutputSet, 0);
  Learn(OutputSet);
}

const char* const pattern_labels[nr_patterns] = {"0", "1", "2", "3",  "4",  "5",  "6",
                                                 "7", "8", "9", "10", "11", "12", "13"};

pattern_table PatternTable() {
  return {InputSet, OutputSet, nr_patterns, nr_features, &InputPatterns[0][0], pattern_labels};
}

void RecallPattern(int16_t d) {
  if (d < 0 || d >= nr_patterns) return;
  SetInputPattern(d);
  PutWeightedSums(OutputSet, 0);
}

void Input(int16_t yy) {
  if (yy >= 0 && yy < nr_patterns) SetInputPattern(yy);
}

void SetInputPattern(int16_t d) {
  if (d < 0 || d >= nr_patterns) return;
  for (int16_t i = 0; i < nr_features; ++i)
    PutUnitParam(SetMember(InputSet, i), 0, InputPatterns[d][i]);
}

void UpdateOutput(unit* u) {
  if (u != nullptr) u->Output = WeightedSum(u);
}

namespace {

// The neighbourhood factor D by the winner's distance in columns and rows, worked out once
// for each distance and kept until `a` or the map's shape changes.
struct neighbourhood {
  float width = 0.0f;  // the `a` the table was worked out for
  int16_t rows = -1;
  int16_t columns = -1;
  std::vector<float> D;  // D[dr * columns + dc] for dr, dc the distances in rows and columns
};

bool SameFloat(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// D for a unit dc columns and dr rows from the winner. distance and D are kept as floats;
// the square of a difference does not depend on its sign, so a table by the absolute
// distances gives what the rule gives for every unit.
float NeighbourhoodFactor(int dc, int dr) {
  const float distance = static_cast<float>(
      std::sqrt(std::pow(static_cast<double>(dc), 2.0) + std::pow(static_cast<double>(dr), 2.0)));
  return ToFloat(std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
}

const neighbourhood& NeighbourhoodOf(const set* s) {
  static auto* table = new neighbourhood;
  if (!SameFloat(table->width, a) || table->rows != s->Rows || table->columns != s->Columns) {
    table->width = a;
    table->rows = s->Rows;
    table->columns = s->Columns;
    table->D.resize(static_cast<std::size_t>(s->Rows) * static_cast<std::size_t>(s->Columns));
    for (int dr = 0; dr < s->Rows; ++dr) {
      for (int dc = 0; dc < s->Columns; ++dc)
        table->D[dr * s->Columns + dc] = NeighbourhoodFactor(dc, dr);
    }
  }
  return *table;
}

// Room for the factor D of every unit of the map, kept between cycles.
std::vector<double>& Factors() {
  static auto* factors = new std::vector<double>;
  return *factors;
}

}  // namespace

void Learn(set* s) {
  if (s == nullptr || s->Length <= 0 || s->Columns <= 0) return;
  const int16_t Max = MaxOutput(s);
  // Shared by every unit of the step: as the winner's output nears 1 in magnitude the
  // step shrinks, and beyond 1 it turns round.
  const float OutputOfMax = std::fabs(GetUnitParam(SetMember(s, Max), 0));
  const double step_scale = 1.0 - static_cast<double>(OutputOfMax);
  const int c = s->Columns;
  const int mc = Max % c;
  const int mr = (Max - mc) / c;

  // D for each unit, by its distance from the winner.
  const neighbourhood& near = NeighbourhoodOf(s);
  std::vector<double>& D = Factors();
  D.assign(static_cast<std::size_t>(s->Length), 0.0);
  for (int16_t i = 0; i < s->Length; ++i) {
    const unit* u = s->Members[i];
    if (u == nullptr) continue;
    const int dc = std::abs(mc - u->Column);
    const int dr = std::abs(mr - u->Row);
    D[i] = dc < near.columns && dr < near.rows ? near.D[dr * near.columns + dc]
                                               : NeighbourhoodFactor(dc, dr);
  }

  // Each weight becomes From's Output x lrate x step_scale x D + Weight, formed in double and
  // rounded once to the nearest float when stored (ToFloat: far beyond the float range, an
  // infinity of its sign).
  MoveIncomingWeights(s, D.data(), lrate, step_scale);
}

}  // namespace vorn
