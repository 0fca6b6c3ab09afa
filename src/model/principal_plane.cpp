// The first two principal components by subspace iteration.
#include "model/principal_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorn {

namespace {

using vector = std::vector<double>;

double Dot(const double* a, const double* b, std::size_t n) {
  double s = 0;
  for (std::size_t k = 0; k < n; ++k) s += a[k] * b[k];
  return s;
}

double Dot(const vector& a, const vector& b) { return Dot(a.data(), b.data(), a.size()); }

// Scales v to length 1; false (v left alone) when it has none to speak of.
bool Normalise(vector& v) {
  const double length = std::sqrt(Dot(v, v));
  if (!(length > 1e-300)) return false;
  for (double& x : v) x /= length;
  return true;
}

// The covariance times a vector, from the covariance itself for a few hundred features, else
// from the rows (two passes over them).
class covariance {
 public:
  covariance(const float* values, int64_t rows, int features, const vector& mean)
      : values_(values), rows_(rows), f_(features), mean_(mean) {
    if (f_ > max_matrix_features) return;
    matrix_.assign(static_cast<std::size_t>(f_) * f_, 0.0);
    vector x(f_);
    for (int64_t r = 0; r < rows_; ++r) {
      Centred(r, x);
      for (int i = 0; i < f_; ++i) {
        double* row = matrix_.data() + static_cast<std::size_t>(i) * f_;
        for (int j = i; j < f_; ++j) row[j] += x[i] * x[j];
      }
    }
    for (int i = 0; i < f_; ++i) {
      for (int j = i; j < f_; ++j) {
        const double c = matrix_[i * static_cast<std::size_t>(f_) + j] / static_cast<double>(rows_);
        matrix_[i * static_cast<std::size_t>(f_) + j] = c;
        matrix_[j * static_cast<std::size_t>(f_) + i] = c;
      }
    }
  }

  vector Times(const vector& v) const {
    vector out(f_, 0.0);
    if (!matrix_.empty()) {
      for (int i = 0; i < f_; ++i)
        out[i] = Dot(v.data(), matrix_.data() + static_cast<std::size_t>(i) * f_, v.size());
      return out;
    }
    vector x(f_);
    for (int64_t r = 0; r < rows_; ++r) {
      Centred(r, x);
      const double along = Dot(x, v);
      for (int k = 0; k < f_; ++k) out[k] += along * x[k];
    }
    for (double& y : out) y /= static_cast<double>(rows_);
    return out;
  }

  bool FromMatrix() const { return !matrix_.empty(); }

 private:
  static constexpr int max_matrix_features = 1500;  // 18 MB of doubles

  void Centred(int64_t r, vector& x) const {
    const float* row = values_ + r * f_;
    for (int k = 0; k < f_; ++k) x[k] = static_cast<double>(row[k]) - mean_[k];
  }

  const float* values_;
  int64_t rows_;
  int f_;
  const vector& mean_;
  vector matrix_;
};

// The largest entry in magnitude made positive.
void FixSign(vector& v) {
  std::size_t largest = 0;
  for (std::size_t k = 1; k < v.size(); ++k)
    if (std::fabs(v[k]) > std::fabs(v[largest])) largest = k;
  if (!v.empty() && v[largest] < 0)
    for (double& x : v) x = -x;
}

// Any unit vector at right angles to `first`: the unit vector of the smallest entry of `first`,
// less its part along `first`.
vector AtRightAngles(const vector& first) {
  std::size_t smallest = 0;
  for (std::size_t k = 1; k < first.size(); ++k)
    if (std::fabs(first[k]) < std::fabs(first[smallest])) smallest = k;
  vector v(first.size(), 0.0);
  v[smallest] = 1.0;
  const double along = Dot(v, first);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] -= along * first[k];
  Normalise(v);
  return v;
}

