// A set's strongest and weakest units, and the weighted input sums.
#include <vector>

#include "model/features.h"
#include "model/statistics.h"

namespace vorn {

namespace {

// The first member holding the extreme value of `field`: the largest when `largest`,
// else the smallest. Member 0 starts as the best; only a strictly better value replaces
// it, so ties go to the lowest index. Members that could not be made are passed over.
int16_t Extreme(set* s, float unit::*field, bool largest) {
  if (s == nullptr || s->Length <= 0) return 0;
  int16_t best = 0;
  float best_value = s->Members[0] != nullptr ? s->Members[0]->*field : 0.0f;
  for (int16_t i = 1; i < s->Length; ++i) {
    const unit* u = s->Members[i];
    if (u == nullptr) continue;
    const float value = u->*field;
    if (largest ? value > best_value : value < best_value) {
      best = i;
      best_value = value;
    }
  }
  return best;
}

// The value put into a picked member so that the next pick finds the next largest.
constexpr float picked_marker = -100000.0f;

}  // namespace

int16_t MaxOutput(set* setname) { return Extreme(setname, &unit::Output, true); }
int16_t MaxNetinput(set* setname) { return Extreme(setname, &unit::Netinput, true); }
int16_t MaxFree1(set* setname) { return Extreme(setname, &unit::Free1, true); }
int16_t MaxFree2(set* setname) { return Extreme(setname, &unit::Free2, true); }
int16_t MaxFree3(set* setname) { return Extreme(setname, &unit::Free3, true); }
int16_t MinOutput(set* setname) { return Extreme(setname, &unit::Output, false); }
int16_t MinNetinput(set* setname) { return Extreme(setname, &unit::Netinput, false); }
int16_t MinFree1(set* setname) { return Extreme(setname, &unit::Free1, false); }
int16_t MinFree2(set* setname) { return Extreme(setname, &unit::Free2, false); }
int16_t MinFree3(set* setname) { return Extreme(setname, &unit::Free3, false); }

int16_t MaxValue(set* setname, int16_t param) {
  switch (param) {
    case 0: return MaxOutput(setname);
    case 1: return MaxNetinput(setname);
    case 2: return MaxFree1(setname);
    case 3: return MaxFree2(setname);
    case 4: return MaxFree3(setname);
    default: return 0;
  }
}

int16_t MinValue(set* setname, int16_t param) {
  switch (param) {
    case 0: return MinOutput(setname);
    case 1: return MinNetinput(setname);
    case 2: return MinFree1(setname);
    case 3: return MinFree2(setname);
    case 4: return MinFree3(setname);
    default: return 0;
  }
}

void SelectNUnitsWithMaxValue(set* s, int16_t feature, int16_t N) {
  const int16_t picks = N < 0 ? 0 : N;
  std::vector<int16_t> indices(static_cast<std::size_t>(picks));
  std::vector<float> values(static_cast<std::size_t>(picks));
  for (int16_t i = 0; i < picks; ++i) {
    indices[i] = MaxValue(s, feature);
    unit* u = SetMember(s, indices[i]);
    values[i] = GetUnitParam(u, feature);
    PutUnitParam(u, feature, picked_marker);
  }
  SetUnitsParam(s, feature, 0.0f, 0.0f);
  for (int16_t i = 0; i < picks; ++i) PutUnitParam(SetMember(s, indices[i]), feature, values[i]);
}

float WeightedSum(unit* u) {
  if (u == nullptr) return 0.0f;
  // Held as a float and rounded after each addition, in list order, so sums do not
  // depend on the compiler's choice of wider registers.
  float sum = 0.0f;
  for (const link* l = u->Links; l != nullptr; l = l->Next) sum = sum + l->From->Output * l->Weight;
  return sum;
}

}  // namespace vorn
