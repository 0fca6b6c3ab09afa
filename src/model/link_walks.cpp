#include "model/link_walks.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "model/floats.h"
#include "model/statistics.h"

namespace vorn {

namespace {

// One gathering per set that has been walked this way. Set records are never freed or
// reused, so a set's address names it for the whole run. Never destroyed, so no walk at
// the program's end can find it gone.
std::unordered_map<const set*, incoming_links>& Gatherings() {
  static auto* gatherings = new std::unordered_map<const set*, incoming_links>;
  return *gatherings;
}

link* HeadOf(const unit* u) { return u == nullptr ? nullptr : u->Links; }

// True when `below` is the link record lying just below `l` in memory. Compared as
// addresses, so nothing is formed that might point outside a chunk of records.
bool JustBelow(const link* below, const link* l) {
  return reinterpret_cast<std::uintptr_t>(below) + sizeof(link) ==
         reinterpret_cast<std::uintptr_t>(l);
}

// The place of `from` in in.Sources, adding it when it is new. A pattern's links meet their
// sources in the same order for every member, so the k-th link's source is tried first.
int32_t PlaceOf(incoming_links& in, std::unordered_map<const unit*, int32_t>& place_of, unit* from,
                int32_t k) {
  if (static_cast<std::size_t>(k) < in.Sources.size() && in.Sources[k] == from) return k;
  const auto [found, fresh] = place_of.try_emplace(from, static_cast<int32_t>(in.Sources.size()));
  if (fresh) in.Sources.push_back(from);
  return found->second;
}

void Gather(incoming_links& in, set* s) {
  in.Set = s;
  in.Links.clear();
  in.First.clear();
  in.Sources.clear();
  in.Source.clear();
  in.Packed.clear();
  in.Heads.clear();
  in.SelfFed = false;
  std::unordered_map<const unit*, int32_t> place_of;
  for (int16_t i = 0; i < s->Length; ++i) {
    in.First.push_back(static_cast<int32_t>(in.Links.size()));
    link* head = HeadOf(s->Members[i]);
    in.Heads.push_back(head);
    bool packed = true;
    int32_t k = 0;
    for (link* l = head; l != nullptr; l = l->Next, ++k) {
      const int32_t place = PlaceOf(in, place_of, l->From, k);
      in.Links.push_back(l);
      in.Source.push_back(place);
      if (place != k || (l->Next != nullptr && !JustBelow(l->Next, l))) packed = false;
      if (l->From->Set == s) in.SelfFed = true;
    }
    in.Packed.push_back(packed ? 1 : 0);
  }
  in.First.push_back(static_cast<int32_t>(in.Links.size()));
}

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

// Room for the per-source part of a weight's step, kept between calls.
std::vector<double>& SourceSteps() {
  static auto* steps = new std::vector<double>;
  return *steps;
}

// Moves the n weights of a packed member whose head is `head`: the k-th link lies k records
// below the head and takes step[k].
void MovePackedWeights(link* head, int32_t n, const double* step, double factor) {
  int32_t k = 0;
#ifdef __SSE2__
  // Two links at a time in the two lanes of a double register: each lane rounds to nearest as
  // ToFloat in the single line below does (an infinity beyond the range included), so the
  // weights come out the same to the last bit.
  const __m128d f2 = _mm_set1_pd(factor);
  for (; k + 2 <= n; k += 2) {
    link* l0 = head - k;
    link* l1 = head - (k + 1);
    const __m128 w = _mm_unpacklo_ps(_mm_load_ss(&l0->Weight), _mm_load_ss(&l1->Weight));
    const __m128d moved = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&step[k]), f2), _mm_cvtps_pd(w));
    const __m128 stored = _mm_cvtpd_ps(moved);
    _mm_store_ss(&l0->Weight, stored);
    _mm_store_ss(&l1->Weight, _mm_shuffle_ps(stored, stored, 1));
  }
#endif
  for (; k < n; ++k) {
    link* l = head - k;
    l->Weight = ToFloat(step[k] * factor + l->Weight);
  }
}

}  // namespace

bool UpToDate(const incoming_links& in) {
  const set* s = in.Set;
  if (s == nullptr || static_cast<std::size_t>(s->Length) != in.Heads.size()) return false;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (HeadOf(s->Members[i]) != in.Heads[i]) return false;
  }
  return true;
}

const incoming_links* IncomingLinks(set* s) {
  if (s == nullptr) return nullptr;
  incoming_links& in = Gatherings()[s];
  if (in.Set != s || !UpToDate(in)) Gather(in, s);
  return &in;
}

void ForgetIncomingLinks() { Gatherings().clear(); }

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

void MoveIncomingWeights(set* s, const double* factor, double rate, double scale) {
  if (s == nullptr) return;
  const incoming_links& in = *IncomingLinks(s);
  // The product before the member's factor depends on the source alone, so it is formed once
  // per source; multiplied in the same order, it keeps every bit of the result.
  std::vector<double>& step = SourceSteps();
  step.resize(in.Sources.size());
  for (std::size_t k = 0; k < step.size(); ++k)
    step[k] = static_cast<double>(in.Sources[k]->Output) * rate * scale;
  // Walked from the last member down: a cycle's sums went up through the links just before,
  // so those touched last are still in the cache.
  for (int16_t i = static_cast<int16_t>(s->Length - 1); i >= 0; --i) {
    const int32_t n = in.CountOf(i);
    if (s->Members[i] == nullptr || n == 0) continue;
    if (in.Packed[i] != 0) {
      MovePackedWeights(in.Links[in.First[i]], n, step.data(), factor[i]);
      continue;
    }
    for (int32_t e = in.First[i]; e < in.First[i + 1]; ++e) {
      link* l = in.Links[e];
      l->Weight = ToFloat(step[in.Source[e]] * factor[i] + l->Weight);
    }
  }
}

}  // namespace vorn
