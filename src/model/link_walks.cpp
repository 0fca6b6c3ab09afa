// Gathering a set's incoming links into runs, the journal of link making, and the whole-set
// walks over the runs.
#include "model/link_walks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "model/features.h"
#include "model/floats.h"
#include "model/statistics.h"
#include "model/walk_kernels.h"
#include "model/walk_pool.h"

namespace vorn {

namespace {

// ---- The journal of link making.

struct stretch {
  unit* To;       // the unit the stretch's links went into
  uint64_t Made;  // LinksMade() after the stretch's last link
};

struct link_journal {
  uint64_t made = 0;                              // links made so far
  std::array<stretch, journal_stretches> ring{};  // the last stretches; slot n % size for n
  uint64_t stretches = 0;                         // stretches begun so far
  uint64_t forgotten = 0;  // Made of the newest stretch no longer kept; 0 while none is lost
};

// Written by CreateLink and read by the walks, all on the thread that runs the experiment.
link_journal journal;

// ---- Gathering.

// One gathering per set that has been walked this way, with the places of its sources. Set
// records are never freed or reused, so a set's address names it for the whole run. Never
// destroyed, so no walk at the program's end can find it gone.
struct gathering {
  incoming_links in;
  // The place of each source in Sources: let go after the first gathering (most sets never
  // change again) and made again from Sources when members are gathered again.
  std::unordered_map<const unit*, int32_t> place_of;
};

std::unordered_map<const set*, gathering>& Gatherings() {
  static auto* gatherings = new std::unordered_map<const set*, gathering>;
  return *gatherings;
}

// The gathering asked for last, which a cycle mostly asks for again (the sums, then the weight
// update); the map's elements stay where they are until it is cleared.
const set* last_set = nullptr;
gathering* last_gathering = nullptr;

link* HeadOf(const unit* u) { return u == nullptr ? nullptr : u->Links; }

// How many records `below` lies below `l` in memory, when it does, at most a set's length
// away; 0 otherwise. Compared as addresses.
int32_t RecordsBelow(const link* below, const link* l) {
  const auto gap = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(l) -
                                              reinterpret_cast<std::uintptr_t>(below));
  constexpr auto record = static_cast<std::intptr_t>(sizeof(link));
  if (gap <= 0 || gap % record != 0 || gap > record * max_set_length) return 0;
  return static_cast<int32_t>(gap / record);
}

// Shorter stretches of links lying side by side go into loose runs: a packed run costs as much
// as two loose links, and a loop over a few links costs more than the loads it saves.
constexpr int32_t shortest_packed_run = 4;

// The place of `from` in Sources, adding it when it is new. A pattern's links meet their
// sources in the same order for every member, so the place `guess` (the one after the link
// before's) is tried first.
int32_t PlaceOf(gathering& g, unit* from, int32_t guess) {
  std::vector<unit*>& sources = g.in.Sources;
  if (guess >= 0 && static_cast<std::size_t>(guess) < sources.size() && sources[guess] == from)
    return guess;
  if (g.place_of.size() != sources.size()) {
    for (std::size_t k = 0; k < sources.size(); ++k)
      g.place_of.try_emplace(sources[k], static_cast<int32_t>(k));
  }
  const auto [found, fresh] = g.place_of.try_emplace(from, static_cast<int32_t>(sources.size()));
  if (fresh) sources.push_back(from);
  return found->second;
}

// Room for one member's list while it is gathered, kept between calls.
std::vector<link*>& ListScratch() {
  static auto* list = new std::vector<link*>;
  return *list;
}

// Gathers member i's list into new runs at the end of Runs (and Loose), leaving its old ones
// unused.
void GatherMember(gathering& g, int16_t i) {
  incoming_links& in = g.in;
  const unit* u = in.Set->Members[i];
  if (in.RunCount[i] > 0) {
    in.UnusedRuns += in.RunCount[i];
    for (int32_t r = in.RunStart[i]; r < in.RunStart[i] + in.RunCount[i]; ++r) {
      if (in.Runs[r].Head == nullptr) in.UnusedLoose += in.Runs[r].Count;
    }
  }
  in.Links -= in.Count[i];

  std::vector<link*>& list = ListScratch();
  list.clear();
  for (link* l = HeadOf(u); l != nullptr; l = l->Next) {
    list.push_back(l);
    if (l->From->Set == in.Set) in.SelfFed = true;
  }
  const auto n = static_cast<int32_t>(list.size());
  in.Heads[i] = HeadOf(u);
  in.RunStart[i] = static_cast<int32_t>(in.Runs.size());
  in.Count[i] = n;
  in.Links += n;
  bool in_order = true;
  int32_t guess = 0;  // the place the next link's source is likely to have
  for (int32_t k = 0; k < n;) {
    const int32_t stride = k + 1 < n ? RecordsBelow(list[k + 1], list[k]) : 0;
    int32_t end = k + 1;
    while (stride > 0 && end < n && RecordsBelow(list[end], list[end - 1]) == stride) ++end;
    if (end - k >= shortest_packed_run) {
      // The run's sources are in order when the t-th link's is the place after the first's.
      int32_t first = PlaceOf(g, list[k]->From, guess);
      for (int32_t t = k + 1; t < end && first >= 0; ++t) {
        if (PlaceOf(g, list[t]->From, first + (t - k)) != first + (t - k)) first = -1;
      }
      if (first >= 0) guess = first + (end - k);
      if (first != k || stride != 1) in_order = false;
      in.Runs.push_back({list[k], end - k, first, stride});
      k = end;
      continue;
    }
    // Too short to pay: link k goes loose, and a run may begin at the next one. Loose links join
    // the member's loose run just before, when there is one.
    in_order = false;
    const bool joins =
        in.Runs.size() > static_cast<std::size_t>(in.RunStart[i]) && in.Runs.back().Head == nullptr;
    if (!joins) in.Runs.push_back({nullptr, 0, static_cast<int32_t>(in.Loose.size()), 0});
    ++in.Runs.back().Count;
    in.Loose.push_back(list[k]);
    ++k;
  }
  in.RunCount[i] = static_cast<int32_t>(in.Runs.size()) - in.RunStart[i];
  in.InOrder[i] = in_order && n > 0 ? 1 : 0;
}

// Copies every member's runs and loose links into fresh tables, leaving out the unused ones.
void PackTables(incoming_links& in) {
  std::vector<link_run> runs;
  std::vector<link*> loose;
  runs.reserve(in.Runs.size() - in.UnusedRuns);
  loose.reserve(in.Loose.size() - in.UnusedLoose);
  for (std::size_t i = 0; i < in.RunStart.size(); ++i) {
    const int32_t start = in.RunStart[i];
    in.RunStart[i] = static_cast<int32_t>(runs.size());
    for (int32_t r = start; r < start + in.RunCount[i]; ++r) {
      link_run run = in.Runs[r];
      if (run.Head == nullptr) {
        loose.insert(loose.end(), in.Loose.begin() + run.Index,
                     in.Loose.begin() + run.Index + run.Count);
        run.Index = static_cast<int32_t>(loose.size()) - run.Count;
      }
      runs.push_back(run);
    }
  }
  in.Runs = std::move(runs);
  in.Loose = std::move(loose);
  in.UnusedRuns = 0;
  in.UnusedLoose = 0;
}

// How many of the last runs of members a and b are alike but for b's lying one record further
// on, each in order of its sources and more than one record a link apart: in those runs, b
// takes the lane after a's. Runs before them (links made later, say) are each member's own.
int32_t SharedLaneRuns(const incoming_links& in, int16_t a, int16_t b) {
  if (in.Set->Members[a] == nullptr || in.Set->Members[b] == nullptr) return 0;
  const int32_t a_end = in.RunStart[a] + in.RunCount[a];
  const int32_t b_end = in.RunStart[b] + in.RunCount[b];
  int32_t shared = 0;
  while (shared < in.RunCount[a] && shared < in.RunCount[b]) {
    const link_run& x = in.Runs[a_end - 1 - shared];
    const link_run& y = in.Runs[b_end - 1 - shared];
    if (x.Head == nullptr || x.Index < 0 || x.Stride < 2 || RecordsBelow(x.Head, y.Head) != 1 ||
        y.Count != x.Count || y.Stride != x.Stride || y.Index != x.Index)
      break;
    ++shared;
  }
  return shared;
}

void MarkLanes(incoming_links& in) {
  const int16_t length = in.Set->Length;
  in.LaneEnd.assign(static_cast<std::size_t>(length), 0);
  in.LaneRuns.assign(static_cast<std::size_t>(length), 0);
  in.LaneOwn.assign(static_cast<std::size_t>(length), 0);
  for (int16_t i = 0; i < length;) {
    int16_t end = static_cast<int16_t>(i + 1);
    int32_t runs = std::numeric_limits<int32_t>::max();
    while (end < length) {
      const int32_t shared = SharedLaneRuns(in, static_cast<int16_t>(end - 1), end);
      if (shared == 0) break;
      runs = std::min(runs, shared);
      ++end;
    }
    if (end - i >= 2) {
      std::fill(in.LaneEnd.begin() + i, in.LaneEnd.begin() + end, end);
      std::fill(in.LaneRuns.begin() + i, in.LaneRuns.begin() + end, runs);
      bool own = false;
      for (int16_t j = i; j < end; ++j) own = own || in.RunCount[j] > runs;
      std::fill(in.LaneOwn.begin() + i, in.LaneOwn.begin() + end, own ? 1 : 0);
    }
    i = end;
  }
}

void GatherAll(gathering& g, set* s) {
  g = gathering{};
  incoming_links& in = g.in;
  in.Set = s;
  const auto length = static_cast<std::size_t>(s->Length);
  in.RunStart.assign(length, 0);
  in.RunCount.assign(length, 0);
  in.Count.assign(length, 0);
  in.InOrder.assign(length, 0);
  in.Heads.assign(length, nullptr);
  for (int16_t i = 0; i < s->Length; ++i) GatherMember(g, i);
  in.Runs.shrink_to_fit();
  in.Loose.shrink_to_fit();
  MarkLanes(in);
  std::unordered_map<const unit*, int32_t>().swap(g.place_of);
}

// Room for the units the journal names, kept between calls.
std::vector<unit*>& LinkedScratch() {
  static auto* units = new std::vector<unit*>;
  return *units;
}

// Gathers again the members whose lists changed since the gathering was last brought up to date.
void TakeInChanges(gathering& g) {
  incoming_links& in = g.in;
  const set* s = in.Set;
  std::vector<unit*>& linked = LinkedScratch();
  linked.clear();
  if (UnitsLinkedSince(in.Made, linked)) {
    for (const unit* u : linked) {
      if (u->Set == s && u->Index >= 0 && u->Index < s->Length && s->Members[u->Index] == u &&
          u->Links != in.Heads[u->Index])
        GatherMember(g, u->Index);
    }
  } else {
    for (int16_t i = 0; i < s->Length; ++i) {
      if (HeadOf(s->Members[i]) != in.Heads[i]) GatherMember(g, i);
    }
  }
  if (in.UnusedRuns > static_cast<int64_t>(in.Runs.size()) / 2 ||
      in.UnusedLoose > static_cast<int64_t>(in.Loose.size()) / 2)
    PackTables(in);
  MarkLanes(in);
}

// ---- Walking the runs.

// Room for the Outputs of a gathering's sources, read once per walk; kept between calls.
std::vector<float>& SourceOutputs() {
  static auto* outputs = new std::vector<float>;
  return *outputs;
}

// Member i's weighted sum (or squared distance) from its first `runs` runs, `x` holding the
// sources' Outputs.
template <bool distance>
float GatheredValue(const incoming_links& in, const float* x, int16_t i, int32_t runs) {
  float sum = 0.0f;
  for (int32_t r = in.RunStart[i]; r < in.RunStart[i] + runs; ++r) {
    const link_run& run = in.Runs[r];
    if (run.Head != nullptr && run.Index >= 0) {
      const float* xr = x + run.Index;
      for (int32_t k = 0; k < run.Count; ++k)
        sum = Added<distance>(sum, xr[k], in.LinkIn(run, k)->Weight);
    } else {
      for (int32_t k = 0; k < run.Count; ++k) {
        const link* l = in.LinkIn(run, k);
        sum = Added<distance>(sum, l->From->Output, l->Weight);
      }
    }
  }
  return sum;
}

// How many members from member i on, up to `most`, are in order and hold as many links as
// member i: 0 when member i is not in order.
int16_t SummableSideBySide(const incoming_links& in, int16_t i, int16_t most) {
  if (in.InOrder[i] == 0) return 0;
  const int32_t count = in.Count[i];
  int16_t n = 1;
  while (n < most && in.InOrder[i + n] != 0 && in.Count[i + n] == count) ++n;
  return n;
}

// True when the wide_side_by_side members from member i on are in order, hold as many links
// each and have one run each. REQUIRES: they are members.
bool WideSideBySide(const incoming_links& in, int16_t i) {
  if (SummableSideBySide(in, i, wide_side_by_side) != wide_side_by_side) return false;
  for (int j = 0; j < wide_side_by_side; ++j) {
    if (in.RunCount[i + j] != 1) return false;
  }
  return true;
}

// Where one of the members summed side by side has got to: the next link and how many more
// lie below it in the same run.
struct run_cursor {
  const link* at;
  int32_t left;
  int32_t run;  // the run `at` is in
};

// The sums of the `members` in-order members from member i on (at most side_by_side), as many
// links each: each running sum takes its links in list order, run after run; the k-th link of
// each comes from Sources[k]. With fewer than side_by_side, the lanes left over sum the last
// member again and are not kept.
void SideBySideSums(const incoming_links& in, const float* x, int16_t i, int16_t members,
                    float* sums, side_by_side_loop loop) {
  const int32_t n = in.Count[i];
  for (int j = 0; j < side_by_side; ++j) sums[j] = 0.0f;
  // Mostly each member's links are one run, as a connection pattern makes them.
  const link* heads[side_by_side];
  int32_t first_run[side_by_side];
  bool one_run_each = true;
  for (int j = 0; j < side_by_side; ++j) {
    const int member = i + std::min<int>(j, members - 1);
    first_run[j] = in.RunStart[member];
    heads[j] = in.Runs[first_run[j]].Head;
    one_run_each = one_run_each && in.RunCount[member] == 1;
  }
  if (one_run_each) {
    loop(heads, x, n, sums);
    return;
  }
  run_cursor c[side_by_side];
  for (int j = 0; j < side_by_side; ++j)
    c[j] = {heads[j], in.Runs[first_run[j]].Count, first_run[j]};
  for (int32_t k = 0; k < n;) {
    // As far as every member's current run goes.
    int32_t m = n - k;
    for (const run_cursor& cj : c) m = std::min(m, cj.left);
    const link* h[side_by_side];
    for (int j = 0; j < side_by_side; ++j) h[j] = c[j].at;
    loop(h, x + k, m, sums);
    k += m;
    if (k == n) break;
    for (run_cursor& cj : c) {
      cj.left -= m;
      if (cj.left == 0) {
        ++cj.run;
        cj.at = in.Runs[cj.run].Head;
        cj.left = in.Runs[cj.run].Count;
      } else {
        cj.at -= m;
      }
    }
  }
}

// ---- Spreading a walk over threads.

// Members first to last - 1 of a walk, as one thread takes them.
struct member_range {
  int16_t first;
  int16_t last;
};

// The parts of a walk over `in`: on one thread, all members at once; on several, many parts per
// thread of about equal numbers of links, each beginning at a multiple of side_by_side. Many,
// so that a thread the system holds back while it has a part keeps the others waiting little.
std::vector<member_range>& PartsOf(const incoming_links& in) {
  static auto* parts = new std::vector<member_range>;
  parts->clear();
  const int16_t length = in.Set->Length;
  if (in.Links < parallel_walk_links || WalkThreads() < 2) {
    parts->push_back({0, length});
    return *parts;
  }
  const int64_t wanted = 32 * WalkThreads();
  const int64_t per_part = std::max<int64_t>(1, in.Links / wanted);
  int16_t first = 0;
  int64_t links = 0;
  for (int16_t i = 0; i < length; ++i) {
    links += in.Count[i];
    if (links >= per_part && (i + 1) % side_by_side == 0) {
      parts->push_back({first, static_cast<int16_t>(i + 1)});
      first = static_cast<int16_t>(i + 1);
      links = 0;
    }
  }
  if (first < length) parts->push_back({first, length});
  return *parts;
}

// Runs walk(range) for every part of `parts`, on the pool when there are several, each thread
// taking its parts in `order`.
template <typename Walk>
void WalkParts(const std::vector<member_range>& parts, Walk& walk,
               part_order order = part_order::ascending) {
  if (parts.size() == 1) {
    walk(parts[0]);
    return;
  }
  struct job {
    const std::vector<member_range>* parts;
    Walk* walk;
  } j{&parts, &walk};
  RunOnWorkers(
      static_cast<int32_t>(parts.size()),
      [](void* context, int32_t p) {
        const auto* jp = static_cast<const job*>(context);
        (*jp->walk)((*jp->parts)[p]);
      },
      &j, order);
}

// Room for one value per member, kept between calls.
std::vector<float>& MemberValues() {
  static auto* values = new std::vector<float>;
  return *values;
}

// ---- The weight-update kernel.

// Room for the per-source part of a weight's step, kept between calls.
std::vector<double>& SourceSteps() {
  static auto* steps = new std::vector<double>;
  return *steps;
}

}  // namespace

