#pragma once
// The data map (experiment/data_map.h) as the shell drives it, and its options as a command line
// spells them: what `vorn --map DATA.csv` and `vorn run --map DATA.csv` make, and what a program
// of one's own (or a Python module) calls to make the same map.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/cycle.h"
#include "experiment/data_map.h"

namespace vorn {

inline constexpr experiment data_map_experiment{&DataMapBuild, &DataMapRun, &data_map_patterns};

// Reads map options given as (name, value) pairs in their command-line spelling, the name with or
// without its two dashes ({"--grid", "hex"} or {"grid", "hex"}), into `options`, then checks
// them together. 0, or options_refused with the word named in *why.
int ReadMapOptions(const std::vector<std::pair<std::string, std::string>>& words,
                   data_map_options& options, std::string* why);

// Makes the data map of the CSV file at `path` and gives the experiment that builds and runs it:
// 0, or the exit status of the refusal (options_refused, data_refused) with its one line in
// *why, nothing else done.
int MakeDataMap(const std::string& path, const data_map_options& options, experiment* into,
                std::string* why);

}  // namespace vorn
