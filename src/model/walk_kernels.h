#pragma once
// Internal to the model: the innermost loops of the whole-set walks (link_walks.h), which use
// the processor's vector units where it has them. Each gives, bit for bit, what its plain loop
// in the comment gives: every lane rounds as a lone float or double operation does.

#include <cstdint>

#include "model/records.h"

namespace vorn {

// Members summed side by side by SumSideBySide.
inline constexpr int side_by_side = 8;

// For t from 0 to count - 1 and every j below side_by_side:
//   sums[j] = sums[j] + x[t] * (heads[j] - t)->Weight
// that is, each sum takes the links lying one record below the other from its head down, in
// that order. REQUIRES: each heads[j] - t is a link for t < count.
void SumSideBySide(const link* const* heads, const float* x, int32_t count, float* sums);

// For k from 0 to count - 1, the link l = head - k gets
//   l->Weight = ToFloat(step[k] * factor + l->Weight)
// the product and the sum formed in double. REQUIRES: each head - k is a link for k < count.
using packed_weights_mover = void (*)(link* head, int32_t count, const double* step, double factor);
// The fastest such loop this processor has, chosen once; a walk asks for it once, so that each
// run costs one plain call.
packed_weights_mover PackedWeightsMover();

}  // namespace vorn
