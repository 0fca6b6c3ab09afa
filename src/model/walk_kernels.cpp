// The innermost loops of the whole-set walks and the map kernels: plain, in SSE2 lanes and in
// AVX2 lanes. The side-by-side loops load a few weights of each member's run at once (they lie
// side by side) and transpose them, so that each lane holds one member and takes its links in
// its own order; the movers work on the weights of one run in place.
#include "model/walk_kernels.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "model/floats.h"

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_WALK_KERNELS_AVX2 1
#endif

namespace vorn {

namespace {

// ---- The plain loops, which define every result.

void SumPlain(const link* const* heads, const float* x, int32_t count, float* sums) {
  for (int j = 0; j < side_by_side; ++j) {
    float s = sums[j];
    for (int32_t t = 0; t < count; ++t) s = s + x[t] * heads[j][-t].Weight;
    sums[j] = s;
  }
}

void DistancePlain(const link* const* heads, const float* x, int32_t count, float* sums) {
  for (int j = 0; j < side_by_side; ++j) {
    float s = sums[j];
    for (int32_t t = 0; t < count; ++t) {
      const float d = x[t] - heads[j][-t].Weight;
      s = s + d * d;
    }
    sums[j] = s;
  }
}

// The wide forms as the narrow ones taken one after the other.
template <side_by_side_loop narrow>
void WideByNarrow(const link* const* heads, const float* x, int32_t count, float* sums) {
  for (int g = 0; g < wide_side_by_side; g += side_by_side) narrow(heads + g, x, count, sums + g);
}

void MovePlain(link* head, int32_t count, const double* step, double factor) {
  for (int32_t k = 0; k < count; ++k) {
    link* l = head - k;
    l->Weight = ToFloat(step[k] * factor + l->Weight);
  }
}

void PullPlain(link* head, int32_t count, const float* x, float factor) {
  for (int32_t k = 0; k < count; ++k) {
    link* l = head - k;
    l->Weight = l->Weight + factor * (x[k] - l->Weight);
  }
}

// ---- Lanes, plain: member after member.

// The weight of member j's t-th link in lanes from `head` (walk_kernels.h).
inline const float* LaneWeight(const link* head, int32_t stride, int32_t t, int32_t j) {
  return &head->Weight - static_cast<std::ptrdiff_t>(t) * stride + j;
}
inline float* LaneWeight(link* head, int32_t stride, int32_t t, int32_t j) {
  return &head->Weight - static_cast<std::ptrdiff_t>(t) * stride + j;
}

template <bool distance>
void LanesPlain(const link* head, int32_t stride, const float* x, int32_t count, int32_t members,
                float* sums) {
  for (int32_t j = 0; j < members; ++j) {
    float s = sums[j];
    for (int32_t t = 0; t < count; ++t)
      s = Added<distance>(s, x[t], *LaneWeight(head, stride, t, j));
    sums[j] = s;
  }
}

void MoveLanesPlain(link* head, int32_t stride, int32_t count, int32_t members, const double* step,
                    const double* factor) {
  for (int32_t j = 0; j < members; ++j) {
    for (int32_t t = 0; t < count; ++t) {
      float* w = LaneWeight(head, stride, t, j);
      *w = ToFloat(step[t] * factor[j] + *w);
    }
  }
}

void PullLanesPlain(link* head, int32_t stride, int32_t count, int32_t members, const float* x,
                    const float* factor) {
  for (int32_t j = 0; j < members; ++j) {
    if (factor[j] == 0.0f) continue;
    for (int32_t t = 0; t < count; ++t) {
      float* w = LaneWeight(head, stride, t, j);
      *w = *w + factor[j] * (x[t] - *w);
    }
  }
}

// ---- Lanes in registers of the compiler's vectors, one body for every width: each wrapper
// below gives it its instruction set. Every lane rounds as the plain loop's operation does;
// the members left over, fewer than a register, go the plain way.

// The helpers are always inlined into the wrappers, so no call passes a vector and the warning
// that a vector argument's passing differs between instruction sets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
constexpr int lanes_of = static_cast<int>(sizeof(V) / sizeof(float));

// The registers of lanes, each with the doubles and the 32-bit integers of as many lanes, and
// the next narrower one, which takes the members a wider one leaves over (void: the plain loop).
using f4 = float __attribute__((vector_size(16)));
using f8 = float __attribute__((vector_size(32)));
using f16 = float __attribute__((vector_size(64)));
template <typename V>
struct lanes_kind;
template <>
struct lanes_kind<f4> {
  using D = double __attribute__((vector_size(32)));
  using I = int32_t __attribute__((vector_size(16)));
  using Narrower = void;
};
template <>
struct lanes_kind<f8> {
  using D = double __attribute__((vector_size(64)));
  using I = int32_t __attribute__((vector_size(32)));
  using Narrower = f4;
};
template <>
struct lanes_kind<f16> {
  using D = double __attribute__((vector_size(128)));
  using I = int32_t __attribute__((vector_size(64)));
  using Narrower = f8;
};

template <typename V>
[[gnu::always_inline]] inline V LoadLanes(const float* at) {
  V v;
  __builtin_memcpy(&v, at, sizeof v);
  return v;
}

template <typename V>
[[gnu::always_inline]] inline void StoreLanes(float* at, const V& v) {
  __builtin_memcpy(at, &v, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline V Broadcast(float value) {
  V v;
  for (int i = 0; i < lanes_of<V>; ++i) v[i] = value;
  return v;
}

// The bits of a register read as another of the same size (a register of floats as one of
// 32-bit integers, to select lanes by a comparison's mask, and back): copied, since reading one
// type through a reference to the other is not allowed.
template <typename To, typename From>
[[gnu::always_inline]] inline To SameBits(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  __builtin_memcpy(&to, &from, sizeof to);
  return to;
}

// The lanes of `a` where `mask` is set, of `b` elsewhere.
template <typename V, typename I>
[[gnu::always_inline]] inline V Selected(const I& mask, const V& a, const V& b) {
  return SameBits<V>((SameBits<I>(a) & mask) | (SameBits<I>(b) & ~mask));
}

template <bool distance, typename V>
[[gnu::always_inline]] inline V AddedLanes(const V& sum, const V& x, const V& w) {
  if (distance) {
    const V d = x - w;
    return sum + d * d;
  }
  return sum + x * w;
}

// Source after source, a register of members at a time, as a plain loop over the weights laid
// out source-major runs: each source's weights are read in the order they lie, and every
// member's sum still takes its links in its own order. The members go in tiles whose sums stay
// in the nearest cache.
constexpr int32_t lanes_tile = 2048;

template <typename V, bool distance>
[[gnu::always_inline]] inline void LanesBody(const link* head, int32_t stride, const float* x,
                                             int32_t count, int32_t members, float* sums) {
  constexpr int n = lanes_of<V>;
  const int32_t whole = members / n * n;
  for (int32_t tile = 0; tile < whole; tile += lanes_tile) {
    const int32_t end = std::min(whole, tile + lanes_tile);
    for (int32_t t = 0; t < count; ++t) {
      const V xt = Broadcast<V>(x[t]);
      const float* w = LaneWeight(head, stride, t, 0);
      for (int32_t j = tile; j < end; j += n)
        StoreLanes(sums + j, AddedLanes<distance>(LoadLanes<V>(sums + j), xt, LoadLanes<V>(w + j)));
    }
  }
  using Narrower = typename lanes_kind<V>::Narrower;
  if constexpr (std::is_void_v<Narrower>)
    LanesPlain<distance>(head + whole, stride, x, count, members - whole, sums + whole);
  else
    LanesBody<Narrower, distance>(head + whole, stride, x, count, members - whole, sums + whole);
}

// The movers too go source after source, a register of members at a time.
template <typename V>
[[gnu::always_inline]] inline void MoveLanesBody(link* head, int32_t stride, int32_t count,
                                                 int32_t members, const double* step,
                                                 const double* factor) {
  using D = typename lanes_kind<V>::D;
  constexpr int n = lanes_of<V>;
  const int32_t whole = members / n * n;
  for (int32_t t = 0; t < count; ++t) {
    D st;
    for (int i = 0; i < n; ++i) st[i] = step[t];
    float* w = LaneWeight(head, stride, t, 0);
    for (int32_t j = 0; j < whole; j += n) {
      D f;
      __builtin_memcpy(&f, factor + j, sizeof f);
      const D moved = st * f + __builtin_convertvector(LoadLanes<V>(w + j), D);
      StoreLanes(w + j, __builtin_convertvector(moved, V));
    }
  }
  using Narrower = typename lanes_kind<V>::Narrower;
  if constexpr (std::is_void_v<Narrower>)
    MoveLanesPlain(head + whole, stride, count, members - whole, step, factor + whole);
  else
    MoveLanesBody<Narrower>(head + whole, stride, count, members - whole, step, factor + whole);
}

// Every register of members moves, each lane by its factor or, when the factor is 0, not at all.
template <typename V>
[[gnu::always_inline]] inline void PullLanesBody(link* head, int32_t stride, int32_t count,
                                                 int32_t members, const float* x,
                                                 const float* factor) {
  using I = typename lanes_kind<V>::I;
  constexpr int n = lanes_of<V>;
  const int32_t whole = members / n * n;
  for (int32_t t = 0; t < count; ++t) {
    const V xt = Broadcast<V>(x[t]);
    float* at = LaneWeight(head, stride, t, 0);
    for (int32_t j = 0; j < whole; j += n) {
      const V f = LoadLanes<V>(factor + j);
      const I moving = f != V{};
      const V w = LoadLanes<V>(at + j);
      const V moved = w + f * (xt - w);
      StoreLanes(at + j, Selected(moving, moved, w));
    }
  }
  using Narrower = typename lanes_kind<V>::Narrower;
  if constexpr (std::is_void_v<Narrower>)
    PullLanesPlain(head + whole, stride, count, members - whole, x, factor + whole);
  else
    PullLanesBody<Narrower>(head + whole, stride, count, members - whole, x, factor + whole);
}

float SmallestPlain(const float* values, int32_t count) {
  float m = std::numeric_limits<float>::infinity();
  for (int32_t i = 0; i < count; ++i)
    if (values[i] < m) m = values[i];
  return m;
}

template <typename V>
[[gnu::always_inline]] inline float SmallestBody(const float* values, int32_t count) {
  using I = typename lanes_kind<V>::I;
  constexpr int n = lanes_of<V>;
  V m = Broadcast<V>(std::numeric_limits<float>::infinity());
  int32_t j = 0;
  for (; j + n <= count; j += n) {
    const V v = LoadLanes<V>(values + j);
    const I less = v < m;
    m = Selected(less, v, m);
  }
  float smallest = SmallestPlain(values + j, count - j);
  for (int i = 0; i < n; ++i)
    if (m[i] < smallest) smallest = m[i];
  return smallest;
}

void AddScaledPlain(float* sums, const float* values, float h, int32_t count) {
  for (int32_t k = 0; k < count; ++k) sums[k] = sums[k] + h * values[k];
}

template <typename V>
[[gnu::always_inline]] inline void AddScaledBody(float* sums, const float* values, float h,
                                                 int32_t count) {
  constexpr int n = lanes_of<V>;
  const V hv = Broadcast<V>(h);
  int32_t k = 0;
  for (; k + n <= count; k += n)
    StoreLanes(sums + k, LoadLanes<V>(sums + k) + hv * LoadLanes<V>(values + k));
  AddScaledPlain(sums + k, values + k, h, count - k);
}

// The lane kernels, the smallest and the scaled adder of one instruction set: `attributes` asks
// the compiler for it, V is its register of floats.
#define VORN_LANE_KERNELS(Name, attributes, V)                                                    \
  attributes void SumLanes##Name(const link* head, int32_t stride, const float* x, int32_t count, \
                                 int32_t members, float* sums) {                                  \
    LanesBody<V, false>(head, stride, x, count, members, sums);                                   \
  }                                                                                               \
  attributes void DistanceLanes##Name(const link* head, int32_t stride, const float* x,           \
                                      int32_t count, int32_t members, float* sums) {              \
    LanesBody<V, true>(head, stride, x, count, members, sums);                                    \
  }                                                                                               \
  attributes void MoveLanes##Name(link* head, int32_t stride, int32_t count, int32_t members,     \
                                  const double* step, const double* factor) {                     \
    MoveLanesBody<V>(head, stride, count, members, step, factor);                                 \
  }                                                                                               \
  attributes void PullLanes##Name(link* head, int32_t stride, int32_t count, int32_t members,     \
                                  const float* x, const float* factor) {                          \
    PullLanesBody<V>(head, stride, count, members, x, factor);                                    \
  }                                                                                               \
  attributes float Smallest##Name(const float* values, int32_t count) {                           \
    return SmallestBody<V>(values, count);                                                        \
  }                                                                                               \
  attributes void AddScaled##Name(float* sums, const float* values, float h, int32_t count) {     \
    AddScaledBody<V>(sums, values, h, count);                                                     \
  }

