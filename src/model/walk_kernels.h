#pragma once
// Internal to the model: the innermost loops of the whole-set walks (link_walks.h) and the map
// kernels (map_kernels.h), in the processor's vector units where it has them. A link record is
// its Weight (records.h), so the links of a packed run are weights side by side: the k-th link
// of a run with head h is h - k. Each loop gives, bit for bit, what its plain loop in the comment
// gives, in every instruction set: every lane rounds as a lone float or double operation does,
// and no product is fused into a sum.

#include <cstdint>

#include "model/records.h"

namespace vorn {

// What one link adds to a member's running value: its weighted input, or the square of its
// weight's distance to its source's Output.
template <bool distance>
float Added(float sum, float x, float w) {
  if (distance) {
    const float d = x - w;
    return sum + d * d;
  }
  return sum + x * w;
}

// Members taken side by side by the side-by-side loops, and by their wide forms.
inline constexpr int side_by_side = 8;
inline constexpr int wide_side_by_side = 4 * side_by_side;

// For t from 0 to count - 1 and every j below side_by_side:
//   sums[j] = sums[j] + x[t] * (heads[j] - t)->Weight
// that is, each sum takes the links of its run from its head down, in that order.
// REQUIRES: each heads[j] - t is a link for t < count.
using side_by_side_loop = void (*)(const link* const* heads, const float* x, int32_t count,
                                   float* sums);
// As side_by_side_loop, with every j below side_by_side:
//   d = x[t] - (heads[j] - t)->Weight;  sums[j] = sums[j] + d * d
// The wide forms take wide_side_by_side members (heads and sums hold as many) the same way: one
// member's running sum waits on its last addition, and four registers of them keep the
// processor's adders busy meanwhile.

// For k from 0 to count - 1, the link l = head - k gets
//   l->Weight = ToFloat(step[k] * factor + l->Weight)
// the product and the sum formed in double. REQUIRES: each head - k is a link for k < count.
using packed_weights_mover = void (*)(link* head, int32_t count, const double* step, double factor);

// For k from 0 to count - 1, the link l = head - k gets
//   l->Weight = l->Weight + factor * (x[k] - l->Weight)
// in float. REQUIRES: each head - k is a link for k < count.
using packed_weights_pull = void (*)(link* head, int32_t count, const float* x, float factor);

// ---- Lanes: members whose runs lie side by side in memory, member i + 1's k-th link one record
// above member i's (a source-major connection, records.h), so that a register of lanes holds
// as many members and loads their weights at once. For t from 0 to count - 1 and every j below
// members, with l = head - t * stride + j (member j's t-th link):
//   sums[j] = sums[j] + x[t] * l->Weight                    (SumLanes)
//   d = x[t] - l->Weight;  sums[j] = sums[j] + d * d         (DistanceLanes)
// each sum taking its links in that order.
using lanes_loop = void (*)(const link* head, int32_t stride, const float* x, int32_t count,
                            int32_t members, float* sums);
//   l->Weight = ToFloat(step[t] * factor[j] + l->Weight)     (MoveLanes; product, sum in double)
using lanes_mover = void (*)(link* head, int32_t stride, int32_t count, int32_t members,
                             const double* step, const double* factor);
//   l->Weight = l->Weight + factor[j] * (x[t] - l->Weight)   (PullLanes; in float, members
//                                                              whose factor is 0 left alone)
using lanes_pull = void (*)(link* head, int32_t stride, int32_t count, int32_t members,
                            const float* x, const float* factor);

// The smallest of values[0] to values[count - 1] that is not a NaN, infinity when there is none:
//   m = infinity; for each i: if (values[i] < m) m = values[i];
// (a zero may come back with either sign when both are there).
using smallest_of = float (*)(const float* values, int32_t count);

// For k from 0 to count - 1:  sums[k] = sums[k] + h * values[k]   (in float)
using scaled_adder = void (*)(float* sums, const float* values, float h, int32_t count);

// One instruction set's loops.
struct walk_kernels {
  const char* Name;                      // "plain", "SSE2", "AVX2", "AVX-512"
  side_by_side_loop SumSideBySide;       // weighted sums
  side_by_side_loop DistanceSideBySide;  // squared distances
  side_by_side_loop SumWide;             // weighted sums, wide_side_by_side members
  side_by_side_loop DistanceWide;        // squared distances, wide_side_by_side members
  packed_weights_mover MoveWeights;      // the built-in rule's move, in double
  packed_weights_pull PullWeights;       // the online map rule's move, in float
  lanes_loop SumLanes;
  lanes_loop DistanceLanes;
  lanes_mover MoveLanes;
  lanes_pull PullLanes;
  smallest_of Smallest;
  scaled_adder AddScaled;
};

// The fastest loops this processor has, chosen once, at the first call.
const walk_kernels& WalkKernels();
// Every set of loops this processor can run, the plain loops first; for tests and benchmarks.
int WalkKernelSets();
const walk_kernels& WalkKernelSet(int n);

}  // namespace vorn
