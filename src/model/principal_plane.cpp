// The first two principal components by orthogonal iteration.
#include "model/principal_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorn {

namespace {

// The iteration stops when neither direction turns by more than this (1 - |cos|) in a step, or
// after a number of steps (directions of equal variance never settle, and need not): at most
// max_steps, and fewer for a large table, so that the steps read about step_budget values.
constexpr double settled = 1e-15;
constexpr int min_steps = 30;
constexpr int max_steps = 500;
constexpr double step_budget = 4e8;

using vector = std::vector<double>;

double Dot(const vector& a, const vector& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// a scaled to unit length; false (a left alone) when it has none.
bool Normalise(vector& a) {
  const double length = std::sqrt(Dot(a, a));
  if (!(length > 0.0) || !std::isfinite(length)) return false;
  for (double& x : a) x /= length;
  return true;
}

// The covariance times a and times b, one pass over the rows: C v = sum (x - m)((x - m) . v) / n.
void Covariance(const float* values, int32_t rows, const vector& mean, const vector& a,
                const vector& b, vector* ca, vector* cb) {
  const std::size_t d = mean.size();
  ca->assign(d, 0.0);
  cb->assign(d, 0.0);
  vector centred(d);
  for (int32_t r = 0; r < rows; ++r) {
    const float* row = values + static_cast<std::size_t>(r) * d;
    double along_a = 0.0, along_b = 0.0;
    for (std::size_t i = 0; i < d; ++i) {
      centred[i] = row[i] - mean[i];
      along_a += centred[i] * a[i];
      along_b += centred[i] * b[i];
    }
    for (std::size_t i = 0; i < d; ++i) {
      (*ca)[i] += centred[i] * along_a;
      (*cb)[i] += centred[i] * along_b;
    }
  }
  for (std::size_t i = 0; i < d; ++i) {
    (*ca)[i] /= rows;
    (*cb)[i] /= rows;
  }
}

// b made orthogonal to the unit vector a, then unit length; false when nothing of it is left
// but rounding (less than a millionth of its length).
bool Orthonormalise(const vector& a, vector& b) {
  const double before = std::sqrt(Dot(b, b));
  const double along = Dot(a, b);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] -= along * a[i];
  if (!(std::sqrt(Dot(b, b)) > 1e-6 * before)) return false;
  return Normalise(b);
}

void SignByLargest(vector& a) {
  std::size_t largest = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (std::fabs(a[i]) > std::fabs(a[largest])) largest = i;
  if (!a.empty() && a[largest] < 0)
    for (double& x : a) x = -x;
}

// The start: the unit vectors of the two columns of largest variance, tilted a little towards
// every other column so that no direction of the data is orthogonal to both.
void Start(const vector& variance, vector* a, vector* b) {
  const std::size_t d = variance.size();
  std::size_t first = 0;
  for (std::size_t i = 1; i < d; ++i)
    if (variance[i] > variance[first]) first = i;
  std::size_t second = first == 0 ? 1 : 0;
  for (std::size_t i = 0; i < d; ++i)
    if (i != first && variance[i] > variance[second]) second = i;
  a->assign(d, 0.0);
  b->assign(d, 0.0);
  for (std::size_t i = 0; i < d; ++i) {
    (*a)[i] = 1e-3 / static_cast<double>(i + 1);
    (*b)[i] = (i % 2 == 0 ? 1e-3 : -1e-3) / static_cast<double>(i + 2);
  }
  (*a)[first] = 1.0;
  if (d > 1) (*b)[second] = 1.0;
}

}  // namespace

double principal_plane::Along(const std::vector<double>& axis, const double* values) const {
  double sum = 0.0;
  for (std::size_t i = 0; i < Mean.size(); ++i) sum += (values[i] - Mean[i]) * axis[i];
  return sum;
}

principal_plane PrincipalPlane(const float* values, int32_t rows, int32_t columns) {
  principal_plane plane;
  const auto d = static_cast<std::size_t>(columns);
  plane.Mean.assign(d, 0.0);
  vector variance(d, 0.0);
  for (int32_t r = 0; r < rows; ++r)
    for (std::size_t i = 0; i < d; ++i) plane.Mean[i] += values[r * d + i];
  for (double& m : plane.Mean) m /= rows;
  for (int32_t r = 0; r < rows; ++r)
    for (std::size_t i = 0; i < d; ++i) {
      const double x = values[r * d + i] - plane.Mean[i];
      variance[i] += x * x / rows;
    }
  plane.First.assign(d, 0.0);
  plane.Second.assign(d, 0.0);
  if (!std::any_of(variance.begin(), variance.end(), [](double v) { return v > 0.0; })) {
    plane.First[0] = 1.0;
    if (d > 1) plane.Second[1] = 1.0;
    return plane;
  }
  vector a, b, ca, cb;
  Start(variance, &a, &b);
  Normalise(a);
  if (d > 1) Orthonormalise(a, b);
  const double values_read = static_cast<double>(rows) * static_cast<double>(d);
  const int steps = std::clamp(static_cast<int>(step_budget / values_read), min_steps, max_steps);
  for (int step = 0; step < steps; ++step) {
    Covariance(values, rows, plane.Mean, a, b, &ca, &cb);
    if (!Normalise(ca)) break;
    // Along a table of rank one the covariance leaves nothing of b beside a: b is then the old
    // one turned orthogonal to the new a, or any unit vector that is.
    for (std::size_t i = 0; d > 1 && !Orthonormalise(ca, cb) && i <= d; ++i) {
      cb = i == 0 ? b : vector(d, 0.0);
      if (i > 0) cb[i - 1] = 1.0;
    }
    const bool still =
        1.0 - std::fabs(Dot(a, ca)) < settled && (d == 1 || 1.0 - std::fabs(Dot(b, cb)) < settled);
    a = ca;
    if (d > 1) b = cb;
    if (still) break;
  }
  // The best pair within the plane found: the eigenvectors of the covariance restricted to it.
  Covariance(values, rows, plane.Mean, a, d > 1 ? b : a, &ca, &cb);
  const double haa = Dot(a, ca), hab = d > 1 ? Dot(a, cb) : 0.0, hbb = d > 1 ? Dot(b, cb) : 0.0;
  const double angle = 0.5 * std::atan2(2.0 * hab, haa - hbb);
  const double c = std::cos(angle), s = std::sin(angle);
  for (std::size_t i = 0; i < d; ++i) {
    plane.First[i] = c * a[i] + (d > 1 ? s * b[i] : 0.0);
    if (d > 1) plane.Second[i] = -s * a[i] + c * b[i];
  }
  plane.FirstVariance = c * c * haa + 2 * c * s * hab + s * s * hbb;
  plane.SecondVariance = d > 1 ? s * s * haa - 2 * c * s * hab + c * c * hbb : 0.0;
  SignByLargest(plane.First);
  SignByLargest(plane.Second);
  return plane;
}

}  // namespace vorn