VORN_LANE_KERNELS(Sse2, , f4)

#ifdef __SSE2__

// ---- SSE2: four members to a register, two registers.

// The weights t0 to t0 + 3 of members j0 to j0 + 3: c[m] holds in lane j - j0 the weight of
// link t0 + 3 - m of member j (the loads run upward in memory, the links downward).
void LoadFour(const link* const* heads, int j0, int32_t t0, __m128* c) {
  for (int j = 0; j < 4; ++j) c[j] = _mm_loadu_ps(&(heads[j0 + j] - t0 - 3)->Weight);
  _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
}

// A lane's weight of link t of each of members j0 to j0 + 3, one load each.
__m128 FourWeights(const link* const* heads, int j0, int32_t t) {
  return _mm_setr_ps(heads[j0][-t].Weight, heads[j0 + 1][-t].Weight, heads[j0 + 2][-t].Weight,
                     heads[j0 + 3][-t].Weight);
}

template <bool distance>
__m128 Step4(__m128 s, __m128 xt, __m128 w) {
  if (distance) {
    const __m128 d = _mm_sub_ps(xt, w);
    return _mm_add_ps(s, _mm_mul_ps(d, d));
  }
  return _mm_add_ps(s, _mm_mul_ps(xt, w));
}

template <bool distance>
void SideBySideSse2(const link* const* heads, const float* x, int32_t count, float* sums) {
  static_assert(side_by_side == 8, "two registers of four floats");
  for (int j0 = 0; j0 < side_by_side; j0 += 4) {
    __m128 s = _mm_loadu_ps(sums + j0);
    int32_t t = 0;
    for (; t + 4 <= count; t += 4) {
      __m128 c[4];
      LoadFour(heads, j0, t, c);
      for (int m = 3; m >= 0; --m) s = Step4<distance>(s, _mm_set1_ps(x[t + 3 - m]), c[m]);
    }
    for (; t < count; ++t) s = Step4<distance>(s, _mm_set1_ps(x[t]), FourWeights(heads, j0, t));
    _mm_storeu_ps(sums + j0, s);
  }
}