// ---- The journal.

uint64_t LinksMade() { return journal.made; }

void NoteLinkMade(unit* to) {
  ++journal.made;
  if (journal.stretches > 0) {
    stretch& last = journal.ring[(journal.stretches - 1) % journal_stretches];
    if (last.To == to) {
      last.Made = journal.made;
      return;
    }
  }
  if (journal.stretches >= static_cast<uint64_t>(journal_stretches))
    journal.forgotten = journal.ring[journal.stretches % journal_stretches].Made;
  journal.ring[journal.stretches % journal_stretches] = {to, journal.made};
  ++journal.stretches;
}

void NoteListChanged(unit* u) { NoteLinkMade(u); }

bool UnitsLinkedSince(uint64_t since, std::vector<unit*>& units) {
  if (since >= journal.made) return true;
  // Every stretch newer than `since` must still be kept; the newest one lost ends at or before.
  if (since < journal.forgotten) return false;
  const std::size_t first = units.size();
  const uint64_t oldest_kept = journal.stretches > static_cast<uint64_t>(journal_stretches)
                                   ? journal.stretches - journal_stretches
                                   : 0;
  for (uint64_t n = journal.stretches; n > oldest_kept; --n) {
    const stretch& st = journal.ring[(n - 1) % journal_stretches];
    if (st.Made <= since) break;
    units.push_back(st.To);
  }
  std::reverse(units.begin() + static_cast<std::ptrdiff_t>(first), units.end());
  return true;
}

