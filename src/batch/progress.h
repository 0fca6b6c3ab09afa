#pragma once
// The progress of a batch run as a terminal shows it, and its summary when it ends:
//
//   cycle 12000 of 100000 (12%), 8200 cycles/s, 9.5 s left
//   100000 cycles in 12.2 s, 8197 cycles/s
//
// The progress line is rewritten in place ("\r", the line, blanks over the rest of the last one),
// at most ten times a second, and only when it goes to a terminal; the summary is a plain line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

// Formatting. `total` is 0 when the run ends on a condition rather than a count; the rate is the
// mean since the start, and the time left assumes it holds. Before any time has passed (or any
// cycle is done) there is no rate and no time left.
std::string ProgressLine(int64_t done, int64_t total, double seconds);
std::string SummaryLine(int64_t cycles, double seconds);
// A length of time as the lines write it: "0.4 s", "42 s", "12 min 05 s", "3 h 07 min".
std::string DurationText(double seconds);
// A rate as the lines write it: three figures below 100, whole numbers above ("0.125", "42.5",
// "8197").
std::string RateText(double per_second);

// The progress line on a terminal. The clock gives seconds since any fixed time (steady); the sink
// takes the text to write. Nothing is written when `shown` is false.
class progress_meter {
 public:
  using clock = std::function<double()>;
  using sink = std::function<void(std::string_view)>;

  // The least time between two lines, in seconds: ten a second.
  static constexpr double min_interval = 0.1;

  progress_meter(bool shown, clock now, sink out);
  // The meter of a batch run: shown when stderr is a terminal, timed by the steady clock, written
  // to stderr.
  static progress_meter ForStderr();

  // Marks the start of the run: the rate is counted from here.
  void Start();
  // Tells the cycles done; writes the line when min_interval has passed since the last one (the
  // first call always writes).
  void Update(int64_t done, int64_t total);
  // Blanks the line, so that what is written next starts on a clean one.
  void Clear();
  // The seconds since Start.
  double Elapsed() const;

 private:
  bool shown_;
  clock now_;
  sink out_;
  double start_ = 0.0;
  double last_ = 0.0;
  bool written_ = false;
  std::size_t width_ = 0;  // length of the line on the terminal now, to blank its rest
};

// Whether stderr is a terminal.
bool StderrIsTerminal();

}  // namespace vorn