// Four weights of a run from link k on, link k in lane 0.
__m128 RunWeights4(const link* head, int32_t k) {
  const __m128 w = _mm_loadu_ps(&(head - k - 3)->Weight);
  return _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 1, 2, 3));
}

void StoreRunWeights4(link* head, int32_t k, __m128 w) {
  _mm_storeu_ps(&(head - k - 3)->Weight, _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 1, 2, 3)));
}

// Each lane rounds to nearest as ToFloat does (an infinity beyond the range included).
void MoveSse2(link* head, int32_t count, const double* step, double factor) {
  const __m128d f = _mm_set1_pd(factor);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 w = RunWeights4(head, k);
    const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(step + k), f), _mm_cvtps_pd(w));
    const __m128d high =
        _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(step + k + 2), f), _mm_cvtps_pd(_mm_movehl_ps(w, w)));
    StoreRunWeights4(head, k, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
  }
  MovePlain(head - k, count - k, step + k, factor);
}

void PullSse2(link* head, int32_t count, const float* x, float factor) {
  const __m128 f = _mm_set1_ps(factor);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 w = RunWeights4(head, k);
    StoreRunWeights4(head, k, _mm_add_ps(w, _mm_mul_ps(f, _mm_sub_ps(_mm_loadu_ps(x + k), w))));
  }
  PullPlain(head - k, count - k, x + k, factor);
}