// ---- Gatherings.

bool UpToDate(const incoming_links& in) {
  const set* s = in.Set;
  if (s == nullptr || static_cast<std::size_t>(s->Length) != in.Heads.size()) return false;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (HeadOf(s->Members[i]) != in.Heads[i]) return false;
  }
  return true;
}

const incoming_links* IncomingLinks(set* s) {
  if (s == nullptr) return nullptr;
  if (s != last_set) {
    last_gathering = &Gatherings()[s];
    last_set = s;
  }
  gathering& g = *last_gathering;
  if (g.in.Set != s) {
    GatherAll(g, s);
  } else if (g.in.Made != journal.made) {
    TakeInChanges(g);
  }
  g.in.Made = journal.made;
  return &g.in;
}

void ForgetIncomingLinks() {
  last_set = nullptr;
  last_gathering = nullptr;
  Gatherings().clear();
}

int64_t ModelBytes() { return RecordTableBytes() + GatheringBytes(); }

int64_t GatheringBytes() {
  int64_t bytes = sizeof(journal);
  for (const auto& [s, g] : Gatherings()) {
    const incoming_links& in = g.in;
    bytes += sizeof(g) + in.Runs.capacity() * sizeof(link_run) +
             in.Loose.capacity() * sizeof(link*) +
             (in.RunStart.capacity() + in.RunCount.capacity() + in.Count.capacity() +
              in.LaneRuns.capacity()) *
                 sizeof(int32_t) +
             in.InOrder.capacity() + in.LaneEnd.capacity() * sizeof(int16_t) +
             in.Heads.capacity() * sizeof(link*) + in.Sources.capacity() * sizeof(unit*);
    // A node of the map of places holds its key, value and next pointer; a bucket one pointer.
    bytes += static_cast<int64_t>(g.place_of.size()) * 32 +
             static_cast<int64_t>(g.place_of.bucket_count()) * 8;
  }
  return bytes;
}

