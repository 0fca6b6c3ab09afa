#pragma once
// Storing a double into a float feature, weight or parameter. A double beyond the float range
// has no float to convert to, so it is not left to the conversion.

#include <limits>

namespace vorn {

// The float nearest to `value`, as the hardware rounds to nearest: a value at least half a step
// (of the largest floats) beyond the largest float becomes an infinity of its sign, one nearer
// becomes the largest float of its sign. Infinities and NaN pass through.
inline float ToFloat(double value) {
  constexpr float largest = std::numeric_limits<float>::max();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  // Halfway between the largest float and 2^128; a tie rounds to the even 2^128, so upward.
  constexpr double halfway = 0x1.ffffffp127;
  if (value >= halfway) return infinity;
  if (value <= -halfway) return -infinity;
  if (value > static_cast<double>(largest)) return largest;
  if (value < -static_cast<double>(largest)) return -largest;
  return static_cast<float>(value);
}

}  // namespace vorn