#endif  // __SSE2__

#ifdef VORN_WALK_KERNELS_AVX2

// ---- AVX2: eight members to a register. Only AVX2 is asked of the compiler, not FMA, so that
// no product is fused into its sum.

#define VORN_AVX2 __attribute__((target("avx2")))

// The weights t0 to t0 + 7 of the eight members: c[m] holds in lane j the weight of link
// t0 + 7 - m of member j.
VORN_AVX2 inline void LoadEight(const link* const* heads, int32_t t0, __m256* c) {
  __m256 r[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) r[j] = _mm256_loadu_ps(&(heads[j] - t0 - 7)->Weight);
  const __m256 a0 = _mm256_unpacklo_ps(r[0], r[1]);
  const __m256 a1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 a2 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 a3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 a4 = _mm256_unpacklo_ps(r[4], r[5]);
  const __m256 a5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 a6 = _mm256_unpacklo_ps(r[6], r[7]);
  const __m256 a7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 b0 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b1 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b2 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b3 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b4 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b5 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b6 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b7 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(3, 2, 3, 2));
  c[0] = _mm256_permute2f128_ps(b0, b4, 0x20);
  c[1] = _mm256_permute2f128_ps(b1, b5, 0x20);
  c[2] = _mm256_permute2f128_ps(b2, b6, 0x20);
  c[3] = _mm256_permute2f128_ps(b3, b7, 0x20);
  c[4] = _mm256_permute2f128_ps(b0, b4, 0x31);
  c[5] = _mm256_permute2f128_ps(b1, b5, 0x31);
  c[6] = _mm256_permute2f128_ps(b2, b6, 0x31);
  c[7] = _mm256_permute2f128_ps(b3, b7, 0x31);
}

