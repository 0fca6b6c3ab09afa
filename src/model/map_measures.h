#pragma once
// How a map answers its declared patterns (patterns.h): the winner of each pattern, the table of
// which cell wins which patterns, the U-matrix of the map's weights, the quantisation error and
// the topographic error. Every measure that presents patterns leaves the network state as it
// found it (a state_keeper around the presentations), so a cycle after it goes on bit for bit
// as if nothing had been presented.
//
// Grid neighbours: those of the set's grid (map_grid.h, GridNeighboursOf): on a set declared no
// other grid, two members whose rows and columns each differ by at most one and that are not the
// same member, so a cell has up to 8 neighbours (the 8 around it); on a hexagonal grid 6, and on
// a torus across the edges too. The U-matrix and the topographic error both use this.
//
// Weight vectors: the weight vector of a map unit from a source set has one entry per member of
// the source, entry i being the Weight of the unit's newest link from source member i, or 0 when
// it has none. Links from other sets are not part of it. Distances between vectors and patterns
// are Euclidean, formed in double (the last bits depend on the order of the additions, which is
// not part of the contract).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/patterns.h"
#include "model/records.h"

namespace vorn {

// The best and second-best members of a set by a rule (winner_rule, patterns.h); -1 where there
// is none (an empty or null set has neither, a set of one unit no second).
struct best_two {
  int16_t Best = -1;
  int16_t Second = -1;
};

best_two BestTwo(set* s, winner_rule rule = {});

// True when members a and b of s are grid neighbours (see above).
bool GridNeighbours(const set* s, int16_t a, int16_t b);

// Presents every pattern of the declaration in turn, after its Recall noting the best and
// second-best members of the table's Map by the declaration's Winner rule; one entry per pattern.
// Empty when the declaration is incomplete or has no Map. Leaves the network state as found.
std::vector<best_two> Answers(const patterns_declaration& d);

// The winner of pattern p as the experiment finds it: the best member of the Map after Recall.
// -1 when p is no pattern or the declaration is incomplete. Leaves the network state as found.
int16_t WinnerOf(const patterns_declaration& d, int16_t p);

// Which cell wins which patterns.
struct winners_table {
  set* Map = nullptr;                     // the map the winners are members of
  std::vector<int16_t> Winner;            // pattern p: the member that wins it (-1: none)
  std::vector<std::vector<int16_t>> Won;  // member i: the patterns it wins, in ascending order
};

winners_table WinnersTable(const patterns_declaration& d);
winners_table WinnersTableOf(set* map, const std::vector<best_two>& answers);
// The labels of the patterns cell `cell` wins, joined by single spaces; "" when it wins none.
std::string CellLabels(const winners_table& w, const pattern_table& t, int16_t cell);

// Every member's weight vector from `from`: Values[i * Width + k] is entry k of member i's.
struct weight_vectors {
  int16_t Units = 0;           // the map's Length
  int16_t Width = 0;           // the source's Length
  std::vector<double> Values;  // Units x Width weights; a member that is missing gives zeros
};

weight_vectors WeightVectors(set* map, set* from);

// The U-matrix: for each cell, the mean distance between its weight vector and those of its grid
// neighbours; 0 for a cell without neighbours (a map of one unit). Min and Max over all cells
// give the scale; both 0 for an empty map.
struct u_matrix {
  int16_t Rows = 0;
  int16_t Columns = 0;
  std::vector<double> Values;  // Rows x Columns, row by row, as the map's members
  double Min = 0.0;
  double Max = 0.0;

  double At(int16_t row, int16_t column) const { return Values[row * Columns + column]; }
};

u_matrix UMatrix(set* map, set* from);
// The one set from which every link into map's members comes, the source of a U-matrix of any
// set; null when map is null, has no incoming links, or takes links from more than one set.
set* SingleSource(const set* map);
// The same from weight vectors already taken (WeightVectors(map, from)).
u_matrix UMatrixOf(set* map, const weight_vectors& v);

// The quantisation error: the mean over the patterns of the distance between the pattern's
// Columns values and entries 0 to Columns - 1 of its winner's weight vector from the Input. The
// topographic error: the share of patterns whose best and second-best members are not grid
// neighbours; a map of one unit has no second-best and counts no error. Both 0 when there are no
// patterns.
double QuantisationError(const patterns_declaration& d);
double TopographicError(const patterns_declaration& d);
double QuantisationErrorOf(const pattern_table& t, const std::vector<best_two>& answers);
double TopographicErrorOf(set* map, const std::vector<best_two>& answers);

// Everything above from one presentation of every pattern: what a view of the map refreshes.
struct map_measures {
  winners_table Winners;
  u_matrix U;       // of the table's Map from its Input
  double QE = 0.0;  // both NaN when a weight into the map is not finite
  double TE = 0.0;
};

map_measures MeasureMap(const patterns_declaration& d);

// The map errors by the names a recording gives them: "QE" (the quantisation error) and "TE"
// (the topographic error), as floats. False, and *value left alone, for any other name; the
// second form measures the map first (one presentation of every pattern, the state left as
// found) and is false too when the declaration is incomplete.
bool MapErrorNamed(const map_measures& m, std::string_view name, float* value);
bool MapErrorNamed(const patterns_declaration& d, std::string_view name, float* value);

}  // namespace vorn
