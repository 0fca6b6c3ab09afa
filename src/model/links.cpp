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

// The making order, in parts (links.h): links placed one record after another, or the links of
// one source-major connection, placed by their shape (BeginSourceMajor).
struct making_order {
  std::vector<making_order_part> parts;
  int64_t count = 0;  // links in the order
};

making_order& Order() {
  static auto* order = new making_order;
  return *order;
}

// The part that holds entry k of the order. REQUIRES: k < Order().count.
const making_order_part& PartOf(int64_t k) {
  const std::vector<making_order_part>& parts = Order().parts;
  const auto after =
      std::upper_bound(parts.begin(), parts.end(), k,
                       [](int64_t e, const making_order_part& p) { return e < p.Before; });
  return *(after - 1);
}

// Enters a link just made, one after another, into the order.
void EnterInOrder(link* l) {
  making_order& order = Order();
  if (order.parts.empty() || order.parts.back().Members != 0 ||
      order.parts.back().First + order.parts.back().Count != l)
    order.parts.push_back({l, 0, order.count});
  ++order.parts.back().Count;
  ++order.count;
}

// True while a source-major connection is being made (ConnectSets): its part is the last one,
// and its next link goes where the part places it.
bool connecting = false;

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

namespace {

// Where the next link of the connection being made goes, or null (ending the connection) when
// it may not be made.
link* PlaceInConnection() {
  if (!LinkAllocationAllowed()) {
    connecting = false;
    return nullptr;
  }
  making_order_part& part = Order().parts.back();
  link* l = part.At(part.Count);
  ++part.Count;
  ++Order().count;
  return l;
}

// The code of Next's place in the To column of `l` (records.h), when `next` lies where a code
// tells; 0 otherwise. Compared as addresses.
uint32_t NextCode(const link* next, const link* l, const unit* to) {
  const auto gap = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(l) -
                                              reinterpret_cast<std::uintptr_t>(next));
  constexpr auto record = static_cast<std::intptr_t>(sizeof(link));
  if (gap == record) return 1;
  if (gap == 2 * record) return 2;
  if (to->Set != nullptr && gap == record * to->Set->Length) return next_a_set_below;
  return 0;
}

// Begins a source-major connection of every member of `from` to every member of `to`, when
// both have two members or more, all made, and the links are new ones.
void BeginSourceMajor(set* from, set* to) {
  connecting = false;
  if (from == to || from->Length < 2 || to->Length < 2 || again.On) return;
  for (const set* s : {from, to}) {
    for (int16_t i = 0; i < s->Length; ++i)
      if (s->Members[i] == nullptr) return;
  }
  link* base = ReserveLinks(int64_t{from->Length} * to->Length);
  if (base == nullptr) return;
  connecting = true;
  making_order& order = Order();
  order.parts.push_back({base, 0, order.count, to->Length, from->Length});
}

void EndSourceMajor() {
  making_order& order = Order();
  if (!order.parts.empty() && order.parts.back().Count == 0) order.parts.pop_back();
  connecting = false;
}

}  // namespace

void CreateLink(float HigherLimit, float LowerLimit, unit* to, unit* from, float r) {
  if (from == nullptr || to == nullptr) {
    std::fputs("CreateLink: From or To is not a unit!\n", stdout);
    return;
  }
  if (LinkAgain(to, from, HigherLimit > LowerLimit ? r : HigherLimit)) return;
  link* l = connecting ? PlaceInConnection() : AllocateLink();
  if (l == nullptr) {
    error = 1;
    std::fputs("CreateLink: NOT ENOUGH MEMORY TO CREATE LINK!\n", stdout);
    return;
  }
  if (!connecting) EnterInOrder(l);
  ++nr_all_links;
  link* next = to->Links;
  const uint32_t below = next != nullptr ? NextCode(next, l, to) : 0;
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
  BeginSourceMajor(FromSet, ToSet);
  for (int16_t t = 0; t < ToSet->Length; ++t) {
    unit* to = Member(ToSet, t);
    for (int16_t f = 0; f < FromSet->Length; ++f) {
      unit* from = Member(FromSet, f);
      if (from != to) DrawAndLink(from, to, HigherLimit, LowerLimit);
    }
  }
  EndSourceMajor();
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

link* link_order::operator[](std::size_t k) const {
  const auto entry = static_cast<int64_t>(k);
  const making_order_part& part = PartOf(entry);
  return part.At(entry - part.Before);
}

std::size_t link_order::Stretch(std::size_t k, link** first, std::ptrdiff_t* step) {
  const making_order& order = Order();
  if (k >= static_cast<std::size_t>(order.count)) {
    *first = nullptr;
    return 0;
  }
  const auto entry = static_cast<int64_t>(k);
  const making_order_part& part = PartOf(entry);
  const int64_t e = entry - part.Before;
  *first = part.At(e);
  // A connection's links of one member lie a member's row apart.
  *step = part.Members == 0 ? 1 : part.Members;
  const int64_t rest = part.Count - e;
  return static_cast<std::size_t>(
      part.Members == 0 ? rest : std::min(rest, part.Sources - e % part.Sources));
}

link_order LinksInMakingOrder() { return {}; }

const std::vector<making_order_part>& MakingOrderParts() { return Order().parts; }

void DropNewestLinks(std::size_t n) {
  making_order& order = Order();
  int64_t drop = std::min<int64_t>(static_cast<int64_t>(n), order.count);
  order.count -= drop;
  // The records stay, unreachable; links made later take fresh ones.
  while (drop > 0) {
    making_order_part& last = order.parts.back();
    const int64_t taken = std::min(drop, last.Count);
    last.Count -= taken;
    drop -= taken;
    if (last.Count == 0) order.parts.pop_back();
  }
}

void ForgetLinkOrder() { Order() = making_order{}; }

link* GetLink(unit* Fromunit, unit* Tounit) {
  if (Tounit == nullptr) return nullptr;
  for (link* l = Tounit->Links; l != nullptr; l = l->Next) {
    if (l->From == Fromunit) return l;
  }
  return nullptr;
}

}  // namespace vorn
