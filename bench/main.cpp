// The benchmarks' main: runs every registered benchmark, then prints the ratio of each
// pair whose relation matters (a model operation against the plain loop it is measured by).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A pair of benchmarks whose ratio is printed: how many times slower `measured` is.
struct ratio_line {
  const char* measured;
  const char* baseline;
  const char* label;
};

const ratio_line ratio_lines[] = {
    {"BM_ExperimentRun", "BM_ContiguousArrays", "ratio Run/unit-major (timed apart)"},
    {"BM_ExperimentRun", "BM_InputMajorReference", "ratio Run/reference (timed apart)"},
    {"BM_LinkMapRefresh/manual_time", "BM_LinkMapModelCycle", "ratio link-map refresh/cycle"},
    {"BM_LinkMapRefreshForgetting/manual_time", "BM_LinkMapModelCycle",
     "ratio link-map refresh without memory/cycle"},
    {"BM_WriteFiles100", "BM_WriteFiles100Fprintf", "ratio WriteFiles/fprintf"},
};

// Prints as the console reporter does, and keeps each benchmark's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the mean arrives after the single runs and replaces them.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration;
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if (!single && !mean) continue;
      seconds_per_iteration[run.run_name.str()] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) {
        if ((counter.flags & benchmark::Counter::kIsRate) == 0) counters[run.run_name.str()][name] = counter;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> seconds_per_iteration;
  std::map<std::string, benchmark::UserCounters> counters;  // figures a benchmark works out itself
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const ratio_line& line : ratio_lines) {
    const auto measured = reporter.seconds_per_iteration.find(line.measured);
    const auto baseline = reporter.seconds_per_iteration.find(line.baseline);
    if (measured == reporter.seconds_per_iteration.end() || baseline == reporter.seconds_per_iteration.end()) continue;
    std::printf("%s: %.2f (%.0f ns / %.0f ns)\n", line.label, measured->second / baseline->second,
                measured->second * 1e9, baseline->second * 1e9);
  }
  // A benchmark that times several things interleaved gives its medians and ratios as counters.
  for (const auto& [name, figures] : reporter.counters) {
    std::printf("%s:", name.c_str());
    for (const auto& [figure, counter] : figures) std::printf(" %s %.2f", figure.c_str(), counter.value);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
