// What a plot's chart keeps, and its SVG picture.
#include "batch/chart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "batch/file_table.h"
#include "batch/plot_table.h"
#include "model/limits.h"

namespace vorn {

namespace {

struct chart {
  bool Open = false;
  std::string Title;
  std::vector<std::string> XNames, YNames;
  std::vector<bool> XIsTime;  // bound to the plot's own time counter
  bool Points = false;
  double XLower = 0, XUpper = 0, YLower = 0, YUpper = 0;  // as typed
  int64_t Steps = 0;                                      // steps since the plot opened
  int64_t Stride = 1;   // one step in Stride is kept; a power of two, so a mask finds them
  size_t Capacity = 1;  // kept steps at most
  // Kept rows, row r of step r x Stride: a row is kept when its step is a multiple of Stride,
  // and thinning keeps rows 0, 2, 4, ... as Stride doubles.
  size_t Kept = 0;
  std::vector<float> Values;  // per kept row: the X values, then the Y values

  size_t Width() const { return XNames.size() + YNames.size(); }
  size_t Rows() const { return Kept; }
};

chart charts[max_plots];

bool IsPlot(int p) { return p >= 0 && p < max_plots; }

std::string NameOr(const std::string& name, const char* axis, int s) {
  return name.empty() ? std::string(axis) + std::to_string(s + 1) : name;
}

// Every second kept row, from the first.
void Thin(chart& c) {
  const size_t width = c.Width();
  size_t kept = 0;
  for (size_t row = 0; row < c.Rows(); row += 2, ++kept) {
    std::copy_n(c.Values.begin() + static_cast<ptrdiff_t>(row * width), width,
                c.Values.begin() + static_cast<ptrdiff_t>(kept * width));
  }
  c.Kept = kept;
  c.Values.resize(kept * width);
  c.Stride *= 2;
}

// ---- the picture ----

// The SVG's page: the plot area, with room for numbers on the left and below and the legend on
// the right.
constexpr double page_w = 860, page_h = 520;
constexpr double area_left = 80, area_top = 50, area_right = 620, area_bottom = 440;
constexpr const char* colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
constexpr const char* dashes[] = {"", "8 4", "2 3", "8 3 2 3", "12 4"};

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 takes no control characters but tab, newline and return.
        out +=
            (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ? '?' : c;
    }
  }
  return out;
}

std::string Number(double v, const char* format = "%.1f") {
  char text[40];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

struct range {
  double Low = std::numeric_limits<double>::infinity();
  double High = -std::numeric_limits<double>::infinity();
  void Take(double v) {
    if (!std::isfinite(v)) return;
    Low = std::min(Low, v);
    High = std::max(High, v);
  }
  // A range that can be drawn: a single value gets room around it, none gives 0 .. 1.
  void Settle() {
    if (Low > High) Low = 0, High = 1;
    if (Low == High) Low -= 1, High += 1;
  }
};

// Round tick positions (1, 2 or 5 times a power of ten apart), about five to ten of them.
std::vector<double> Ticks(const range& r, double* step_out) {
  const double raw = (r.High - r.Low) / 6;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= raw) break;
  }
  std::vector<double> ticks;
  for (double t = std::ceil(r.Low / step) * step; t <= r.High + step * 1e-9; t += step) {
    ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
  }
  *step_out = step;
  return ticks;
}

std::string TickText(double v, double step) {
  // As many decimals as the step needs, no more.
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  if (std::fabs(v) >= 1e7 || (v != 0 && std::fabs(v) < 1e-6)) return Number(v, "%.3g");
  char format[8];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  return Number(v, format);
}

}  // namespace

void StartChart(int p) {
  if (!IsPlot(p)) return;
  chart& c = charts[p];
  c = chart{};
  c.Open = true;
  c.Title = plot_name_array[p];
  for (int s = 0; s < plot_axis_slots && plot_parameter_pointers_array_x[s][p] != nullptr; ++s) {
    const bool time = plot_parameter_pointers_array_x[s][p] == &plot_counter_array[p];
    c.XNames.push_back(NameOr(BoundName(0, s, p), time ? "time" : "X", s));
    c.XIsTime.push_back(time);
  }
  for (int s = 0; s < plot_axis_slots && plot_parameter_pointers_array_y[s][p] != nullptr; ++s) {
    c.YNames.push_back(NameOr(BoundName(1, s, p), "Y", s));
  }
  c.Points = plot_point[p] == 1;
  c.XLower = X_min[p];
  c.XUpper = X_max[p];
  c.YLower = -double{Y_min[p]};
  c.YUpper = -double{Y_max[p]};
  const int64_t pairs = std::max<int64_t>(1, int64_t(c.XNames.size()) * int64_t(c.YNames.size()));
  c.Capacity = static_cast<size_t>(std::max<int64_t>(2, chart_points / pairs));
  // Room for every row it may keep (one more, before thinning), taken now: a step adds to the
  // rows without moving them, and memory is only touched as the rows come.
  c.Values.reserve((c.Capacity + 1) * c.Width());
}

