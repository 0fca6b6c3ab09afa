// Turning doubles into floats: the nearest float, infinity beyond the range, NaN kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "model/model.h"

namespace vorn {
namespace {

struct to_float_case {
  double value;
  float result;
};

std::ostream& operator<<(std::ostream& os, const to_float_case& c) { return os << c.value; }

class ToFloatTest : public ::testing::TestWithParam<to_float_case> {};

constexpr float largest = std::numeric_limits<float>::max();
constexpr float inf = std::numeric_limits<float>::infinity();
// Halfway between the largest float and 2^128, where rounding to nearest reaches infinity.
constexpr double halfway = 0x1.ffffffp127;

TEST_P(ToFloatTest, GivesTheNearestFloatAndInfinityFarBeyondTheRange) {
  const to_float_case c = GetParam();
  EXPECT_EQ(ToFloat(c.value), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ToFloatTest,
    ::testing::Values(
        to_float_case{0.1, 0.1f}, to_float_case{-2.5, -2.5f}, to_float_case{1e30, 1e30f},
        to_float_case{1e-50, 0.0f}, to_float_case{largest, largest},
        // The shortest text of the largest float lies just beyond it: still the largest.
        to_float_case{3.4028235e38, largest}, to_float_case{-3.4028235e38, -largest},
        to_float_case{std::nextafter(halfway, 0.0), largest}, to_float_case{halfway, inf},
        to_float_case{-halfway, -inf}, to_float_case{1e39, inf}, to_float_case{-1e300, -inf},
        to_float_case{std::numeric_limits<double>::max(), inf}, to_float_case{inf, inf},
        to_float_case{-inf, -inf}));

TEST(ToFloatNaN, PassesThrough) {
  EXPECT_TRUE(std::isnan(ToFloat(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace vorn
