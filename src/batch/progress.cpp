/*
 * Turns cycle counts and seconds into text, and keeps one such line current on a terminal. The
 * meter takes its time from the clock it was given: Start sets the zero point for the rate, Update
 * rewrites the line unless the last one is too recent, and Clear wipes it before other output.
 * Update and Clear share `width_`, the number of characters to cover.
 */
#include "batch/progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vorn {

namespace {

std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Printed2(const char* format, long a, long b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

std::string DurationText(double seconds) {
  // The negated test also turns NaN into 0.
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (seconds < 10.0) return Printed("%.1f s", seconds);
  // Rounding comes before the choice of unit, so 59.6 gives "1 min 00 s" and not "60 s".
  const long whole = std::lround(seconds);
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return Printed2("%ld min %02ld s", whole / 60, whole % 60);
  const long minutes = std::lround(seconds / 60.0);
  return Printed2("%ld h %02ld min", minutes / 60, minutes % 60);
}

std::string RateText(double per_second) {
  // With "%.3g" alone, 8197 would come out as 8.2e+03.
  if (per_second >= 100.0) return Printed("%.0f", per_second);
  return Printed("%.3g", per_second);
}

std::string ProgressLine(int64_t done, int64_t total, double seconds) {
  std::string line = "cycle " + std::to_string(done);
  if (total > 0) {
    line += " of " + std::to_string(total);
    // The division rounds down, so 999 of 1000 gives 99%.
    line += " (" + std::to_string(done * 100 / total) + "%)";
  }
  if (seconds > 0.0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    line += ", " + RateText(rate) + " cycles/s";
    // At 3000 of 12000 after 2 s the rate is 1500, and the remaining 9000 take 6.0 s. A total of 0
    // or a finished run gets no time left.
    if (total > done) {
      line += ", " + DurationText(static_cast<double>(total - done) / rate) + " left";
    }
  }
  return line;
}

std::string SummaryLine(int64_t cycles, double seconds) {
  std::string line =
      std::to_string(cycles) + (cycles == 1 ? " cycle in " : " cycles in ") + DurationText(seconds);
  if (seconds > 0.0) line += ", " + RateText(static_cast<double>(cycles) / seconds) + " cycles/s";
  return line;
}

progress_meter::progress_meter(bool shown, clock now, sink out)
    : shown_(shown), now_(std::move(now)), out_(std::move(out)) {
  start_ = now_();
}

progress_meter progress_meter::ForStderr() {
  return progress_meter(
      StderrIsTerminal(),
      [] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
      },
      [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
      });
}

void progress_meter::Start() {
  start_ = now_();
  // Lets the next Update write at once; `width_` stays, so a line still showing is fully covered.
  written_ = false;
}

double progress_meter::Elapsed() const { return now_() - start_; }

void progress_meter::Update(int64_t done, int64_t total) {
  if (!shown_) return;
  const double now = now_();
  // A microsecond's grace: clocks that count in fractions of a second do not add up exactly.
  if (written_ && now - last_ < min_interval - 1e-6) return;
  last_ = now;
  written_ = true;
  const std::string line = ProgressLine(done, total, now - start_);
  std::string text = "\r" + line;
  // A line of 37 characters after one of 40 gets 3 blanks, or the old tail would remain.
  if (line.size() < width_) text.append(width_ - line.size(), ' ');
  width_ = line.size();
  out_(text);
}

void progress_meter::Clear() {
  if (!shown_ || width_ == 0) return;
  out_("\r" + std::string(width_, ' ') + "\r");
  width_ = 0;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace vorn