VORN_AVX2 inline __m256 EightWeights(const link* const* heads, int32_t t) {
  return _mm256_setr_ps(heads[0][-t].Weight, heads[1][-t].Weight, heads[2][-t].Weight,
                        heads[3][-t].Weight, heads[4][-t].Weight, heads[5][-t].Weight,
                        heads[6][-t].Weight, heads[7][-t].Weight);
}

template <bool distance>
VORN_AVX2 inline __m256 Step8(__m256 s, __m256 xt, __m256 w) {
  if (distance) {
    const __m256 d = _mm256_sub_ps(xt, w);
    return _mm256_add_ps(s, _mm256_mul_ps(d, d));
  }
  return _mm256_add_ps(s, _mm256_mul_ps(xt, w));
}

VORN_AVX2 inline void LoadEightByFour(const link* const* heads, int32_t t0, __m256* c);

template <bool distance>
VORN_AVX2 void SideBySideAvx2(const link* const* heads, const float* x, int32_t count,
                              float* sums) {
  static_assert(side_by_side == 8, "one register of eight floats");
  __m256 s = _mm256_loadu_ps(sums);
  int32_t t = 0;
  for (; t + 8 <= count; t += 8) {
    __m256 c[8];
    LoadEight(heads, t, c);
#pragma GCC unroll 8
    for (int m = 7; m >= 0; --m) s = Step8<distance>(s, _mm256_set1_ps(x[t + 7 - m]), c[m]);
  }
  for (; t + 4 <= count; t += 4) {
    __m256 c[4];
    LoadEightByFour(heads, t, c);
    for (int m = 3; m >= 0; --m) s = Step8<distance>(s, _mm256_set1_ps(x[t + 3 - m]), c[m]);
  }
  for (; t < count; ++t) s = Step8<distance>(s, _mm256_set1_ps(x[t]), EightWeights(heads, t));
  _mm256_storeu_ps(sums, s);
  _mm256_zeroupper();
}

// Four weights (t0 to t0 + 3) of each of the eight members, as LoadEight gives eight: c[m] holds
// in lane j the weight of link t0 + 3 - m of member j.
VORN_AVX2 inline void LoadEightByFour(const link* const* heads, int32_t t0, __m256* c) {
  __m128 low[4];
  __m128 high[4];
  LoadFour(heads, 0, t0, low);
  LoadFour(heads, 4, t0, high);
  for (int m = 0; m < 4; ++m) c[m] = _mm256_set_m128(high[m], low[m]);
}

