#include "experiment/experiment.h"

#include <cmath>

#include "model/model.h"

namespace vorn {

float lrate = 0.05f;
float a = 0.05f;
set* InputSet = nullptr;
set* OutputSet = nullptr;

// One row per animal; the columns follow the input units, mouth to small.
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
  TraverseSet(OutputSet, UpdateOutput);
  Learn(OutputSet);
}

void Input(int16_t yy) {
  if (yy >= 0 && yy < nr_patterns) SetInputPattern(yy);
}

void SetInputPattern(int16_t d) {
  if (d < 0 || d >= nr_patterns) return;
  for (int16_t i = 0; i < nr_features; ++i) PutUnitParam(SetMember(InputSet, i), 0, InputPatterns[d][i]);
}

void UpdateOutput(unit* u) {
  if (u != nullptr) u->Output = WeightedSum(u);
}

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

  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = s->Members[i];
    if (u == nullptr) continue;
    // distance and D are kept as floats; the weight change is formed in double and
    // rounded once, when it is stored.
    const float distance = static_cast<float>(
        std::sqrt(std::pow(static_cast<double>(mc - u->Column), 2.0) +
                  std::pow(static_cast<double>(mr - u->Row), 2.0)));
    const float D = static_cast<float>(
        std::exp(-static_cast<double>(a) * std::pow(static_cast<double>(distance), 2.0)));
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      l->Weight = static_cast<float>(static_cast<double>(l->From->Output) * lrate * step_scale * D +
                                     l->Weight);
    }
  }
}

}  // namespace vorn