// One step of subspace iteration with its Rayleigh-Ritz rotation: (a, b) become the covariance's
// best two directions in the plane of A a and A b, larger first. The eigenvalues come back.
void IterationStep(const covariance& c, vector& a, vector& b, double* la, double* lb) {
  vector u = c.Times(a);
  vector w = c.Times(b);
  if (!Normalise(u)) u = a;
  const double along = Dot(u, w);
  for (std::size_t k = 0; k < w.size(); ++k) w[k] -= along * u[k];
  if (!Normalise(w)) w = AtRightAngles(u);
  const vector cu = c.Times(u);
  const vector cw = c.Times(w);
  const double p = Dot(u, cu);
  const double q = Dot(u, cw);
  const double r = Dot(w, cw);
  // The 2 x 2 symmetric [[p, q], [q, r]]: its eigenvalues and the larger one's angle.
  const double mid = (p + r) / 2;
  const double half = std::sqrt((p - r) * (p - r) / 4 + q * q);
  const double angle = 0.5 * std::atan2(2 * q, p - r);
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  for (std::size_t k = 0; k < a.size(); ++k) {
    a[k] = cs * u[k] + sn * w[k];
    b[k] = -sn * u[k] + cs * w[k];
  }
  *la = mid + half;
  *lb = mid - half;
}

// How far a direction moved: the length of its change, whichever way it points.
double Moved(const vector& now, const vector& before) {
  const double sign = Dot(now, before) < 0 ? -1.0 : 1.0;
  double s = 0;
  for (std::size_t k = 0; k < now.size(); ++k)
    s += (now[k] - sign * before[k]) * (now[k] - sign * before[k]);
  return std::sqrt(s);
}

}  // namespace

double principal_plane::Along(const std::vector<double>& axis, const double* values) const {
  double sum = 0.0;
  for (std::size_t i = 0; i < Mean.size(); ++i) sum += (values[i] - Mean[i]) * axis[i];
  return sum;
}

principal_plane PrincipalPlane(const float* values, int64_t rows, int32_t columns) {
  principal_plane pc;
  const int f = columns;
  pc.Mean.assign(f, 0.0);
  pc.First.assign(f, 0.0);
  pc.Second.assign(f, 0.0);
  if (rows <= 0 || f <= 0) return pc;
  for (int64_t r = 0; r < rows; ++r)
    for (int k = 0; k < f; ++k) pc.Mean[k] += values[r * f + k];
  for (double& m : pc.Mean) m /= static_cast<double>(rows);
  const covariance c(values, rows, f, pc.Mean);
  if (f == 1) {
    pc.First[0] = 1.0;
    pc.FirstVariance = c.Times(pc.First)[0];
    return pc;
  }
  // From the feature of largest variance.
  vector variance(f, 0.0);
  for (int64_t r = 0; r < rows; ++r) {
    for (int k = 0; k < f; ++k) {
      const double d = values[r * f + k] - pc.Mean[k];
      variance[k] += d * d;
    }
  }
  // Rows all alike have no direction of variance: the first two unit vectors stand for one.
  if (std::none_of(variance.begin(), variance.end(), [](double v) { return v > 0.0; })) {
    pc.First[0] = 1.0;
    pc.Second[1] = 1.0;
    return pc;
  }
  const auto top = std::max_element(variance.begin(), variance.end()) - variance.begin();
  vector a(f, 1e-3);
  a[top] = 1.0;
  Normalise(a);
  vector b = AtRightAngles(a);
  const int most = c.FromMatrix() ? 2000 : 300;
  double la = 0;
  double lb = 0;
  for (int step = 0; step < most; ++step) {
    const vector old_a = a;
    const vector old_b = b;
    IterationStep(c, a, b, &la, &lb);
    if (std::max(Moved(a, old_a), Moved(b, old_b)) < 1e-13) break;
  }
  FixSign(a);
  FixSign(b);
  pc.First = a;
  pc.Second = b;
  pc.FirstVariance = std::max(la, 0.0);
  pc.SecondVariance = std::max(lb, 0.0);
  return pc;
}

}  // namespace vorn