// Four groups of eight members, each its own running sums: while one group's sum waits on its
// last addition, the others' go on.
template <bool distance>
VORN_AVX2 void WideAvx2(const link* const* heads, const float* x, int32_t count, float* sums) {
  constexpr int groups = wide_side_by_side / side_by_side;
  __m256 s[groups];
  for (int g = 0; g < groups; ++g) s[g] = _mm256_loadu_ps(sums + 8 * g);
  int32_t t = 0;
  // Each step takes one link of every group, so that four additions are under way at once.
  for (; t + 8 <= count; t += 8) {
    __m256 c[groups][8];
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g) LoadEight(heads + 8 * g, t, c[g]);
#pragma GCC unroll 8
    for (int m = 7; m >= 0; --m) {
      const __m256 xt = _mm256_set1_ps(x[t + 7 - m]);
#pragma GCC unroll 4
      for (int g = 0; g < groups; ++g) s[g] = Step8<distance>(s[g], xt, c[g][m]);
    }
  }
  for (; t + 4 <= count; t += 4) {
    __m256 c[groups][4];
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g) LoadEightByFour(heads + 8 * g, t, c[g]);
#pragma GCC unroll 4
    for (int m = 3; m >= 0; --m) {
      const __m256 xt = _mm256_set1_ps(x[t + 3 - m]);
#pragma GCC unroll 4
      for (int g = 0; g < groups; ++g) s[g] = Step8<distance>(s[g], xt, c[g][m]);
    }
  }
  for (; t < count; ++t) {
    for (int g = 0; g < groups; ++g)
      s[g] = Step8<distance>(s[g], _mm256_set1_ps(x[t]), EightWeights(heads + 8 * g, t));
  }
  for (int g = 0; g < groups; ++g) _mm256_storeu_ps(sums + 8 * g, s[g]);
  _mm256_zeroupper();
}

VORN_AVX2 void SumWideAvx2(const link* const* heads, const float* x, int32_t count, float* sums) {
  WideAvx2<false>(heads, x, count, sums);
}

VORN_AVX2 void DistanceWideAvx2(const link* const* heads, const float* x, int32_t count,
                                float* sums) {
  WideAvx2<true>(heads, x, count, sums);
}

VORN_AVX2 void SumAvx2(const link* const* heads, const float* x, int32_t count, float* sums) {
  SideBySideAvx2<false>(heads, x, count, sums);
}

VORN_AVX2 void DistanceAvx2(const link* const* heads, const float* x, int32_t count, float* sums) {
  SideBySideAvx2<true>(heads, x, count, sums);
}

// Lanes in the opposite order: a run's links lie downward in memory.
VORN_AVX2 inline __m256 Reversed8(__m256 v) {
  return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// Eight links at a time in two registers of four doubles, rounded to nearest as ToFloat does.
VORN_AVX2 void MoveAvx2(link* head, int32_t count, const double* step, double factor) {
  const __m256d f = _mm256_set1_pd(factor);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    float* at = &(head - k - 7)->Weight;
    const __m256 w = Reversed8(_mm256_loadu_ps(at));
    const __m256d low = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(step + k), f),
                                      _mm256_cvtps_pd(_mm256_castps256_ps128(w)));
    const __m256d high = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(step + k + 4), f),
                                       _mm256_cvtps_pd(_mm256_extractf128_ps(w, 1)));
    const __m256 moved = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
    _mm256_storeu_ps(at, Reversed8(moved));
  }
  _mm256_zeroupper();
  MoveSse2(head - k, count - k, step + k, factor);
}

VORN_AVX2 void PullAvx2(link* head, int32_t count, const float* x, float factor) {
  const __m256 f = _mm256_set1_ps(factor);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    float* at = &(head - k - 7)->Weight;
    // The sources reversed instead of the weights: lane m is link k + 7 - m.
    const __m256 w = _mm256_loadu_ps(at);
    const __m256 xs = Reversed8(_mm256_loadu_ps(x + k));
    _mm256_storeu_ps(at, _mm256_add_ps(w, _mm256_mul_ps(f, _mm256_sub_ps(xs, w))));
  }
  _mm256_zeroupper();
  PullSse2(head - k, count - k, x + k, factor);
}

// ---- AVX-512: the movers sixteen weights at a time (the side-by-side loops stay AVX2's).

#define VORN_AVX512 __attribute__((target("avx512f")))

