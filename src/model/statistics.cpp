// A set's strongest and weakest units, and the weighted input sums.
#include <vector>

#include "model/features.h"
#include "model/link_walks.h"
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

// The unit feature numbered `field`, or null when the number is no unit feature.
float unit::*UnitField(int16_t field) {
  switch (field) {
    case 0: return &unit::Output;
    case 1: return &unit::Netinput;
    case 2: return &unit::Free1;
    case 3: return &unit::Free2;
    case 4: return &unit::Free3;
    default: return nullptr;
  }
}

// Room for the Outputs of a gathering's sources, read once per batch; kept between calls.
std::vector<float>& SourceOutputs() {
  static auto* outputs = new std::vector<float>;
  return *outputs;
}

// Member i's weighted sum from the gathered tables, `x` holding the sources' Outputs.
float GatheredSum(const incoming_links& in, const float* x, int16_t i) {
  float sum = 0.0f;
  for (int32_t e = in.First[i]; e < in.First[i + 1]; ++e)
    sum = sum + x[in.Source[e]] * in.Links[e]->Weight;
  return sum;
}

// How many members are summed side by side: enough independent additions to hide each
// one's latency, few enough to keep every running sum and list head in registers.
constexpr int16_t side_by_side = 4;

// True when members i to i + side_by_side - 1 exist, are packed and hold equally many links.
bool SummableSideBySide(const incoming_links& in, int16_t i) {
  const int32_t n = in.CountOf(i);
  for (int16_t j = i; j < i + side_by_side; ++j) {
    if (in.Set->Members[j] == nullptr || in.Packed[j] == 0 || in.CountOf(j) != n) return false;
  }
  return true;
}

// The sums of side_by_side packed members of n links each, whose heads are `heads`; each
// running sum takes its links in list order, from the head down through memory.
void PackedSums(const link* const* heads, const float* x, int32_t n, float* sums) {
  const link* h0 = heads[0];
  const link* h1 = heads[1];
  const link* h2 = heads[2];
  const link* h3 = heads[3];
  float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    const float xk = x[k];
    s0 = s0 + xk * h0[-k].Weight;
    s1 = s1 + xk * h1[-k].Weight;
    s2 = s2 + xk * h2[-k].Weight;
    s3 = s3 + xk * h3[-k].Weight;
  }
  sums[0] = s0;
  sums[1] = s1;
  sums[2] = s2;
  sums[3] = s3;
}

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

void PutWeightedSums(set* s, int16_t field) {
  float unit::*feature = UnitField(field);
  if (s == nullptr || feature == nullptr) return;
  const incoming_links& in = *IncomingLinks(s);
  if (in.SelfFed && feature == &unit::Output) {
    for (int16_t i = 0; i < s->Length; ++i) {
      if (unit* u = s->Members[i]) u->Output = WeightedSum(u);
    }
    return;
  }
  std::vector<float>& x = SourceOutputs();
  x.resize(in.Sources.size());
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = in.Sources[k]->Output;

  int16_t i = 0;
  while (i < s->Length) {
    if (i + side_by_side <= s->Length && SummableSideBySide(in, i)) {
      const link* heads[side_by_side];
      for (int16_t j = 0; j < side_by_side; ++j) heads[j] = in.Heads[i + j];
      float sums[side_by_side];
      PackedSums(heads, x.data(), in.CountOf(i), sums);
      for (int16_t j = 0; j < side_by_side; ++j) s->Members[i + j]->*feature = sums[j];
      i += side_by_side;
      continue;
    }
    if (unit* u = s->Members[i]) u->*feature = GatheredSum(in, x.data(), i);
    ++i;
  }
}

}  // namespace vorn