// ---- The whole-set walks.

void PutWeightedSums(set* s, int16_t field) {
  float unit::*feature = UnitField(field);
  if (s == nullptr || feature == nullptr) return;
  const incoming_links& in = *IncomingLinks(s);
  if (in.SelfFed && feature == &unit::Output) {
    for (int16_t i = 0; i < s->Length; ++i) {
      if (unit* u = s->Members[i]) u->Output = WeightedSum(u);
    }
    return;
  }
  std::vector<float>& sums = MemberValues();
  sums.resize(static_cast<std::size_t>(s->Length));
  WalkMembers(in, SourceOutputsOf(in), false, sums.data());
  for (int16_t i = 0; i < s->Length; ++i) {
    if (unit* u = s->Members[i]) u->*feature = sums[i];
  }
}

const float* SourceOutputsOf(const incoming_links& in) {
  std::vector<float>& x = SourceOutputs();
  x.resize(in.Sources.size());
  for (std::size_t k = 0; k < x.size(); ++k) x[k] = in.Sources[k]->Output;
  return x.data();
}

void WalkMembers(const incoming_links& in, const float* x, bool distance, float* out) {
  const walk_kernels& kernels = WalkKernels();
  auto walk = [&in, out, x, distance,
               loop = distance ? kernels.DistanceSideBySide : kernels.SumSideBySide,
               wide = distance ? kernels.DistanceWide : kernels.SumWide,
               lanes = distance ? kernels.DistanceLanes : kernels.SumLanes](member_range range) {
    const set* s = in.Set;
    int16_t i = range.first;
    while (i < range.last) {
      if (in.LaneEnd[i] > i) {
        // Each member's own runs first, then the lanes go on from their sums.
        const int16_t end = std::min(in.LaneEnd[i], range.last);
        const int32_t shared = in.LaneRuns[i];
        std::fill(out + i, out + end, 0.0f);
        for (int16_t j = i; j < end && in.LaneOwn[i] != 0; ++j) {
          const int32_t own = in.RunCount[j] - shared;
          if (own > 0)
            out[j] =
                distance ? GatheredValue<true>(in, x, j, own) : GatheredValue<false>(in, x, j, own);
        }
        const int32_t first = in.LaneRunsStart(i);
        for (int32_t r = first; r < first + shared; ++r) {
          const link_run& run = in.Runs[r];
          lanes(run.Head, run.Stride, x + run.Index, run.Count, end - i, out + i);
        }
        i = end;
        continue;
      }
      if (range.last - i >= wide_side_by_side && WideSideBySide(in, i)) {
        const link* heads[wide_side_by_side];
        for (int j = 0; j < wide_side_by_side; ++j) {
          heads[j] = in.Runs[in.RunStart[i + j]].Head;
          out[i + j] = 0.0f;
        }
        wide(heads, x, in.Count[i], out + i);
        i = static_cast<int16_t>(i + wide_side_by_side);
        continue;
      }
      const int16_t n = SummableSideBySide(
          in, i, static_cast<int16_t>(std::min<int>(side_by_side, range.last - i)));
      if (n >= 2) {
        float sums[side_by_side];
        SideBySideSums(in, x, i, n, sums, loop);
        for (int16_t j = 0; j < n; ++j) out[i + j] = sums[j];
        i = static_cast<int16_t>(i + n);
        continue;
      }
      if (s->Members[i] != nullptr)
        out[i] = distance ? GatheredValue<true>(in, x, i, in.RunCount[i])
                          : GatheredValue<false>(in, x, i, in.RunCount[i]);
      ++i;
    }
  };
  WalkParts(PartsOf(in), walk);
}

