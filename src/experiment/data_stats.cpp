// Normalisation, principal components and the map's size.
#include "experiment/data_stats.h"

#include <algorithm>
#include <cmath>

namespace vorn {

feature_scaling ScalingOf(const data_table& table, map_normalise rule) {
  const int f = table.FeatureCount();
  const int64_t n = table.Rows();
  feature_scaling s{std::vector<double>(f, 0.0), std::vector<double>(f, 1.0)};
  if (rule == map_normalise::none || n == 0) return s;
  for (int k = 0; k < f; ++k) {
    double low = table.Value(0, k);
    double high = low;
    double sum = 0;
    for (int64_t r = 0; r < n; ++r) {
      const double x = table.Value(r, k);
      low = std::min(low, x);
      high = std::max(high, x);
      sum += x;
    }
    if (rule == map_normalise::range) {
      s.Offset[k] = low;
      s.Scale[k] = high > low ? high - low : 1.0;
      continue;
    }
    const double mean = sum / static_cast<double>(n);
    double squares = 0;
    for (int64_t r = 0; r < n; ++r)
      squares += (table.Value(r, k) - mean) * (table.Value(r, k) - mean);
    const double deviation = std::sqrt(squares / static_cast<double>(n));
    s.Offset[k] = mean;
    s.Scale[k] = deviation > 0 ? deviation : 1.0;
  }
  return s;
}

std::vector<float> NormalisedRows(const data_table& table, const feature_scaling& scaling) {
  const int f = table.FeatureCount();
  std::vector<float> rows(table.Values.size());
  for (std::size_t at = 0; at < rows.size(); ++at) {
    const std::size_t k = at % static_cast<std::size_t>(f);
    rows[at] = static_cast<float>((table.Values[at] - scaling.Offset[k]) / scaling.Scale[k]);
  }
  return rows;
}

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

principal_components PrincipalComponents(const float* values, int64_t rows, int features) {
  principal_components pc;
  const int f = features;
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
    pc.FirstValue = c.Times(pc.First)[0];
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
  pc.FirstValue = std::max(la, 0.0);
  pc.SecondValue = std::max(lb, 0.0);
  return pc;
}

map_size MapSizeFor(const data_map_options& o, int64_t rows, const principal_components& pc) {
  const double units = 5.0 * std::sqrt(static_cast<double>(rows));
  const double ratio =
      pc.FirstValue > 0 && pc.SecondValue > 0 ? std::sqrt(pc.FirstValue / pc.SecondValue) : 1.0;
  // Width over height on the grid's own scale: hexagonal rows lie sqrt(3)/2 apart.
  const double height = o.Grid == grid_shape::hexagonal ? std::sqrt(3.0) / 2.0 : 1.0;
  map_size size{o.Rows, o.Columns};
  if (size.Rows > 0 && size.Columns > 0) return size;
  if (size.Rows == 0 && size.Columns == 0) {
    const double r = std::sqrt(units / (ratio * height));
    size.Rows = static_cast<int>(std::lround(r));
    size.Columns = static_cast<int>(std::lround(units / std::max(r, 1.0)));
  } else if (size.Columns == 0) {
    size.Columns = static_cast<int>(std::lround(ratio * height * size.Rows));
  } else {
    size.Rows = static_cast<int>(std::lround(size.Columns / (ratio * height)));
  }
  size.Rows = std::max(size.Rows, 2);
  size.Columns = std::max(size.Columns, 2);
  // The one given stays; the chosen side gives way.
  const int64_t most =
      std::min<int64_t>(o.Rows > 0 || o.Columns > 0 ? max_map_cells : rows, max_map_cells);
  while (static_cast<int64_t>(size.Rows) * size.Columns > most) {
    int& side = o.Rows > 0                  ? size.Columns
                : o.Columns > 0             ? size.Rows
                : size.Columns >= size.Rows ? size.Columns
                                            : size.Rows;
    if (side <= 2) break;
    --side;
  }
  return size;
}

}  // namespace vorn
