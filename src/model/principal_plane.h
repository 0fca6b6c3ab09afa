#pragma once
// The plane of a table's first two principal components: the two directions along which its
// rows vary most, with how much they vary along each. A view that must show rows of many
// values in two dimensions (the weight space of a map) projects them onto it; a map whose
// shape follows its data reads the ratio of the two variances.
//
// The table is Rows rows of Columns values, row after row. The variances are the population
// ones (divided by Rows), and the directions the covariance's eigenvectors, found by subspace
// iteration with a Rayleigh-Ritz rotation in the plane at each step, from the column of largest
// variance; the covariance is made once for up to 1500 columns, and applied row by row beyond.
// The iteration ends when neither direction moves by 1e-13, or after 2000 steps (300 row by
// row). Each direction is a unit vector whose entry of largest magnitude is positive (the first
// such entry on a tie), so the same table always gives the same plane.

#include <cstdint>
#include <vector>

namespace vorn {

struct principal_plane {
  std::vector<double> Mean;    // each column's mean
  std::vector<double> First;   // the direction of largest variance (unit length)
  std::vector<double> Second;  // the next, orthogonal to First; zeros for a table of one column
  double FirstVariance = 0.0;  // the variance of the rows along First
  double SecondVariance = 0.0;

  // How far along axis (First or Second) from the mean a row of Columns values lies.
  double Along(const std::vector<double>& axis, const double* values) const;
};

// REQUIRES: rows >= 1, columns >= 1, values holds rows x columns floats. A table whose rows are
// all the same has no direction of variance: First and Second are then the first two unit
// vectors, with variances 0.
principal_plane PrincipalPlane(const float* values, int64_t rows, int32_t columns);

}  // namespace vorn
