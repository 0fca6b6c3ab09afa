// Getting and putting unit and link features by number, and the visits over sets.
#include "model/features.h"

#include <iterator>

#include "model/random.h"

namespace vorn {

// The position in the list is the code itself, so "Netinput" gives 1. Failure has to be -1, since
// 0 is the code of Output.
int16_t UnitFeatureNamed(std::string_view name) {
  for (int16_t code = 0; code < static_cast<int16_t>(std::size(unit_feature_names)); ++code) {
    if (name == unit_feature_names[code]) return code;
  }
  return -1;
}

// Link numbers start one above the list position: "Free1" stands at position 1 and gives 2. That
// leaves 0 to mean no such name, and a 0 passed on to the link functions below reads 0.0 and
// writes nothing.
int16_t LinkFeatureNamed(std::string_view name) {
  for (int16_t i = 0; i < static_cast<int16_t>(std::size(link_feature_names)); ++i) {
    if (name == link_feature_names[i]) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

namespace {

// The value every setting operation gives one unit or link: drawn when the limits are
// in order, otherwise the lower limit with nothing drawn.
float ChooseValue(float upper, float lower) {
  // Equal limits fix the value without advancing the generator, and so does a NaN limit, because
  // the comparison is then false.
  return upper > lower ? myrandom(upper, lower) : lower;
}

// Gives a value to every link in `to`'s list that comes from `from`.
void SetLinksFromTo(unit* from, unit* to, int16_t field, float upper, float lower) {
  if (from == nullptr || to == nullptr) return;
  // A link is held in the list of the unit it ends at, so only `to` is walked. The walk goes on
  // past a match, so parallel links from one unit each get their own value.
  for (link* l = to->Links; l != nullptr; l = l->Next) {
    if (l->From == from) PutLinkParam(l, field, ChooseValue(upper, lower));
  }
}

// Gives a value to every link that ends at a unit of `toset` and starts at a unit of
// `fromset`. A unit's Set names the set whose member table holds it, so testing it
// finds the same links as searching fromset's members.
void SetLinksBetween(set* fromset, set* toset, int16_t field, float upper, float lower) {
  if (fromset == nullptr || toset == nullptr) return;
  for (int16_t i = 0; i < toset->Length; ++i) {
    unit* u = toset->Members[i];
    if (u == nullptr) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      if (l->From->Set == fromset) PutLinkParam(l, field, ChooseValue(upper, lower));
    }
  }
}

}  // namespace

// GetLinkParam and PutLinkParam both rest on this mapping: its null for an unknown number or a
// null link is what turns a read into 0.0 and a write into nothing.
float* GetLinkParamPointer(link* l, int16_t field) {
  if (l == nullptr) return nullptr;
  switch (field) {
    case 1: return &l->Weight;
    case 2: return &l->Free1;
    case 3: return &l->Free2;
    case 4: return &l->Free3;
    default: return nullptr;
  }
}

float GetLinkParam(link* l, int16_t field) {
  const float* p = GetLinkParamPointer(l, field);
  return p == nullptr ? 0.0f : *p;
}

void PutLinkParam(link* l, int16_t field, float value) {
  if (float* p = GetLinkParamPointer(l, field)) *p = value;
}

void ZeroOutput(unit* u) { PutUnitParam(u, 0, 0.0f); }
void ZeroNetinput(unit* u) { PutUnitParam(u, 1, 0.0f); }
void ZeroFree1(unit* u) { PutUnitParam(u, 2, 0.0f); }
void ZeroFree2(unit* u) { PutUnitParam(u, 3, 0.0f); }
void ZeroFree3(unit* u) { PutUnitParam(u, 4, 0.0f); }
void ZeroWeight(link* l) { PutLinkParam(l, 1, 0.0f); }
void ZeroLinkFree1(link* l) { PutLinkParam(l, 2, 0.0f); }
void ZeroLinkFree2(link* l) { PutLinkParam(l, 3, 0.0f); }
void ZeroLinkFree3(link* l) { PutLinkParam(l, 4, 0.0f); }

// Unlike the Set functions below, this neither reseeds nor draws, so the generator's sequence is
// left undisturbed.
void PutLinksParam(set* toset, int16_t field, float value) {
  if (toset == nullptr) return;
  for (int16_t i = 0; i < toset->Length; ++i) {
    unit* u = toset->Members[i];
    if (u == nullptr) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next) PutLinkParam(l, field, value);
  }
}

void SetUnitParam(unit* u, int16_t field, float upper, float lower) {
  randomize();
  PutUnitParam(u, field, ChooseValue(upper, lower));
}

void SetUnitsParam(set* s, int16_t field, float upper, float lower) {
  // One reseed serves the whole set, whose members then take successive draws. Each draw is made
  // before PutUnitParam looks at the field, so an unknown field still uses up draws when upper >
  // lower.
  randomize();
  if (s == nullptr) return;
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* u = s->Members[i];
    if (u != nullptr) PutUnitParam(u, field, ChooseValue(upper, lower));
  }
}

