#pragma once
// The data map: a self-organising map of a table of one's own (data_csv.h), the second
// experiment the workbench carries. Its network is an input set named after the file (1 x
// features, each unit named by its column) and the map set "Map" (rows x columns, on the grid
// the options ask for, map_grid.h), every input unit linked to every map unit: the links'
// weights are the codebook. The rows, normalised, are its declared patterns with their labels.
//
// A cycle trains by the options' rule. Online: one row drawn at random goes into the input's
// Outputs; the winner is the unit whose weights are nearest (squared Euclidean distance, the
// first of equals); every unit moves toward the row by rate x its neighbourhood factor.
// Batch: one cycle is one epoch, every unit's weights the mean of all rows, each weighted by the
// neighbourhood factor between the unit and the row's winner (a unit with no row won near it
// keeps its weights); the epoch is shared among threads, its result the same for any number.
// Either way the map's units then hold the last presentation: Netinput the squared distance
// to the row, Output the neighbourhood factor (the winner 1).
//
// The neighbourhood factor of grid distance d at radius r is exp(-dx^2/(2r^2)) exp(-dy^2/(2r^2))
// for gaussian, dx and dy the distances across and down between the cells' centres (the shorter
// way round on a torus), which is exp(-d^2/(2r^2)); for bubble 1 where d <= r (to within 1e-9
// of a cell), else 0. At radius 0 only the winner has a factor, 1.
//
// The rate and the radius follow their schedules (data_map_options.h) over the parameter
// "steps", at the parameter "step" (steps trained since the initialisation: one per row
// presented online, one per epoch). Both are parameters, so a state keeps them and a loaded or
// resumed run goes on along the same schedule. The parameters: "rate" and "radius" (the current
// values, set from the schedule before each cycle), "rate_start", "rate_end", "radius_start",
// "radius_end", "steps" and "step". The commands: "reinitialise" (the first weights anew by the
// options' rule, the schedule from step 0) and "epoch" (one pass over every row: each row once
// in an order drawn at random online, one batch cycle).
//
// One data map exists at a time; LoadDataMap or PrepareDataMap replaces it, and its tables live
// until then (the sets' and units' names for the whole run).

#include <cstdint>
#include <string>
#include <vector>

#include "experiment/data_csv.h"
#include "experiment/data_map_options.h"
#include "experiment/data_stats.h"
#include "model/patterns.h"
#include "model/records.h"

namespace vorn {

// The exit statuses of a refusal: the data (the file, its table) or the options.
inline constexpr int data_refused = 1;
inline constexpr int options_refused = 2;

// Makes the data map of the CSV file at `path` with `options` (Rows, Columns and the radius
// chosen from the data where not given; Steps of 0 are 100 epochs). 0 when it is ready to
// build; otherwise options_refused or data_refused, with the one line in *why and the map left
// as it was.
int LoadDataMap(const std::string& path, const data_map_options& options, std::string* why);
// The same from a table in memory.
int PrepareDataMap(data_table table, const data_map_options& options, std::string* why);
// True once a data map has been made.
bool HaveDataMap();

// The experiment's entry points and its patterns: the rows (normalised) presented to the input
// set and answered by the nearest unit of "Map", the winner rule being the smallest Netinput.
// The patterns are the rows or, of a table of more than max_data_patterns rows, that many rows
// evenly spaced through it (pattern p is row p x rows / max_data_patterns); training takes every
// row.
void DataMapBuild();
void DataMapRun();
pattern_table DataMapPatterns();
void DataMapRecall(int16_t p);
inline constexpr patterns_declaration data_map_patterns{&DataMapPatterns, &DataMapRecall,
                                                        winner_rule{1, false}};
inline constexpr int64_t max_data_patterns = 32767;  // a pattern's number is 16 bits

// The commands.
void DataMapReinitialise();
void DataMapEpoch();

// The map as made: its table, its options as resolved, the normalisation, the normalised rows
// (the patterns' values) and the principal components of those rows; the sets once built.
struct data_map {
  data_table Table;
  data_map_options Options;  // Rows, Columns, RadiusStart, RadiusEnd and Steps filled in
  feature_scaling Scaling;
  std::vector<float> Rows;  // Table.Rows() x features, normalised
  principal_plane Components;
  set* Input = nullptr;
  set* Map = nullptr;
  std::vector<const char*> Labels;  // the patterns' labels, into Table.Labels
  std::vector<float> PatternRows;   // the patterns' values when they are not all of Rows
};

// The current data map. REQUIRES: HaveDataMap().
const data_map& CurrentDataMap();

// Batch epochs on the calling thread alone (true) or shared among the model's walk threads
// (false, at the start); the weights come out the same either way. For measurements.
void DataMapOnOneThread(bool one);

// The neighbourhood factor between members a and b of the built map at radius r, by the
// options' neighbourhood (as a cycle computes it).
double DataMapFactor(int16_t a, int16_t b, double radius);

}  // namespace vorn
