// The principal plane against tables whose covariance is known by construction: the eight
// corners of a box of half-sides 3, 2 and 1 turned into chosen axes have exactly those axes as
// their principal directions, with variances 9, 4 and 1.

#include "model/principal_plane.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

using axis = std::array<double, 3>;

double Dot(const std::vector<double>& a, const axis& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The corners m + 3 a u + 2 b v + c w for a, b, c in {-1, 1}.
std::vector<float> Box(const axis& m, const axis& u, const axis& v, const axis& w) {
  std::vector<float> rows;
  for (int a = -1; a <= 1; a += 2)
    for (int b = -1; b <= 1; b += 2)
      for (int c = -1; c <= 1; c += 2)
        for (int i = 0; i < 3; ++i)
          rows.push_back(static_cast<float>(m[i] + 3 * a * u[i] + 2 * b * v[i] + c * w[i]));
  return rows;
}

TEST(PrincipalPlaneTest, FindsTheKnownAxesAndVariances) {
  const double r = 1 / std::sqrt(2.0), t = 1 / std::sqrt(3.0), k = 1 / std::sqrt(6.0);
  struct box_case {
    const char* Name;
    axis U, V, W;
  };
  const box_case cases[] = {
      {"the coordinate axes, largest last", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"turned about z", {r, r, 0}, {-r, r, 0}, {0, 0, 1}},
      {"turned every way", {t, t, t}, {r, -r, 0}, {k, k, -2 * k}},
  };
  for (const box_case& c : cases) {
    const std::vector<float> rows = Box({10, -4, 0.5}, c.U, c.V, c.W);
    const principal_plane p = PrincipalPlane(rows.data(), 8, 3);
    EXPECT_NEAR(p.Mean[0], 10, 1e-6) << c.Name;
    EXPECT_NEAR(p.Mean[1], -4, 1e-6) << c.Name;
    EXPECT_NEAR(p.FirstVariance, 9, 1e-5) << c.Name;
    EXPECT_NEAR(p.SecondVariance, 4, 1e-5) << c.Name;
    EXPECT_NEAR(std::fabs(Dot(p.First, c.U)), 1, 1e-9) << c.Name;
    EXPECT_NEAR(std::fabs(Dot(p.Second, c.V)), 1, 1e-9) << c.Name;
    // The sign: each direction's entry of largest magnitude is positive.
    for (const auto* d : {&p.First, &p.Second}) {
      double largest = 0;
      for (double x : *d)
        if (std::fabs(x) > std::fabs(largest)) largest = x;
      EXPECT_GT(largest, 0) << c.Name;
    }
    // Along: the first corner lies 3 from the mean along First, 2 along Second.
    const double corner[] = {rows[0], rows[1], rows[2]};
    const double first = p.Along(p.First, corner);
    const double second = p.Along(p.Second, corner);
    EXPECT_NEAR(std::fabs(first), 3, 1e-5) << c.Name;
    EXPECT_NEAR(std::fabs(second), 2, 1e-5) << c.Name;
  }
}

TEST(PrincipalPlaneTest, NarrowAndFlatTables) {
  // One column: its own direction, no second.
  const float one[] = {1, 2, 3, 6};
  principal_plane p = PrincipalPlane(one, 4, 1);
  EXPECT_EQ(p.First, std::vector<double>{1.0});
  EXPECT_EQ(p.Second, std::vector<double>{0.0});
  EXPECT_NEAR(p.FirstVariance, 3.5, 1e-12);
  EXPECT_EQ(p.SecondVariance, 0.0);

  // Two columns on a line: the line's direction, then its normal with no variance.
  const float line[] = {0, 0, 1, 2, 2, 4, 3, 6};
  p = PrincipalPlane(line, 4, 2);
  EXPECT_NEAR(p.First[0], 1 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(p.First[1], 2 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(std::fabs(p.Second[0]), 2 / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(p.SecondVariance, 0, 1e-9);

  // Rows all alike: the first two unit vectors, no variance.
  const float same[] = {5, 5, 5, 5, 5, 5};
  p = PrincipalPlane(same, 2, 3);
  EXPECT_EQ(p.First, (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(p.Second, (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(p.FirstVariance, 0.0);
}

}  // namespace
}  // namespace vorn
