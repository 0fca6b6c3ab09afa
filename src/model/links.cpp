// Making links singly and in connection patterns, and finding them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/link_walks.h"
#include "model/links.h"
#include "model/random.h"

namespace vorn {

namespace {

// The making order, as record numbers of the link pool: every record handed out is linked in at
// once, so the links made are the records from `start` on, less the stretches a restore took
// back (ascending, each [first, last) of record numbers).
struct making_order {
  int64_t start = 0;
  std::vector<std::pair<int64_t, int64_t>> taken_back;
  int64_t count = 0;  // links in the order
};

making_order& Order() {
  static auto* order = new making_order;
  return *order;
}

// The record number of entry k of the order.
int64_t RecordOf(std::size_t k) {
  const making_order& order = Order();
  int64_t j = order.start + static_cast<int64_t>(k);
  for (const auto& [first, last] : order.taken_back) {
    if (j < first) break;
    j += last - first;
  }
  return j;
}

// The Next of every link whose Next is neither null nor one to three records below it (records.h);
// never destroyed.
std::unordered_map<const link*, link*>& NextTable() {
  static auto* table = new std::unordered_map<const link*, link*>;
  return *table;
}

// Every pattern draws its weight right before the link, even when the limits are equal
// or inverted and CreateLink then takes the higher limit instead.
void DrawAndLink(unit* from, unit* to, float HigherLimit, float LowerLimit) {
  const float r = myrandom(HigherLimit, LowerLimit);
  CreateLink(HigherLimit, LowerLimit, to, from, r);
}

// Member i of a set known to be non-null, i within its length; null for a unit that
// could not be made.
unit* Member(set* s, int16_t i) { return s->Members[i]; }

}  // namespace

namespace {

// Linking again (BeginLinkingAgain): the links of the making order from Next on are still the
// ones made before, and the first Count of them were there when it began.
struct linking_again {
  bool On = false;
  std::size_t Next = 0;
  std::size_t Count = 0;
};
linking_again again;

// While linking again: the link made before in this place of the order, made anew with this
// weight when it has these ends; false when it has others (then it and every later one made
// before are taken out, and links are made new from here on).
bool LinkAgain(unit* to, unit* from, float weight) {
  if (!again.On) return false;
  if (again.Next < again.Count) {
    link* l = LinksInMakingOrder()[again.Next];
    if (l->From == from && l->To == to) {
      ++again.Next;
      l->Free1 = 0.0f;
      l->Free2 = 0.0f;
      l->Free3 = 1.0f;
      l->Weight = weight;
      return true;
    }
    UnmakeLinksAfter(again.Next);
  }
  again.On = false;
  return false;
}

}  // namespace

void BeginLinkingAgain() { again = {true, 0, LinksInMakingOrder().size()}; }

void EndLinkingAgain() {
  if (again.On && again.Next < again.Count) UnmakeLinksAfter(again.Next);
  again = {};
}

void UnmakeLinksAfter(std::size_t kept) {
  const link_order links = LinksInMakingOrder();
  for (std::size_t k = links.size(); k > kept; --k) {
    link* l = links[k - 1];
    l->To->Links = l->Next;
    NoteListChanged(l->To);
    --nr_all_links;
  }
  DropNewestLinks(links.size() - kept);
}

void CreateLink(float HigherLimit, float LowerLimit, unit* to, unit* from, float r) {
  if (from == nullptr || to == nullptr) {
    std::fputs("CreateLink: From or To is not a unit!\n", stdout);
    return;
  }
  if (LinkAgain(to, from, HigherLimit > LowerLimit ? r : HigherLimit)) return;
  link* l = AllocateLink();
  if (l == nullptr) {
    error = 1;
    std::fputs("CreateLink: NOT ENOUGH MEMORY TO CREATE LINK!\n", stdout);
    return;
  }
  ++Order().count;
  ++nr_all_links;
  link* next = to->Links;
  uint32_t below = 0;
  for (uint32_t d = 1; d <= 3 && next != nullptr && below == 0; ++d) {
    // Compared as addresses, so nothing is formed that might point outside a chunk.
    if (reinterpret_cast<std::uintptr_t>(next) + d * sizeof(link) ==
        reinterpret_cast<std::uintptr_t>(l))
      below = d;
  }
  if (below == 0 && next != nullptr) NextTable()[l] = next;
  *LinkColumn<uint32_t>(l, 4) = NumberOf(from);
  *LinkColumn<uint32_t>(l, 5) = NumberOf(to) | (below << next_shift);
  l->Free1 = 0.0f;
  l->Free2 = 0.0f;
  l->Free3 = 1.0f;
  l->Weight = HigherLimit > LowerLimit ? r : HigherLimit;
  to->Links = l;
  NoteLinkMade(to);
}

link* NextLinkElsewhere(const link* l) {
  const auto& table = NextTable();
  const auto found = table.find(l);
  return found != table.end() ? found->second : nullptr;
}

int64_t NextTableBytes() {
  // A node holds its key, value, next pointer and kept hash; a bucket is one pointer.
  return static_cast<int64_t>(NextTable().size()) * 32 +
         static_cast<int64_t>(NextTable().bucket_count()) * 8;
}

void ConnectSets(set* FromSet, set* ToSet, float HigherLimit, float LowerLimit) {
  randomize();
  if (FromSet == nullptr || ToSet == nullptr) return;
  for (int16_t t = 0; t < ToSet->Length; ++t) {
    unit* to = Member(ToSet, t);
    for (int16_t f = 0; f < FromSet->Length; ++f) {
      unit* from = Member(FromSet, f);
      if (from != to) DrawAndLink(from, to, HigherLimit, LowerLimit);
    }
  }
}

void DoubleConnectSets(set* FromSet, set* ToSet, float HigherLimit1, float LowerLimit1,
                       float HigherLimit2, float LowerLimit2) {
  if (FromSet == nullptr || ToSet == nullptr) return;
  for (int16_t t = 0; t < ToSet->Length; ++t) {
    unit* to = Member(ToSet, t);
    for (int16_t f = 0; f < FromSet->Length; ++f) {
      unit* from = Member(FromSet, f);
      if (from == to) continue;
      DrawAndLink(from, to, HigherLimit1, LowerLimit1);
      DrawAndLink(to, from, HigherLimit2, LowerLimit2);
    }
  }
}

void ConnectSetsRandomly(set* FromSet, set* ToSet, float probability, float HigherLimit,
                         float LowerLimit) {
  randomize();
  if (FromSet == nullptr || ToSet == nullptr) return;
  for (int16_t f = 0; f < FromSet->Length; ++f) {
    unit* from = Member(FromSet, f);
    for (int16_t t = 0; t < ToSet->Length; ++t) {
      // The chance is drawn for every pair, linked or not, so the draws stay in step.
      const float c = static_cast<float>(random(1000));
      unit* to = Member(ToSet, t);
      if (probability * 1000 > c && from != to) DrawAndLink(from, to, HigherLimit, LowerLimit);
    }
  }
}

void ConnectPercentageOfSetToSet(set* FromSet, set* ToSet, float percentage, float HigherLimit,
                                 float LowerLimit) {
  randomize();
  if (FromSet == nullptr || ToSet == nullptr) return;
  for (int16_t t = 0; t < ToSet->Length; ++t) {
    unit* to = Member(ToSet, t);
    for (int16_t f = 0; f < FromSet->Length; ++f) {
      const float c = static_cast<float>(random(1000));
      unit* from = Member(FromSet, f);
      if (percentage * 1000 > c && from != to) DrawAndLink(from, to, HigherLimit, LowerLimit);
    }
  }
}

void ConnectUnitToSet(unit* u, set* ToSet, float HigherLimit, float LowerLimit) {
  randomize();
  if (ToSet == nullptr) return;
  for (int16_t t = 0; t < ToSet->Length; ++t) {
    unit* to = Member(ToSet, t);
    if (to != u) DrawAndLink(u, to, HigherLimit, LowerLimit);
  }
}

void ConnectSetToUnit(set* FromSet, unit* u, float HigherLimit, float LowerLimit) {
  randomize();
  if (FromSet == nullptr) return;
  for (int16_t f = 0; f < FromSet->Length; ++f) {
    unit* from = Member(FromSet, f);
    if (from != u) DrawAndLink(from, u, HigherLimit, LowerLimit);
  }
}

void ConnectUnits(unit* from, unit* to, float HigherLimit, float LowerLimit) {
  // Reseeding at every call means links made within one second all draw the same weight.
  randomize();
  DrawAndLink(from, to, HigherLimit, LowerLimit);
}

void ConnectUnitsToUnits(set* FromSet, int16_t LowerIndex1, int16_t HigherIndex1, set* ToSet,
                         int16_t LowerIndex2, int16_t HigherIndex2, float HigherLimit,
                         float LowerLimit) {
  if (FromSet == nullptr || ToSet == nullptr) return;
  // Pairs outside either set are skipped, so the ranges are cut to the sets first; the
  // loop counters are wider than the indices so a range ending at 32767 still ends.
  const int32_t first_to = LowerIndex2 < 0 ? 0 : LowerIndex2;
  const int32_t last_to = HigherIndex2 < ToSet->Length ? HigherIndex2 : ToSet->Length - 1;
  const int32_t first_from = LowerIndex1 < 0 ? 0 : LowerIndex1;
  const int32_t last_from = HigherIndex1 < FromSet->Length ? HigherIndex1 : FromSet->Length - 1;
  for (int32_t i = first_to; i <= last_to; ++i) {
    for (int32_t j = first_from; j <= last_from; ++j) {
      ConnectUnits(Member(FromSet, static_cast<int16_t>(j)), Member(ToSet, static_cast<int16_t>(i)),
                   HigherLimit, LowerLimit);
    }
  }
}

void DoubleConnectUnits(unit* first, unit* sec, float HigherLimit1, float LowerLimit1,
                        float HigherLimit2, float LowerLimit2) {
  randomize();
  DrawAndLink(first, sec, HigherLimit1, LowerLimit1);
  DrawAndLink(sec, first, HigherLimit2, LowerLimit2);
}

void ConnectSetsOneByOne(set* Fromset, set* Toset, float upper, float lower) {
  if (Fromset == nullptr || Toset == nullptr) return;
  for (int16_t k = 0; k < Fromset->Length && k < Toset->Length; ++k) {
    ConnectUnits(Member(Fromset, k), Member(Toset, k), upper, lower);
  }
}

std::size_t link_order::size() const { return static_cast<std::size_t>(Order().count); }

link* link_order::operator[](std::size_t k) const { return LinkRecord(RecordOf(k)); }

std::size_t link_order::Stretch(std::size_t k, link** first) {
  const making_order& order = Order();
  if (k >= static_cast<std::size_t>(order.count)) {
    *first = nullptr;
    return 0;
  }
  // As RecordOf, also finding where the next stretch taken back begins.
  int64_t j = order.start + static_cast<int64_t>(k);
  int64_t gap = std::numeric_limits<int64_t>::max();
  for (const auto& [from, to] : order.taken_back) {
    if (j < from) {
      gap = from;
      break;
    }
    j += to - from;
  }
  *first = LinkRecord(j);
  const int64_t rest = order.count - static_cast<int64_t>(k);
  return static_cast<std::size_t>(std::min({rest, gap - j, LinkRecordsInRow(j)}));
}

link_order LinksInMakingOrder() { return {}; }

void DropNewestLinks(std::size_t n) {
  making_order& order = Order();
  const int64_t drop = std::min<int64_t>(static_cast<int64_t>(n), order.count);
  if (drop == 0) return;
  // From the first record taken back to the newest; stretches within it join it.
  const int64_t first = RecordOf(static_cast<std::size_t>(order.count - drop));
  while (!order.taken_back.empty() && order.taken_back.back().first >= first)
    order.taken_back.pop_back();
  order.taken_back.emplace_back(first, LinkRecordsHandedOut());
  order.count -= drop;
}

void ForgetLinkOrder() { Order() = making_order{LinkRecordsHandedOut(), {}, 0}; }

link* GetLink(unit* Fromunit, unit* Tounit) {
  if (Tounit == nullptr) return nullptr;
  for (link* l = Tounit->Links; l != nullptr; l = l->Next) {
    if (l->From == Fromunit) return l;
  }
  return nullptr;
}

}  // namespace vorn