void KeepChartStep(int p) {
  if (!IsPlot(p) || !charts[p].Open) return;
  chart& c = charts[p];
  const int64_t step = c.Steps++;
  if ((step & (c.Stride - 1)) != 0) return;
  ++c.Kept;
  for (size_t s = 0; s < c.XNames.size(); ++s) {
    c.Values.push_back(c.XIsTime[s] ? static_cast<float>(step)
                                    : *plot_parameter_pointers_array_x[s][p]);
  }
  for (size_t s = 0; s < c.YNames.size(); ++s) {
    c.Values.push_back(*plot_parameter_pointers_array_y[s][p]);
  }
  if (c.Rows() > c.Capacity) Thin(c);
}

int64_t ChartSteps(int p) { return IsPlot(p) ? charts[p].Steps : 0; }
int64_t ChartKeptSteps(int p) { return IsPlot(p) ? static_cast<int64_t>(charts[p].Rows()) : 0; }

namespace {

// The ranges a chart's axes show. X: what the steps reached, or the bounds typed when nothing has
// been kept; Y: the bounds typed, widened to every value kept.
struct chart_scale {
  range X, Y;
  double AtX(double v) const {
    return area_left + (v - X.Low) / (X.High - X.Low) * (area_right - area_left);
  }
  double AtY(double v) const {
    return area_bottom - (v - Y.Low) / (Y.High - Y.Low) * (area_bottom - area_top);
  }
};

chart_scale ScaleOf(const chart& c) {
  const size_t xs = c.XNames.size(), ys = c.YNames.size(), width = c.Width();
  chart_scale scale;
  range& rx = scale.X;
  range& ry = scale.Y;
  ry.Take(c.YLower);
  ry.Take(c.YUpper);
  for (size_t row = 0; row < c.Rows(); ++row) {
    const float* v = &c.Values[row * width];
    for (size_t s = 0; s < xs; ++s) rx.Take(v[s]);
    for (size_t s = 0; s < ys; ++s) ry.Take(v[xs + s]);
  }
  if (rx.Low > rx.High) {
    rx.Take(c.XLower);
    rx.Take(c.XUpper);
  }
  rx.Settle();
  ry.Settle();
  return scale;
}

// The page, its title and the frame round the area.
void AddPage(std::string& svg, const chart& c) {
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(page_w, "%.0f") +
         "\" height=\"" + Number(page_h, "%.0f") + "\" viewBox=\"0 0 " + Number(page_w, "%.0f") +
         " " + Number(page_h, "%.0f") + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + Escaped(c.Title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + Number((area_left + area_right) / 2) +
         "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" + Escaped(c.Title) + "</text>\n";
  svg += "<g id=\"axes\" stroke=\"black\" fill=\"none\">\n";
  svg += "<rect x=\"" + Number(area_left) + "\" y=\"" + Number(area_top) + "\" width=\"" +
         Number(area_right - area_left) + "\" height=\"" + Number(area_bottom - area_top) +
         "\"/>\n";
  svg += "</g>\n";
}

// The axes: grid lines and numbers at the ticks, and the X values' names below.
void AddAxes(std::string& svg, const chart& c, const chart_scale& scale) {
  double step_x = 1, step_y = 1;
  const std::vector<double> ticks_x = Ticks(scale.X, &step_x), ticks_y = Ticks(scale.Y, &step_y);
  svg += "<g id=\"x-axis\" text-anchor=\"middle\">\n";
  for (const double t : ticks_x) {
    const std::string x = Number(scale.AtX(t));
    svg += "<line x1=\"" + x + "\" y1=\"" + Number(area_top) + "\" x2=\"" + x + "\" y2=\"" +
           Number(area_bottom) + "\" stroke=\"#dddddd\"/>";
    svg += "<line x1=\"" + x + "\" y1=\"" + Number(area_bottom) + "\" x2=\"" + x + "\" y2=\"" +
           Number(area_bottom + 6) + "\" stroke=\"black\"/>";
    svg += "<text x=\"" + x + "\" y=\"" + Number(area_bottom + 20) + "\">" + TickText(t, step_x) +
           "</text>\n";
  }
  std::string x_label;
  for (size_t s = 0; s < c.XNames.size(); ++s) x_label += (s > 0 ? ", " : "") + c.XNames[s];
  if (c.Stride > 1) x_label += " (every " + std::to_string(c.Stride) + "th step kept)";
  svg += "<text x=\"" + Number((area_left + area_right) / 2) + "\" y=\"" +
         Number(area_bottom + 42) + "\">" + Escaped(x_label) + "</text>\n";
  svg += "</g>\n";
  svg += "<g id=\"y-axis\" text-anchor=\"end\">\n";
  for (const double t : ticks_y) {
    const std::string y = Number(scale.AtY(t));
    svg += "<line x1=\"" + Number(area_left) + "\" y1=\"" + y + "\" x2=\"" + Number(area_right) +
           "\" y2=\"" + y + "\" stroke=\"#dddddd\"/>";
    svg += "<line x1=\"" + Number(area_left - 6) + "\" y1=\"" + y + "\" x2=\"" + Number(area_left) +
           "\" y2=\"" + y + "\" stroke=\"black\"/>";
    svg += "<text x=\"" + Number(area_left - 9) + "\" y=\"" + Number(scale.AtY(t) + 4) + "\">" +
           TickText(t, step_y) + "</text>\n";
  }
  svg += "</g>\n";
}

// The dashes of the curves of X value j, as an attribute ("" for a solid line).
std::string DashesOf(size_t j) {
  const char* pattern = dashes[j % std::size(dashes)];
  return *pattern != '\0' ? " stroke-dasharray=\"" + std::string(pattern) + "\"" : "";
}

// One curve per pair of an X and a Y value: its colour by the Y value, its dashes by the X.
void AddCurves(std::string& svg, const chart& c, const chart_scale& scale) {
  const size_t xs = c.XNames.size(), ys = c.YNames.size(), width = c.Width();
  svg += "<g id=\"curves\" fill=\"none\">\n";
  for (size_t j = 0; j < xs; ++j) {
    for (size_t k = 0; k < ys; ++k) {
      std::string d;
      bool pen_down = false;
      for (size_t row = 0; row < c.Rows(); ++row) {
        const float* v = &c.Values[row * width];
        if (!std::isfinite(v[j]) || !std::isfinite(v[xs + k])) {
          pen_down = false;
          continue;
        }
        const double x = scale.AtX(v[j]), y = std::clamp(scale.AtY(v[xs + k]), -1e6, 1e6);
        d += (c.Points || !pen_down) ? "M" : "L";
        d += Number(x) + " " + Number(y);
        if (c.Points) d += "h0";
        d += ' ';
        pen_down = true;
      }
      svg += "<path stroke=\"" + std::string(colours[k % std::size(colours)]) + "\"";
      svg += DashesOf(j);
      svg += c.Points ? " stroke-width=\"3\" stroke-linecap=\"round\"" : " stroke-width=\"1.5\"";
      svg += " d=\"" + d + "\"/>\n";
    }
  }
  svg += "</g>\n";
}

// The legend, right of the area: one entry per curve, a sample of its line and its name.
constexpr double legend_line_left = 640, legend_line_right = 670, legend_text_left = 678;
constexpr double legend_top = area_top + 10, legend_row = 20;

void AddLegend(std::string& svg, const chart& c) {
  const size_t xs = c.XNames.size(), ys = c.YNames.size();
  svg += "<g id=\"legend\">\n";
  double y = legend_top;
  for (size_t j = 0; j < xs; ++j) {
    for (size_t k = 0; k < ys; ++k, y += legend_row) {
      const std::string name = xs > 1 ? c.YNames[k] + " / " + c.XNames[j] : c.YNames[k];
      svg += "<line x1=\"" + Number(legend_line_left, "%.0f") + "\" y1=\"" + Number(y) +
             "\" x2=\"" + Number(legend_line_right, "%.0f") + "\" y2=\"" + Number(y) +
             "\" stroke-width=\"3\" stroke=\"" + colours[k % std::size(colours)] + "\"";
      svg += DashesOf(j);
      svg += "/><text x=\"" + Number(legend_text_left, "%.0f") + "\" y=\"" + Number(y + 4) + "\">" +
             Escaped(name) + "</text>\n";
    }
  }
  svg += "</g>\n";
}

}  // namespace

std::string ChartSvg(int p) {
  if (!IsPlot(p) || !charts[p].Open) return "";
  const chart& c = charts[p];
  const chart_scale scale = ScaleOf(c);
  std::string svg;
  AddPage(svg, c);
  AddAxes(svg, c, scale);
  AddCurves(svg, c, scale);
  AddLegend(svg, c);
  svg += "</svg>\n";
  return svg;
}

bool WriteChartSvg(int p, const std::string& path, std::string* why) {
  const std::string svg = ChartSvg(p);
  const auto fail = [&](const char* what, int number) {
    if (why) *why = std::string("cannot ") + what + " " + path + ": " + std::strerror(number);
    return false;
  };
  if (svg.empty()) {
    if (why) *why = "the plot has not opened: it has no chart";
    return false;
  }
  std::FILE* file = OpenRegularFile(path.c_str(), open_mode::writing);
  if (file == nullptr) return fail("create", errno);
  const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  int number = errno;
  const bool closed = std::fclose(file) == 0;
  if (!closed && written) number = errno;
  if (written && closed) return true;
  std::remove(path.c_str());
  return fail("write", number);
}

void ResetCharts() {
  for (chart& c : charts) c = chart{};
}

}  // namespace vorn
