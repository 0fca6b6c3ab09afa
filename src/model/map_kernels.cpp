// The whole-map steps of a self-organising map.
#include "model/map_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/link_walks.h"
#include "model/walk_kernels.h"

namespace vorn {

namespace {

// A link without a source unit matches no set, so a caller may read l->From once this has returned
// true.
bool FromSet(const link* l, const set* from) { return l->From != nullptr && l->From->Set == from; }

// True when every incoming link of `in`'s set comes from `from`: the walks over the gathering
// then give what the loops over the lists give. Worked out once for each state of the lists.
bool AllFrom(const incoming_links& in, const set* from) {
  // Only the last answer is kept, under the gathering's address, its Made count and the source
  // set. A change in any of the three works it out anew, so calls that alternate between two maps
  // scan each time.
  static const incoming_links* known = nullptr;
  static uint64_t known_made = 0;
  static const set* known_from = nullptr;
  static bool known_answer = false;
  if (known == &in && known_made == in.Made && known_from == from) return known_answer;
  bool all = true;
  for (const unit* source : in.Sources) all = all && source->Set == from;
  for (std::size_t r = 0; r < in.Runs.size() && all; ++r) {
    const link_run& run = in.Runs[r];
    // The runs passed over here are answered by the Sources loop above; only a run without a Head,
    // or with a negative Index, is looked at link by link.
    if (run.Head != nullptr && run.Index >= 0) continue;
    for (int32_t k = 0; k < run.Count && all; ++k) all = FromSet(in.LinkIn(run, k), from);
  }
  known = &in;
  known_made = in.Made;
  known_from = from;
  known_answer = all;
  return all;
}

// The gathering of `map` when every link into it comes from `from`, otherwise null.
const incoming_links* FedBy(set* map, const set* from) {
  const incoming_links* in = IncomingLinks(map);
  // Null sends the caller to its plain loop over the lists, which picks out the links from `from`
  // one by one.
  return in != nullptr && AllFrom(*in, from) ? in : nullptr;
}

}  // namespace

void SquaredDistances(set* map, set* from, float* out) {
  if (map == nullptr || from == nullptr) return;
  if (const incoming_links* in = FedBy(map, from)) {
    WalkMembers(*in, SourceOutputsOf(*in), true, out);
    // Members in lanes are there.
    for (int16_t i = 0; i < map->Length; ++i) {
      // Stops one short of the lane end because the loop's own ++i takes the last step: with
      // LaneEnd 16 at i = 8, i becomes 15 and the next member looked at is 16.
      if (in->LaneEnd[i] > i)
        i = static_cast<int16_t>(in->LaneEnd[i] - 1);
      else if (map->Members[i] == nullptr)
        out[i] = std::numeric_limits<float>::infinity();
    }
    return;
  }
  for (int16_t i = 0; i < map->Length; ++i) {
    const unit* u = map->Members[i];
    if (u == nullptr) {
      out[i] = std::numeric_limits<float>::infinity();
      continue;
    }
    float d = 0.0f;
    for (const link* l = u->Links; l != nullptr; l = l->Next) {
      if (!FromSet(l, from)) continue;
      const float t = l->From->Output - l->Weight;
      d = d + t * t;
    }
    // A member with no link from `from` ends with 0, the smallest distance there can be.
    out[i] = d;
  }
}

int16_t NearestMember(set* map, set* from) {
  if (map == nullptr || from == nullptr || map->Length <= 0) return -1;
  // Kept from call to call, so that a search on a map of the same size allocates nothing.
  static auto* distances = new std::vector<float>;
  distances->resize(static_cast<std::size_t>(map->Length));
  SquaredDistances(map, from, distances->data());
  // The first of the smallest: the smallest found side by side, then its first place.
  const float* d = distances->data();
  const float nearest = WalkKernels().Smallest(d, map->Length);
  for (int16_t i = 0; i < map->Length; ++i)
    if (d[i] == nearest) return i;
  // Reached when no entry equals the smallest, as happens when that is NaN, which equals nothing.
  return -1;
}

void MoveTowardSource(set* map, set* from, const float* factor_per_member) {
  if (map == nullptr || from == nullptr) return;
  if (const incoming_links* in = FedBy(map, from)) {
    PullIncomingWeights(*in, SourceOutputsOf(*in), factor_per_member);
    return;
  }
  for (int16_t i = 0; i < map->Length; ++i) {
    unit* u = map->Members[i];
    const float f = factor_per_member[i];
    if (u == nullptr || f == 0.0f) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      // The weight covers the fraction f of its way to the Output: with f = 0.5, Output 1 and
      // Weight 0.2 it becomes 0.6. The source test leaves weights from other sets as they were.
      if (FromSet(l, from)) l->Weight = l->Weight + f * (l->From->Output - l->Weight);
    }
  }
}

void StartBatchSums(batch_sums& sums, const set* map, const set* from) {
  // A null map gives 0 members, so AddToBatchSums then turns every winner away and PutBatchMeans
  // has no member to set.
  sums.Members = map != nullptr ? map->Length : 0;
  sums.Features = from != nullptr ? from->Length : 0;
  sums.Sums.assign(static_cast<std::size_t>(sums.Members) * sums.Features, 0.0f);
  sums.Counts.assign(static_cast<std::size_t>(sums.Members), 0.0f);
}

void AddToBatchSums(batch_sums& sums, int16_t winner, const set* from) {
  if (from == nullptr || winner < 0 || winner >= sums.Members) return;
  float* row = sums.Sums.data() + static_cast<std::size_t>(winner) * sums.Features;
  // `from` may be shorter than the set the sums were started for; the row stride stays
  // sums.Features either way.
  const int16_t features = std::min(sums.Features, from->Length);
  for (int16_t k = 0; k < features; ++k) {
    const unit* x = from->Members[k];
    row[k] = row[k] + (x != nullptr ? x->Output : 0.0f);
  }
  sums.Counts[winner] = sums.Counts[winner] + 1.0f;
}

// The means come from the sums alone and never from the present weights, so the order in which
// members are set does not matter. Example for one feature: h = {1, 0.5}, Sums = {3, 2} and Counts
// = {2, 4} give num = 3 + 1 = 4, den = 2 + 2 = 4 and a weight of 1.
void PutBatchMeans(set* map, set* from, const batch_sums& sums, const float* neighbourhood) {
  if (map == nullptr || from == nullptr) return;
  const int16_t members = std::min(sums.Members, map->Length);
  std::vector<float> num(static_cast<std::size_t>(sums.Features));
  const scaled_adder add_scaled = WalkKernels().AddScaled;
  for (int16_t i = 0; i < members; ++i) {
    unit* u = map->Members[i];
    if (u == nullptr) continue;
    // Rows of the neighbourhood are sums.Members long even when the map has fewer members, so the
    // stride must not be `members`.
    const float* h = neighbourhood + static_cast<std::size_t>(i) * sums.Members;
    std::fill(num.begin(), num.end(), 0.0f);
    float den = 0.0f;
    for (int16_t j = 0; j < sums.Members; ++j) {
      const float* row = sums.Sums.data() + static_cast<std::size_t>(j) * sums.Features;
      add_scaled(num.data(), row, h[j], sums.Features);
      den = den + h[j] * sums.Counts[j];
    }
    // No row was won within this member's neighbourhood, and dividing would put NaN or infinity
    // into its weights.
    if (den == 0.0f) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      // num has one place per feature, so a source whose Index lies beyond them keeps its link's
      // weight.
      if (FromSet(l, from) && l->From->Index < sums.Features) l->Weight = num[l->From->Index] / den;
    }
  }
}

}  // namespace vorn
