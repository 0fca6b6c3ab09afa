// The innermost loops of the whole-set walks, in the lanes of SSE2 and AVX2 registers where
// the processor has them. The links of a run lie a record apart, so each weight is loaded into
// its lane on its own; the gain is in the arithmetic, several lanes to an instruction.
#include "model/walk_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/floats.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_WALK_KERNELS_AVX2 1
#endif

namespace vorn {

namespace {

// A link's record in floats: the step from one weight to the next of a run.
constexpr int floats_per_link = static_cast<int>(sizeof(link) / sizeof(float));
static_assert(sizeof(link) % sizeof(float) == 0);

#ifndef __SSE2__
void SumSideBySidePlain(const link* const* heads, const float* x, int32_t count, float* sums) {
  float s[side_by_side];
  const link* h[side_by_side];
  for (int j = 0; j < side_by_side; ++j) {
    s[j] = sums[j];
    h[j] = heads[j];
  }
  for (int32_t t = 0; t < count; ++t) {
    const float xt = x[t];
#pragma GCC unroll 8
    for (int j = 0; j < side_by_side; ++j) s[j] = s[j] + xt * h[j][-t].Weight;
  }
  for (int j = 0; j < side_by_side; ++j) sums[j] = s[j];
}
#endif

void MovePackedWeightsPlain(link* head, int32_t count, const double* step, double factor) {
  for (int32_t k = 0; k < count; ++k) {
    link* l = head - k;
    l->Weight = ToFloat(step[k] * factor + l->Weight);
  }
}

#ifdef __SSE2__

// The eight sums in the lanes of two registers, each weight loaded on its own into its lane: a
// lane's product and sum round as the plain loop's do.
void SumSideBySideSse2(const link* const* heads, const float* x, int32_t count, float* sums) {
  static_assert(side_by_side == 8, "two registers of four floats");
  const link* h[side_by_side];
  for (int j = 0; j < side_by_side; ++j) h[j] = heads[j];
  __m128 low = _mm_loadu_ps(sums);
  __m128 high = _mm_loadu_ps(sums + 4);
  for (int32_t t = 0; t < count; ++t) {
    const __m128 xt = _mm_set1_ps(x[t]);
    const __m128 w_low =
        _mm_setr_ps(h[0][-t].Weight, h[1][-t].Weight, h[2][-t].Weight, h[3][-t].Weight);
    const __m128 w_high =
        _mm_setr_ps(h[4][-t].Weight, h[5][-t].Weight, h[6][-t].Weight, h[7][-t].Weight);
    low = _mm_add_ps(low, _mm_mul_ps(xt, w_low));
    high = _mm_add_ps(high, _mm_mul_ps(xt, w_high));
  }
  _mm_storeu_ps(sums, low);
  _mm_storeu_ps(sums + 4, high);
}

// Two links at a time in the two lanes of a double register: each lane rounds to nearest as
// ToFloat does (an infinity beyond the range included).
void MovePackedWeightsSse2(link* head, int32_t count, const double* step, double factor) {
  const __m128d f = _mm_set1_pd(factor);
  int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    float* w0 = &(head - k)->Weight;
    float* w1 = w0 - floats_per_link;
    const __m128 w = _mm_unpacklo_ps(_mm_load_ss(w0), _mm_load_ss(w1));
    const __m128d moved = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(step + k), f), _mm_cvtps_pd(w));
    const __m128 stored = _mm_cvtpd_ps(moved);
    _mm_store_ss(w0, stored);
    _mm_store_ss(w1, _mm_shuffle_ps(stored, stored, 1));
  }
  MovePackedWeightsPlain(head - k, count - k, step + k, factor);
}

#endif  // __SSE2__

#ifdef VORN_WALK_KERNELS_AVX2

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Four links at a time in four double lanes, rounded to nearest as ToFloat does. (Gathering
// the four weights measured slower than loading them one by one into their lanes.)
__attribute__((target("avx2"))) void MovePackedWeightsAvx2(link* head, int32_t count,
                                                           const double* step, double factor) {
  const __m256d f = _mm256_set1_pd(factor);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    float* w0 = &(head - k)->Weight;
    float* w1 = w0 - floats_per_link;
    float* w2 = w1 - floats_per_link;
    float* w3 = w2 - floats_per_link;
    const __m128 w = _mm_setr_ps(*w0, *w1, *w2, *w3);
    const __m256d moved =
        _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(step + k), f), _mm256_cvtps_pd(w));
    const __m128 stored = _mm256_cvtpd_ps(moved);
    _mm_store_ss(w0, stored);
    const int lane1 = _mm_extract_ps(stored, 1);
    const int lane2 = _mm_extract_ps(stored, 2);
    const int lane3 = _mm_extract_ps(stored, 3);
    std::memcpy(w1, &lane1, sizeof(float));
    std::memcpy(w2, &lane2, sizeof(float));
    std::memcpy(w3, &lane3, sizeof(float));
  }
  for (; k + 2 <= count; k += 2) {
    float* w0 = &(head - k)->Weight;
    float* w1 = w0 - floats_per_link;
    const __m128d moved = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(step + k), _mm256_castpd256_pd128(f)),
                                     _mm_cvtps_pd(_mm_setr_ps(*w0, *w1, 0.0f, 0.0f)));
    const __m128 stored = _mm_cvtpd_ps(moved);
    _mm_store_ss(w0, stored);
    const int lane1 = _mm_extract_ps(stored, 1);
    std::memcpy(w1, &lane1, sizeof(float));
  }
  if (k < count) {
    link* l = head - k;
    l->Weight = ToFloat(step[k] * factor + l->Weight);
  }
  // The upper halves cleared before code without VEX encoding runs again, which would
  // otherwise wait on them at every instruction.
  _mm256_zeroupper();
}

#endif  // VORN_WALK_KERNELS_AVX2

}  // namespace

void SumSideBySide(const link* const* heads, const float* x, int32_t count, float* sums) {
#ifdef __SSE2__
  SumSideBySideSse2(heads, x, count, sums);
#else
  SumSideBySidePlain(heads, x, count, sums);
#endif
}

void MovePackedWeights(link* head, int32_t count, const double* step, double factor) {
#ifdef VORN_WALK_KERNELS_AVX2
  if (HasAvx2()) {
    MovePackedWeightsAvx2(head, count, step, factor);
    return;
  }
#endif
#ifdef __SSE2__
  MovePackedWeightsSse2(head, count, step, factor);
#else
  MovePackedWeightsPlain(head, count, step, factor);
#endif
}

}  // namespace vorn