namespace {

// The members from i to end - 1 less those at either end whose factor is 0.
member_range Moving(int16_t i, int16_t end, const float* factor) {
  while (i < end && factor[i] == 0.0f) ++i;
  while (end > i && factor[end - 1] == 0.0f) --end;
  return {i, end};
}

}  // namespace

namespace {

// Moves member i's weights of its runs from `first` to `last` - 1 as PullIncomingWeights does.
void PullRuns(const incoming_links& in, const float* x, float f, int32_t first, int32_t last,
              packed_weights_pull pull) {
  for (int32_t r = first; r < last; ++r) {
    const link_run& run = in.Runs[r];
    if (run.Head != nullptr && run.Index >= 0 && run.Stride == 1) {
      pull(run.Head, run.Count, x + run.Index, f);
      continue;
    }
    for (int32_t k = 0; k < run.Count; ++k) {
      link* l = in.LinkIn(run, k);
      l->Weight = l->Weight + f * (l->From->Output - l->Weight);
    }
  }
}

}  // namespace

void PullIncomingWeights(const incoming_links& in, const float* x, const float* factor) {
  const walk_kernels& kernels = WalkKernels();
  auto walk = [&in, x, factor, pull = kernels.PullWeights,
               lanes = kernels.PullLanes](member_range range) {
    for (int16_t i = range.first; i < range.last; ++i) {
      if (in.LaneEnd[i] > i) {
        const int16_t end = std::min(in.LaneEnd[i], range.last);
        const int32_t shared = in.LaneRuns[i];
        for (int16_t j = i; j < end && in.LaneOwn[i] != 0; ++j) {
          if (factor[j] != 0.0f && in.RunCount[j] > shared)
            PullRuns(in, x, factor[j], in.RunStart[j], in.LaneRunsStart(j), pull);
        }
        const member_range m = Moving(i, end, factor);
        const int32_t first = in.LaneRunsStart(i);
        for (int32_t r = first; r < first + shared && m.first < m.last; ++r) {
          const link_run& run = in.Runs[r];
          lanes(run.Head + (m.first - i), run.Stride, run.Count, m.last - m.first, x + run.Index,
                factor + m.first);
        }
        i = static_cast<int16_t>(end - 1);
        continue;
      }
      const float f = factor[i];
      if (f == 0.0f || in.Set->Members[i] == nullptr) continue;
      PullRuns(in, x, f, in.RunStart[i], in.RunStart[i] + in.RunCount[i], pull);
    }
  };
  WalkParts(PartsOf(in), walk);
}

