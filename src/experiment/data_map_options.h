#pragma once
// The options of a map of one's own data, as a plain record and in their command-line spelling
// ("--grid hex" is SetMapOption(o, "grid", "hex")), and the schedules that the rate and the
// radius follow over the steps of training.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/map_grid.h"

namespace vorn {

enum class map_neighbourhood : uint8_t {
  gaussian,  // factor exp(-d^2 / (2 r^2)) of the grid distance d to the winner, r the radius
  bubble,    // factor 1 where d <= r, else 0
};

enum class map_decay : uint8_t {
  linear,       // START + (END - START) t / N
  exponential,  // START (END / START)^(t / N)
  inverse,      // START / (1 + (START / END - 1) t / N)
};

enum class map_init : uint8_t {
  random,  // every weight uniform within its feature's range
  sample,  // every unit a row drawn at random (each row once while there are enough)
  pca,     // a plane through the mean spanned by the two largest principal components
};

enum class map_normalise : uint8_t {
  none,
  zscore,  // (x - mean) / the population's standard deviation
  range,   // (x - min) / (max - min), into [0, 1]
};

enum class map_training : uint8_t {
  online,  // a cycle presents one row drawn at random and moves every unit toward it
  batch,   // a cycle is one epoch: every unit the neighbourhood-weighted mean of the rows won
};

// What a data map is asked to be. Zero or unset fields are chosen from the data when the map is
// made (data_map.h).
struct data_map_options {
  int Rows = 0;                               // --rows: map rows; 0: from the data (with Columns)
  int Columns = 0;                            // --cols: map columns; 0: from the data
  grid_shape Grid = grid_shape::rectangular;  // --grid rect|hex
  grid_topology Topology = grid_topology::flat;                   // --topology flat|torus
  map_neighbourhood Neighbourhood = map_neighbourhood::gaussian;  // --neighbourhood
  double RateStart = 0.05;                                        // --rate START[:END]
  double RateEnd = 0.01;
  std::optional<double> RadiusStart;    // --radius START[:END]; unset: half the longer side
  std::optional<double> RadiusEnd;      // unset: 1
  map_decay Decay = map_decay::linear;  // --decay
  int64_t Steps = 0;                    // --steps N; 0: the planned length of the first run
  map_init Init = map_init::pca;        // --init
  map_normalise Normalise = map_normalise::zscore;  // --normalise
  map_training Training = map_training::online;     // --training
  std::string Label;                                // --label COLUMN; "": the one text column
};

// Sets option `name` (its long name without the dashes: "rows", "grid", "rate", ...) from its
// command-line spelling `value`. False, with *why naming the word ("--grid: \"hexagon\" is not
// rect or hex"), when the name is no option or the value is not one of its spellings.
bool SetMapOption(data_map_options& options, std::string_view name, std::string_view value,
                  std::string* why);
// What the options must be together: a side of at least 2, at most max_map_cells cells, a rate
// and a radius of at least 0, END above 0 for the exponential and the inverse decays. False with
// *why naming the option otherwise.
bool CheckMapOptions(const data_map_options& options, std::string* why);

// Every option in its command-line spelling, in a fixed order and with shortest exact numbers
// ("--rows 10 --cols 8 --grid hex ... --training online"), a radius not yet chosen written as
// "auto" and an unset label left out: what names a map of the same rule in a run's files.
std::string MapOptionsText(const data_map_options& options);

inline constexpr int max_map_cells = 10000;  // a map of more units than this takes too long to see

// One option for the help: its name, the spelling of its value and what it does, defaults told.
struct map_option_help {
  const char* Name;   // "grid"
  const char* Value;  // "rect|hex"
  const char* Help;
};
const std::vector<map_option_help>& MapOptionsHelp();

// The value of a schedule from `start` to `end` over `steps` steps at step `step` (from 0); from
// step `steps` on, and for steps of 0 or less, `end`.
double ScheduleValue(map_decay decay, double start, double end, double steps, double step);

}  // namespace vorn
