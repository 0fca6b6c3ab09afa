#pragma once
// Making links one at a time and in connection patterns, and finding them. A new link
// goes to the head of its To unit's list, so a unit's links run newest first. Links are
// never freed, so a link's address stays valid for the whole run.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "model/records.h"

namespace vorn {

// Makes one link from `from` to `to`: weight r when HigherLimit > LowerLimit, otherwise
// HigherLimit. Note the target comes first. A null unit or a failed allocation makes no
// link and writes a diagnostic line to the standard output; the latter also sets `error`.
void CreateLink(float HigherLimit, float LowerLimit, unit* to, unit* from, float r);

// Connection patterns. Each draws r = myrandom(HigherLimit, LowerLimit) right before each
// link it makes, sources come before targets and the higher limit before the lower. Most
// reseed the generator from the clock first; ConnectUnits reseeds at every call. A null
// set makes nothing; a null unit reaches CreateLink, which reports it and makes nothing.
void ConnectSets(set* FromSet, set* ToSet, float HigherLimit, float LowerLimit);
void DoubleConnectSets(set* FromSet, set* ToSet, float HigherLimit1, float LowerLimit1,
                       float HigherLimit2, float LowerLimit2);
void ConnectSetsRandomly(set* FromSet, set* ToSet, float probability, float HigherLimit,
                         float LowerLimit);
void ConnectPercentageOfSetToSet(set* FromSet, set* ToSet, float percentage, float HigherLimit,
                                 float LowerLimit);
void ConnectUnitToSet(unit* u, set* ToSet, float HigherLimit, float LowerLimit);
void ConnectSetToUnit(set* FromSet, unit* u, float HigherLimit, float LowerLimit);
void ConnectUnits(unit* from, unit* to, float HigherLimit, float LowerLimit);
void ConnectUnitsToUnits(set* FromSet, int16_t LowerIndex1, int16_t HigherIndex1, set* ToSet,
                         int16_t LowerIndex2, int16_t HigherIndex2, float HigherLimit,
                         float LowerLimit);
void DoubleConnectUnits(unit* first, unit* sec, float HigherLimit1, float LowerLimit1,
                        float HigherLimit2, float LowerLimit2);
void ConnectSetsOneByOne(set* Fromset, set* Toset, float upper, float lower);

// The newest link from Fromunit to Tounit, or null.
link* GetLink(unit* Fromunit, unit* Tounit);

// Every link made, in making order: entry k is the k-th link CreateLink made, from 0 (the
// number a state file gives it). The view is valid until the next link is made or taken back.
// It is worked out from the pool of link records, which hands them out in making order, so it
// costs no memory per link; an entry costs a lookup in the few stretches a restore took back.
class link_order {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = link*;
    using difference_type = std::ptrdiff_t;
    using pointer = link**;
    using reference = link*;
    iterator(const link_order* order, std::size_t k) : order_(order), k_(k) {}
    link* operator*() const { return (*order_)[k_]; }
    iterator& operator++() {
      ++k_;
      return *this;
    }
    bool operator==(const iterator& other) const { return k_ == other.k_; }

   private:
    const link_order* order_;
    std::size_t k_;
  };

  std::size_t size() const;
  link* operator[](std::size_t k) const;
  link* back() const { return (*this)[size() - 1]; }
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }
};
link_order LinksInMakingOrder();

// Takes the newest n entries off the making order (a restore that could not finish takes back
// the links it made; it unlinks them from their lists itself).
void DropNewestLinks(std::size_t n);

// Forgets the making order (the model's reset for tests; the records stay).
void ForgetLinkOrder();

}  // namespace vorn
