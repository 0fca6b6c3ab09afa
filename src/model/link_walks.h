#pragma once
// A set's incoming links gathered into runs, so that a walk over them need not wait for each
// Next to load before it can read the next link, and the whole-set walks that use them. The
// lists stay the truth: the gathering holds the records' addresses, never their values, and
// every weight is read from and written to its link record.
//
// Every link is made by CreateLink, at the head of its To unit's list, and counted in the
// journal of link making below; a gathering asked for after links were made takes in the
// members that got them and no others.

#include <cstdint>
#include <vector>

#include "model/records.h"

namespace vorn {

// A stretch of one member's list. A packed run (Head not null) holds links lying the same
// number of records apart in memory, as a connection pattern makes them: its k-th link is
// Head - k x Stride (Stride 1 for links one below the other, a set's length for a source-major
// connection). A loose run (Head null) holds links found anywhere: its k-th link is
// Loose[Index + k].
struct link_run {
  link* Head;     // the run's first link in list order; null for a loose run
  int32_t Count;  // links in the run, 1 or more
  // Packed: Sources[Index + k] is the From of the k-th link, or -1 when the Froms are not in
  // that order (each is then read from its link). Loose: where its links start in Loose.
  int32_t Index;
  int32_t Stride;  // packed: the records from one link of the run to the next
};

// One set's gathering, made and kept by IncomingLinks; its users only read it (and write the
// weights of the links it names). Member i's links in list order are the links of
// Runs[RunStart[i]] to Runs[RunStart[i] + RunCount[i] - 1], one run after the other.
struct incoming_links {
  set* Set = nullptr;             // the set whose members' incoming links these are
  std::vector<link_run> Runs;     // every member's runs; runs of a member gathered again are
                                  // left unused until the table is packed anew
  std::vector<link*> Loose;       // the links of the loose runs
  std::vector<int32_t> RunStart;  // per member: its first run in Runs
  std::vector<int32_t> RunCount;  // per member: its number of runs
  std::vector<int32_t> Count;     // per member: its number of links
  // 1 when member i has links, every run of it is packed one record a link and its k-th link
  // comes from Sources[k]: members with as many links are then summed side by side, reading
  // their sources' Outputs once.
  std::vector<uint8_t> InOrder;
  // Per member: the end of the lanes it is in, or 0. Members i to LaneEnd[i] - 1 are lanes when
  // each one's last runs are the one before's, every link one record further on, in order of
  // their sources and more than one record a link apart (a source-major connection): their
  // weights of one source lie side by side, and a walk takes them in the processor's lanes.
  std::vector<int16_t> LaneEnd;
  // Per member in lanes: how many of its last runs the lanes take; the runs before them (links
  // made into it later, newest first) are its own.
  std::vector<int32_t> LaneRuns;
  // Per member in lanes: 1 when some member of its lanes has runs of its own.
  std::vector<uint8_t> LaneOwn;
  std::vector<link*> Heads;    // each member's Links when gathered; a change means gather again
  std::vector<unit*> Sources;  // the Froms of the packed runs' links, each once
  int64_t Links = 0;           // links of all members
  bool SelfFed = false;        // some link comes from a member of the set itself
  uint64_t Made = 0;           // LinksMade() when last brought up to date
  int32_t UnusedRuns = 0;      // runs in Runs that no member uses any more
  int32_t UnusedLoose = 0;     // entries of Loose that no member uses any more

