#pragma once
// The floating-point flags a thread raised: an invalid operation, a division by zero or an
// overflow, the operations by which a number stops being finite (finite_check.h).

#include <cfenv>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vorn {

// The flags raised on this thread since they were last taken (cleared then); 0 for none.
inline int TakeThreadFloatFlags() {
#if defined(__SSE__)
  // The SSE status word alone: every float operation of ours is done there (x87 is never used).
  const unsigned csr = _mm_getcsr();
  constexpr unsigned raised = 0x01u | 0x04u | 0x08u;  // invalid, divide by zero, overflow
  if ((csr & raised) == 0) return 0;
  _mm_setcsr(csr & ~0x3Fu);
  return static_cast<int>(csr & raised);
#else
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised != 0) std::feclearexcept(FE_ALL_EXCEPT);
  return raised;
#endif
}

}  // namespace vorn
