#pragma once
// The steps of training a self-organising map whose members take their weights from one
// source set, over the whole map at once: the squared distance of every member's weights to
// the source's Outputs (the winner search), the online rule's move of every member's weights
// toward the source's Outputs, and the batch rule's sums of the rows each member won with the
// neighbourhood-weighted means made from them.
//
// A member's weights here are the Weights of its incoming links whose From is a member of the
// source set, taken in list order (as `for (l = u->Links; l; l = l->Next)` meets them); its
// links from elsewhere are left alone. Each call gives, bit for bit, what the plain loop in its
// comment gives, whichever instruction set the processor has: every member keeps its own order
// of additions, and every operation rounds as a lone float operation does.

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace vorn {

// For every member i of `map`:
//   d = 0; for each link l of member i from `from`: { t = l->From->Output - l->Weight;
//   d = d + t * t; }  out[i] = d
// A null member gives infinity, so that it never wins. Null sets do nothing.
// REQUIRES: `out` holds map->Length values.
void SquaredDistances(set* map, set* from, float* out);

// The member of `map` nearest the source's Outputs: the first of the smallest SquaredDistances
// (a NaN distance never wins); -1 for a map with no members or null sets.
int16_t NearestMember(set* map, set* from);

// For every member i of `map` whose factor_per_member[i] is not 0, each link l of it from
// `from`:
//   l->Weight = l->Weight + factor_per_member[i] * (l->From->Output - l->Weight)
// Null members and null sets are passed over. REQUIRES: factor_per_member holds map->Length
// values.
void MoveTowardSource(set* map, set* from, const float* factor_per_member);

// The batch rule's sums over one pass of the data: for every member, the sum of the source
// Outputs of the rows it won, feature by feature, and how many rows it won. Features are the
// source set's members by Index.
struct batch_sums {
  int16_t Members = 0;        // the map's members
  int16_t Features = 0;       // the source set's members
  std::vector<float> Sums;    // Sums[j * Features + k]: feature k summed over member j's rows
  std::vector<float> Counts;  // Counts[j]: the rows member j won
};

// Empties `sums` for a pass over rows shown through `from` to `map`.
void StartBatchSums(batch_sums& sums, const set* map, const set* from);
// Adds the source's Outputs now to the row sums of member `winner`, and counts the row:
//   for each k: Sums[winner * Features + k] = Sums[...] + from->Members[k]->Output
// A winner outside the map, or a null source, adds nothing. A null source member adds 0.
void AddToBatchSums(batch_sums& sums, int16_t winner, const set* from);
// Sets every weight of every member i of `map` from `from` to the neighbourhood-weighted mean
// of the rows: with h = neighbourhood + i * Members,
//   num = 0; den = 0; for j from 0: { num = num + h[j] * Sums[j * Features + k];
//                                     den = den + h[j] * Counts[j]; }
//   l->Weight = num / den            (k the Index of l->From)
// each in float. A member whose den is 0 keeps its weights. REQUIRES: `neighbourhood` holds
// Members x Members values; `sums` was started for these sets.
void PutBatchMeans(set* map, set* from, const batch_sums& sums, const float* neighbourhood);

}  // namespace vorn