VORN_AVX512 inline __m512 Reversed16(__m512 v) {
  return _mm512_permutexvar_ps(
      _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), v);
}

VORN_AVX512 void MoveAvx512(link* head, int32_t count, const double* step, double factor) {
  const __m512d f = _mm512_set1_pd(factor);
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    float* at = &(head - k - 15)->Weight;
    const __m512 w = Reversed16(_mm512_loadu_ps(at));
    const __m512d low = _mm512_add_pd(_mm512_mul_pd(_mm512_loadu_pd(step + k), f),
                                      _mm512_cvtps_pd(_mm512_castps512_ps256(w)));
    const __m512d high = _mm512_add_pd(
        _mm512_mul_pd(_mm512_loadu_pd(step + k + 8), f),
        _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(w), 1))));
    const __m512 moved = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(low))),
                           _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1));
    _mm512_storeu_ps(at, Reversed16(moved));
  }
  _mm256_zeroupper();
  MoveAvx2(head - k, count - k, step + k, factor);
}

VORN_AVX512 void PullAvx512(link* head, int32_t count, const float* x, float factor) {
  const __m512 f = _mm512_set1_ps(factor);
  int32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    float* at = &(head - k - 15)->Weight;
    const __m512 w = _mm512_loadu_ps(at);
    const __m512 xs = Reversed16(_mm512_loadu_ps(x + k));
    _mm512_storeu_ps(at, _mm512_add_ps(w, _mm512_mul_ps(f, _mm512_sub_ps(xs, w))));
  }
  _mm256_zeroupper();
  PullAvx2(head - k, count - k, x + k, factor);
}

// The weights t0 to t0 + 15 of sixteen members: c[m] holds in lane j the weight of link
// t0 + 15 - m of member j.
VORN_AVX512 inline void LoadSixteen(const link* const* heads, int32_t t0, __m512* c) {
  __m512 r[16];
#pragma GCC unroll 16
  for (int j = 0; j < 16; ++j) r[j] = _mm512_loadu_ps(&(heads[j] - t0 - 15)->Weight);
  __m512 u[16];
#pragma GCC unroll 4
  for (int q = 0; q < 16; q += 4) {
    const __m512 t0v = _mm512_unpacklo_ps(r[q], r[q + 1]);
    const __m512 t1v = _mm512_unpackhi_ps(r[q], r[q + 1]);
    const __m512 t2v = _mm512_unpacklo_ps(r[q + 2], r[q + 3]);
    const __m512 t3v = _mm512_unpackhi_ps(r[q + 2], r[q + 3]);
    u[q] = _mm512_shuffle_ps(t0v, t2v, 0x44);
    u[q + 1] = _mm512_shuffle_ps(t0v, t2v, 0xEE);
    u[q + 2] = _mm512_shuffle_ps(t1v, t3v, 0x44);
    u[q + 3] = _mm512_shuffle_ps(t1v, t3v, 0xEE);
  }
  // u[4g + i] holds in its k-th quarter element 4k + i of rows 4g to 4g + 3.
  __m512 v[16];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    v[i] = _mm512_shuffle_f32x4(u[i], u[i + 4], 0x88);
    v[i + 4] = _mm512_shuffle_f32x4(u[i], u[i + 4], 0xDD);
    v[i + 8] = _mm512_shuffle_f32x4(u[i + 8], u[i + 12], 0x88);
    v[i + 12] = _mm512_shuffle_f32x4(u[i + 8], u[i + 12], 0xDD);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    c[i] = _mm512_shuffle_f32x4(v[i], v[i + 8], 0x88);
    c[i + 8] = _mm512_shuffle_f32x4(v[i], v[i + 8], 0xDD);
  }
}

template <bool distance>
VORN_AVX512 inline __m512 Step16(__m512 s, __m512 xt, __m512 w) {
  if (distance) {
    const __m512 d = _mm512_sub_ps(xt, w);
    return _mm512_add_ps(s, _mm512_mul_ps(d, d));
  }
  return _mm512_add_ps(s, _mm512_mul_ps(xt, w));
}