  int32_t CountOf(int16_t member) const { return Count[member]; }
  // Where a member in lanes has its lanes' runs in Runs, after its own.
  int32_t LaneRunsStart(int16_t member) const {
    return RunStart[member] + RunCount[member] - LaneRuns[member];
  }
  // The k-th link of `run`, from 0.
  link* LinkIn(const link_run& run, int32_t k) const {
    return run.Head != nullptr ? run.Head - static_cast<std::ptrdiff_t>(k) * run.Stride
                               : Loose[run.Index + k];
  }
};

// The incoming links of `s`, gathered now or earlier and up to date with the lists; null for a
// null set. The record itself lives for the whole run (tests' resets aside); its tables change
// only in a later call for `s` after links were made into `s`. With no link made since the last
// call, the call costs one lookup; otherwise the members that got links are gathered again.
// Gathering a member costs about one plain walk of its list. (A walk that calls a function per
// link gains nothing by it, the call costing more than the wait for Next, so TraverseSetLinks
// walks the lists.)
const incoming_links* IncomingLinks(set* s);

// True when `in` still matches every member's list head.
bool UpToDate(const incoming_links& in);

// Forgets every gathering (the model's reset for tests).
void ForgetIncomingLinks();

// The bytes the gatherings and the journal take now, and the bytes the model holds now for its
// networks all told: the records and their tables (RecordTableBytes, records.h) and these.
int64_t GatheringBytes();
int64_t ModelBytes();

// The journal of link making, for views that show links (link maps) and for the gatherings: a
// view notes LinksMade() when it looks at the links, and later asks which units got links since
// then, rather than looking at every list again.
//
// Links made since the program started, and links a restore took back out of their lists;
// never reset, not even by the tests' reset.
uint64_t LinksMade();
// Appends to `units` each unit that got a link after LinksMade() was `since` (a unit may be
// listed more than once) and returns true; returns false, appending nothing, when the journal no
// longer reaches back that far (it keeps the last journal_stretches stretches of links made into
// one unit one after the other; a connection pattern makes one such stretch per target unit), in
// which case every list may have changed. Cheap: it reads only the stretches since `since`.
bool UnitsLinkedSince(uint64_t since, std::vector<unit*>& units);
// A run that makes more stretches than this between two looks makes the next look one at every
// list, which its making cost as much as already; a few links made per cycle are far fewer.
inline constexpr int journal_stretches = 256;
// Counts one link made into `to`; CreateLink calls it for every link it makes. NoteListChanged
// counts a link taken out of u's list again (a restore that could not finish), which the
// gatherings and the views take in as they take in a link made.
void NoteLinkMade(unit* to);
void NoteListChanged(unit* u);

// The whole-set walks: each does what a plain walk of the members in Index order, each list
// from its head, does, bit for bit, but reads the links through the set's gathering. A set of
// at least parallel_walk_links links is walked by several threads, each taking whole members
// (each member's own order is kept, and no two threads touch the same record).
//
// Puts every member's WeightedSum into its unit feature `field`. The sums are formed several
// members side by side, each in its own list order; a set fed by its own members' Outputs is
// summed member after member, on one thread, so that each sum sees the Outputs stored before
// it. A null set or a number that is no unit feature does nothing.
void PutWeightedSums(set* s, int16_t field);
// Moves every incoming weight of every member i of `s`: the weight of a link from `from`
// becomes ToFloat(double(from->Output) x rate x scale x factor[i] + Weight), each product and
// the sum formed in double from left to right and rounded once when stored (floats.h). Null
// members are passed over; a null set does nothing. REQUIRES: `factor` holds s->Length values.
void MoveIncomingWeights(set* s, const double* factor, double rate, double scale);

// The walks beneath PutWeightedSums, for the model's other whole-set steps (map_kernels.h).
// The Outputs of the gathering's sources, in its order, in room kept until the next call.
const float* SourceOutputsOf(const incoming_links& in);
// Puts into out[i], for every member i that is not null, its weighted sum of `x` (distance
// false) or the sum of the squares of its weights' distances to `x` (true), each formed in its
// list order as PutWeightedSums forms a sum; `x` holds the Outputs of the gathering's sources (a
// link in no ordered run reads its From's Output). Large sets are walked on several threads,
// each member on one. REQUIRES: `out` holds in.Set->Length values.
void WalkMembers(const incoming_links& in, const float* x, bool distance, float* out);
// Moves every weight of every member i whose factor[i] is not 0 toward its source's Output:
//   Weight = Weight + factor[i] * (x - Weight)
// in float, x read as WalkMembers reads it; large sets on several threads as WalkMembers.
void PullIncomingWeights(const incoming_links& in, const float* x, const float* factor);

// Below this many links a set is walked on the calling thread alone. Measured with
// bench/large_networks_bench.cpp (BM_WholeSetWalks: the sums and the move of a set fed from one
// source set, its weights source-major): cut into parts of members for several threads, such a
// set is walked slower on two threads than whole on one up to 5 x 10^6 links (at 10^6, 1.0 ms
// on two, 0.3 ms on eight, 0.13 ms whole on one; a data map of 25 x 15 units on 300 features,
// 112 500 links, 0.12 ms on two, 0.04 on fifteen, 0.017 whole), about as fast at 7 x 10^6 (2.1-3
// ms on two against 2.5 ms) and faster from there on (10^7: 3.1 ms on two, 5-6 ms whole). A
// build for measuring may set it with -DVORN_PARALLEL_WALK_LINKS=n (0 walks every set on
// threads).
#ifndef VORN_PARALLEL_WALK_LINKS
#define VORN_PARALLEL_WALK_LINKS (int64_t{6} * 1000 * 1000)
#endif
inline constexpr int64_t parallel_walk_links = VORN_PARALLEL_WALK_LINKS;
}  // namespace vorn
