#pragma once
// A set's incoming links gathered into arrays, so that a walk over them need not wait for
// each Next to load before it can read the next link. The lists stay the truth: the arrays
// hold the records' addresses, never their values, and every weight is read from and
// written to its link record. A gathering is checked against the members' list heads each
// time it is asked for and gathered again when one has changed; every link made goes to
// the head of its To unit's list, so a link made at any time is seen.

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace vorn {

// One set's gathering, made and kept by IncomingLinks; its users only read it (and write the
// weights of the links it names).
struct incoming_links {
  set* Set = nullptr;        // the set whose members' incoming links these are
  std::vector<link*> Links;  // member 0's links in list order (newest first), then member 1's, ...
  std::vector<int32_t> First;  // member i's links are Links[First[i]] up to Links[First[i + 1] - 1]
  std::vector<unit*> Sources;  // the distinct From units of those links, in order of first meeting
  std::vector<int32_t> Source;  // for each entry of Links, the place of its From in Sources
  // 1 when member i's links lie one before the other in memory (each Next is the record just
  // below it, as a connection pattern makes them) and the k-th comes from Sources[k]: its k-th
  // link is then Links[First[i]] - k and no table need be read to find it or its source.
  std::vector<uint8_t> Packed;
  std::vector<link*> Heads;  // each member's Links when gathered; a change means gather again
  bool SelfFed = false;      // some link comes from a member of the set itself

  int32_t CountOf(int16_t member) const { return First[member + 1] - First[member]; }
};

// The incoming links of `s`, gathered now or earlier and up to date with the lists; null for
// a null set. The record itself lives for the whole run (tests' resets aside); its tables
// change only in a later call for `s` that finds a list head changed. Meant for walks over a
// whole set that do their own work per link: gathering costs about one plain walk. (A walk
// that calls a function per link gains nothing by it, the call costing more than the wait
// for Next, so TraverseSetLinks walks the lists.)
const incoming_links* IncomingLinks(set* s);

// True when `in` still matches every member's list head.
bool UpToDate(const incoming_links& in);

// Forgets every gathering (the model's reset for tests).
void ForgetIncomingLinks();

// The whole-set walks: each does what a plain walk of the members in Index order, each list
// from its head, does, bit for bit, but reads the links through the set's gathering.
//
// Puts every member's WeightedSum into its unit feature `field`. The sums are formed several
// members side by side, each in its own list order; a set fed by its own members' Outputs is
// summed member after member, so that each sum sees the Outputs stored before it. A null set or
// a number that is no unit feature does nothing.
void PutWeightedSums(set* s, int16_t field);
// Moves every incoming weight of every member i of `s`: the weight of a link from `from`
// becomes ToFloat(double(from->Output) x rate x scale x factor[i] + Weight), each product and
// the sum formed in double from left to right and rounded once when stored (floats.h). Null
// members are passed over; a null set does nothing. REQUIRES: `factor` holds s->Length values.
void MoveIncomingWeights(set* s, const double* factor, double rate, double scale);

}  // namespace vorn