// Two groups of sixteen members, sixteen links a step; what is left, less than sixteen links
// each, goes the AVX2 way.
template <bool distance>
VORN_AVX512 void WideAvx512(const link* const* heads, const float* x, int32_t count, float* sums) {
  static_assert(wide_side_by_side == 32, "two registers of sixteen floats");
  __m512 s0 = _mm512_loadu_ps(sums);
  __m512 s1 = _mm512_loadu_ps(sums + 16);
  int32_t t = 0;
  for (; t + 16 <= count; t += 16) {
    __m512 c0[16];
    __m512 c1[16];
    LoadSixteen(heads, t, c0);
    LoadSixteen(heads + 16, t, c1);
#pragma GCC unroll 16
    for (int m = 15; m >= 0; --m) {
      const __m512 xt = _mm512_set1_ps(x[t + 15 - m]);
      s0 = Step16<distance>(s0, xt, c0[m]);
      s1 = Step16<distance>(s1, xt, c1[m]);
    }
  }
  _mm512_storeu_ps(sums, s0);
  _mm512_storeu_ps(sums + 16, s1);
  _mm256_zeroupper();
  if (t == count) return;
  const link* rest[wide_side_by_side];
  for (int j = 0; j < wide_side_by_side; ++j) rest[j] = heads[j] - t;
  WideAvx2<distance>(rest, x + t, count - t, sums);
}

VORN_AVX512 void SumWideAvx512(const link* const* heads, const float* x, int32_t count,
                               float* sums) {
  WideAvx512<false>(heads, x, count, sums);
}

VORN_AVX512 void DistanceWideAvx512(const link* const* heads, const float* x, int32_t count,
                                    float* sums) {
  WideAvx512<true>(heads, x, count, sums);
}

// ---- Lanes in AVX2 and AVX-512 registers.

VORN_LANE_KERNELS(Avx2, VORN_AVX2, f8)
VORN_LANE_KERNELS(Avx512, VORN_AVX512, f16)

#endif  // VORN_WALK_KERNELS_AVX2

// Every set this processor can run, the plain one first and the fastest last.
struct kernel_sets {
  walk_kernels sets[4];
  int count = 0;
};

const kernel_sets& Sets() {
  static const kernel_sets sets = [] {
    kernel_sets s;
    s.sets[s.count++] = {"plain",
                         SumPlain,
                         DistancePlain,
                         WideByNarrow<SumPlain>,
                         WideByNarrow<DistancePlain>,
                         MovePlain,
                         PullPlain,
                         LanesPlain<false>,
                         LanesPlain<true>,
                         MoveLanesPlain,
                         PullLanesPlain,
                         SmallestPlain,
                         AddScaledPlain};
#ifdef __SSE2__
    s.sets[s.count++] = {"SSE2",
                         SideBySideSse2<false>,
                         SideBySideSse2<true>,
                         WideByNarrow<SideBySideSse2<false>>,
                         WideByNarrow<SideBySideSse2<true>>,
                         MoveSse2,
                         PullSse2,
                         SumLanesSse2,
                         DistanceLanesSse2,
                         MoveLanesSse2,
                         PullLanesSse2,
                         SmallestSse2,
                         AddScaledSse2};
#endif
#ifdef VORN_WALK_KERNELS_AVX2
    if (__builtin_cpu_supports("avx2"))
      s.sets[s.count++] = {
          "AVX2",        SumAvx2,      DistanceAvx2, SumWideAvx2,       DistanceWideAvx2,
          MoveAvx2,      PullAvx2,     SumLanesAvx2, DistanceLanesAvx2, MoveLanesAvx2,
          PullLanesAvx2, SmallestAvx2, AddScaledAvx2};
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f"))
      s.sets[s.count++] = {"AVX-512",           SumAvx2,         DistanceAvx2,    SumWideAvx512,
                           DistanceWideAvx512,  MoveAvx512,      PullAvx512,      SumLanesAvx512,
                           DistanceLanesAvx512, MoveLanesAvx512, PullLanesAvx512, SmallestAvx512,
                           AddScaledAvx512};
#endif
    return s;
  }();
  return sets;
}

}  // namespace

const walk_kernels& WalkKernels() {
  static const walk_kernels& fastest = Sets().sets[Sets().count - 1];
  return fastest;
}

int WalkKernelSets() { return Sets().count; }

const walk_kernels& WalkKernelSet(int n) { return Sets().sets[n]; }

}  // namespace vorn
