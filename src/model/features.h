#pragma once
// Reaching unit and link values by feature number, and visiting the units and links of
// sets. Unit features: 0 Output, 1 Netinput, 2 Free1, 3 Free2, 4 Free3. Link features:
// 1 Weight, 2 Free1, 3 Free2, 4 Free3; 0 is no link feature. Any other number is no
// feature: reads give 0.0, pointers null, writes do nothing.

#include <cstdint>
#include <string_view>

#include "model/records.h"

namespace vorn {

// The feature names, as the feature lists of the control windows show them and as value names
// (value_names.h) spell them: unit feature code i is unit_feature_names[i], link feature number
// i + 1 is link_feature_names[i].
inline constexpr const char* unit_feature_names[] = {"Output", "Netinput", "Free1", "Free2",
                                                     "Free3"};
inline constexpr const char* link_feature_names[] = {"Weight", "Free1", "Free2", "Free3"};

// Finding a feature by its name, exactly as listed: the unit feature code (0 to 4) or -1, the
// link feature number (1 to 4) or 0.
int16_t UnitFeatureNamed(std::string_view name);
int16_t LinkFeatureNamed(std::string_view name);

// The caller's functions for the visiting operations.
using unit_proc = void (*)(unit*);
using link_proc = void (*)(link*);

// Getting, putting and pointing at one feature. A null record reads as 0.0 and ignores
// writes. Records are never freed, so a feature's address stays valid for the whole run. The
// unit features' are defined here, so that an experiment setting a set's inputs one by one
// costs no calls per unit.
//
// UnitField gives the member of every unit that feature `field` names, or null when the number
// is no unit feature: for walks over many units.
inline float unit::*UnitField(int16_t field) {
  switch (field) {
    case 0: return &unit::Output;
    case 1: return &unit::Netinput;
    case 2: return &unit::Free1;
    case 3: return &unit::Free2;
    case 4: return &unit::Free3;
    default: return nullptr;
  }
}
inline float* GetUnitParamPointer(unit* u, int16_t field) {
  float unit::*member = UnitField(field);
  return u != nullptr && member != nullptr ? &(u->*member) : nullptr;
}
inline float GetUnitParam(unit* u, int16_t field) {
  const float* p = GetUnitParamPointer(u, field);
  return p == nullptr ? 0.0f : *p;
}
inline void PutUnitParam(unit* u, int16_t field, float value) {
  if (float* p = GetUnitParamPointer(u, field)) *p = value;
}
float GetLinkParam(link* l, int16_t field);
float* GetLinkParamPointer(link* l, int16_t field);
void PutLinkParam(link* l, int16_t field, float value);

// Zeroing one feature of one record; a null record is left alone.
void ZeroOutput(unit* u);
void ZeroNetinput(unit* u);
void ZeroFree1(unit* u);
void ZeroFree2(unit* u);
void ZeroFree3(unit* u);
void ZeroWeight(link* l);
void ZeroLinkFree1(link* l);
void ZeroLinkFree2(link* l);
void ZeroLinkFree3(link* l);

// Putting one value into a feature of every incoming link of every unit of `toset`.
void PutLinksParam(set* toset, int16_t field, float value);

// Setting features between limits. Each first reseeds the generator from the clock. When
// upper > lower every unit or link gets its own myrandom(upper, lower); otherwise every
// one gets `lower` and nothing is drawn. Null sets and units set nothing (the reseed
// still happens).
void SetUnitParam(unit* u, int16_t field, float upper, float lower);
void SetUnitsParam(set* s, int16_t field, float upper, float lower);
void SetLinkParam(unit* fromUnit, unit* toUnit, int16_t field, float upper, float lower);
void SetDoubleLinkParam(unit* fromUnit, unit* toUnit, int16_t field, float upper1, float lower1,
                        float upper2, float lower2);
void SetLinksParam(set* toset, int16_t field, float upper, float lower);
void SetLinksParamSetToSet(set* fromset, set* toset, int16_t field, float upper, float lower);
void SetDoubleLinksParam(set* fromset, set* toset, int16_t field, float upper, float lower);

// Sets the shape in which set windows draw the set: ScreenMtrx 0 = columns, 1 = rows, 5 = 2.
void OutputSquares(set* s, int16_t columns, int16_t rows);

// Visiting: units in Index order, each unit's links newest first; null members are
// skipped and the next link is read after `proc` returns. Null sets or units visit nothing.
void TraverseSet(set* s, unit_proc proc);
void TraverseSetLinks(set* s, link_proc proc);
void TraverseSetToSetLinks(set* fromset, set* toset,
                           link_proc proc);                    // links into toset from fromset
void TraverseUnitLinks(unit* u, link_proc proc);               // the unit's incoming links
void TraverseUnitLinksToSet(unit* u, set* s, link_proc proc);  // the unit's links into s
void ProcessUnit(unit* u, unit_proc proc);
void ProcessLink(link* l, link_proc proc);

}  // namespace vorn