void MoveIncomingWeights(set* s, const double* factor, double rate, double scale) {
  if (s == nullptr) return;
  const incoming_links& in = *IncomingLinks(s);
  // The product before the member's factor depends on the source alone, so it is formed once
  // per source (and for links whose sources are not listed, once per link); multiplied in the
  // same order, it keeps every bit of the result.
  std::vector<double>& step = SourceSteps();
  step.resize(in.Sources.size());
  for (std::size_t k = 0; k < step.size(); ++k)
    step[k] = static_cast<double>(in.Sources[k]->Output) * rate * scale;
  const walk_kernels& kernels = WalkKernels();
  // Moves member i's weights of its runs from `first` to `last` - 1.
  auto move_runs = [&in, factor, rate, scale, steps = step.data(), move = kernels.MoveWeights](
                       int16_t i, int32_t first, int32_t last) {
    const double f = factor[i];
    for (int32_t r = first; r < last; ++r) {
      const link_run& run = in.Runs[r];
      if (run.Head != nullptr && run.Index >= 0 && run.Stride == 1) {
        move(run.Head, run.Count, steps + run.Index, f);
        continue;
      }
      for (int32_t k = 0; k < run.Count; ++k) {
        link* l = in.LinkIn(run, k);
        const double step_of_link = static_cast<double>(l->From->Output) * rate * scale;
        l->Weight = ToFloat(step_of_link * f + l->Weight);
      }
    }
  };
  auto walk = [&in, factor, &move_runs, steps = step.data(),
               lanes = kernels.MoveLanes](member_range range) {
    // From the last member down: a cycle's sums went up through the links just before, so
    // those touched last are still in the cache (and each thread takes its parts from the last
    // down, for the same reason).
    for (int16_t i = static_cast<int16_t>(range.last - 1); i >= range.first; --i) {
      const int32_t start = in.RunStart[i];
      if (in.LaneEnd[i] > i) {
        // The lanes from the first of them in this range up to i, each member's own runs apart.
        int16_t first = i;
        while (first > range.first && in.LaneEnd[first - 1] == in.LaneEnd[i]) --first;
        const int32_t shared = in.LaneRuns[i];
        for (int16_t j = first; j <= i && in.LaneOwn[i] != 0; ++j)
          move_runs(j, in.RunStart[j], in.LaneRunsStart(j));
        const int32_t lane_runs = in.LaneRunsStart(first);
        for (int32_t r = lane_runs; r < lane_runs + shared; ++r) {
          const link_run& run = in.Runs[r];
          lanes(run.Head, run.Stride, run.Count, i + 1 - first, steps + run.Index, factor + first);
        }
        i = first;
        continue;
      }
      move_runs(i, start, start + in.RunCount[i]);
    }
  };
  WalkParts(PartsOf(in), walk, part_order::descending);
}

}  // namespace vorn
