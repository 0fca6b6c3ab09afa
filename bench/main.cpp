// The benchmarks' main: runs every registered benchmark, then prints the ratio of each
// pair whose relation matters (a model operation against the plain loop it is measured by),
// and what the views add to a cycle against the model cycle itself, per item (a run counts its
// cycles).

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
    {"BM_SumsAfterALinkIsMade", "BM_SumsAlone", "ratio sums after a link is made/sums alone"},
};

// What `with` costs beyond `without`, as a multiple of `baseline`.
struct cost_line {
  const char* with;
  const char* without;
  const char* baseline;
  const char* label;
};

const cost_line cost_lines[] = {
    {"BM_ViewsRun", "BM_ViewsRunWithout", "BM_ViewsModelCycle",
     "views per cycle / model cycle, headless"},
    {"BM_ViewsRunQt", "BM_ViewsRunWithoutQt", "BM_ViewsModelCycle",
     "views per cycle / model cycle, Qt offscreen"},
    {"BM_ViewsRunScreenQt", "BM_ViewsRunWithoutQt", "BM_ViewsModelCycle",
     "screen views (set windows, link map, plot) per cycle / model cycle, Qt offscreen"},
    {"BM_ViewsRunSetWindows", "BM_ViewsRunWithout", "BM_ViewsModelCycle",
     "set windows alone / model cycle"},
    {"BM_ViewsRunPlot", "BM_ViewsRunWithout", "BM_ViewsModelCycle", "plot alone / model cycle"},
    {"BM_ViewsRunFile", "BM_ViewsRunWithout", "BM_ViewsModelCycle", "file alone / model cycle"},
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
      const auto items = run.counters.find("items_per_second");
      if (items != run.counters.end() && items->second.value > 0) {
        seconds_per_item[run.run_name.str()] = 1.0 / items->second.value;
      }
      for (const auto& [name, counter] : run.counters) {
        if ((counter.flags & benchmark::Counter::kIsRate) == 0)
          counters[run.run_name.str()][name] = counter;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> seconds_per_iteration;
  std::map<std::string, double> seconds_per_item;           // of the benchmarks that count items
  std::map<std::string, benchmark::UserCounters> counters;  // figures a benchmark works out itself

  const double* PerItem(const char* name) const {
    const auto found = seconds_per_item.find(name);
    return found == seconds_per_item.end() ? nullptr : &found->second;
  }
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
    if (measured == reporter.seconds_per_iteration.end() ||
        baseline == reporter.seconds_per_iteration.end())
      continue;
    std::printf("%s: %.2f (%.0f ns / %.0f ns)\n", line.label, measured->second / baseline->second,
                measured->second * 1e9, baseline->second * 1e9);
  }
  // A benchmark that times several things interleaved gives its medians and ratios as counters.
  for (const auto& [name, figures] : reporter.counters) {
    std::printf("%s:", name.c_str());
    for (const auto& [figure, counter] : figures)
      std::printf(" %s %.2f", figure.c_str(), counter.value);
    std::printf("\n");
  }
  for (const cost_line& line : cost_lines) {
    const double* with = reporter.PerItem(line.with);
    const double* without = reporter.PerItem(line.without);
    const double* baseline = reporter.PerItem(line.baseline);
    if (with == nullptr || without == nullptr || baseline == nullptr) continue;
    std::printf(
        "%s: %.2f (%.0f ns - %.0f ns = %.0f ns / %.0f ns; %.0f cycles/s with, %.0f without)\n",
        line.label, (*with - *without) / *baseline, *with * 1e9, *without * 1e9,
        (*with - *without) * 1e9, *baseline * 1e9, 1.0 / *with, 1.0 / *without);
  }
  benchmark::Shutdown();
  return 0;
}