void SetLinkParam(unit* fromUnit, unit* toUnit, int16_t field, float upper, float lower) {
  randomize();
  SetLinksFromTo(fromUnit, toUnit, field, upper, lower);
}

// The first limits apply to links from fromUnit to toUnit, the second to those running back. When
// both are the same unit, its links to itself are set twice and the second limits win.
void SetDoubleLinkParam(unit* fromUnit, unit* toUnit, int16_t field, float upper1, float lower1,
                        float upper2, float lower2) {
  randomize();
  SetLinksFromTo(fromUnit, toUnit, field, upper1, lower1);
  SetLinksFromTo(toUnit, fromUnit, field, upper2, lower2);
}

void SetLinksParam(set* toset, int16_t field, float upper, float lower) {
  randomize();
  if (toset == nullptr) return;
  for (int16_t i = 0; i < toset->Length; ++i) {
    unit* u = toset->Members[i];
    if (u == nullptr) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next)
      PutLinkParam(l, field, ChooseValue(upper, lower));
  }
}

void SetLinksParamSetToSet(set* fromset, set* toset, int16_t field, float upper, float lower) {
  randomize();
  SetLinksBetween(fromset, toset, field, upper, lower);
}

// Both directions share one pair of limits. With the same set given twice, each link inside it is
// set by both passes and keeps the second value.
void SetDoubleLinksParam(set* fromset, set* toset, int16_t field, float upper, float lower) {
  randomize();
  SetLinksBetween(fromset, toset, field, upper, lower);
  SetLinksBetween(toset, fromset, field, upper, lower);
}

void OutputSquares(set* s, int16_t columns, int16_t rows) {
  if (s == nullptr) return;
  s->ScreenMtrx[0] = columns;
  s->ScreenMtrx[1] = rows;
  s->ScreenMtrx[5] = 2;
}

void TraverseSet(set* s, unit_proc proc) {
  if (s == nullptr || proc == nullptr) return;
  // The length is read once, so units that `proc` appends to the set are not visited in this walk.
  const int16_t length = s->Length;
  for (int16_t i = 0; i < length; ++i) {
    if (unit* u = s->Members[i]) proc(u);
  }
}

void TraverseSetLinks(set* s, link_proc proc) {
  if (s == nullptr || proc == nullptr) return;
  for (int16_t i = 0; i < s->Length; ++i) {
    if (unit* u = s->Members[i]) TraverseUnitLinks(u, proc);
  }
}

void TraverseSetToSetLinks(set* fromset, set* toset, link_proc proc) {
  if (fromset == nullptr || toset == nullptr || proc == nullptr) return;
  for (int16_t i = 0; i < toset->Length; ++i) {
    unit* u = toset->Members[i];
    if (u == nullptr) continue;
    for (link* l = u->Links; l != nullptr; l = l->Next) {
      if (l->From->Set == fromset) proc(l);
    }
  }
}

void TraverseUnitLinks(unit* u, link_proc proc) {
  if (u == nullptr || proc == nullptr) return;
  // Since l->Next is read after `proc` returns, a link that `proc` inserts directly behind l is
  // visited too, while one put at the head of the list is not.
  for (link* l = u->Links; l != nullptr; l = l->Next) proc(l);
}

void TraverseUnitLinksToSet(unit* u, set* s, link_proc proc) {
  if (s == nullptr || proc == nullptr) return;
  for (int16_t i = 0; i < s->Length; ++i) {
    unit* member = s->Members[i];
    if (member == nullptr) continue;
    // Links are listed only at the unit they end at, so finding those that leave u means looking
    // at every incoming link of every member of s.
    for (link* l = member->Links; l != nullptr; l = l->Next) {
      if (l->From == u) proc(l);
    }
  }
}

void ProcessUnit(unit* u, unit_proc proc) {
  if (u != nullptr && proc != nullptr) proc(u);
}

void ProcessLink(link* l, link_proc proc) {
  if (l != nullptr && proc != nullptr) proc(l);
}

}  // namespace vorn
