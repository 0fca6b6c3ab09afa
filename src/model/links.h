#pragma once
// Making links one at a time and in connection patterns, and finding them. A new link
// goes to the head of its To unit's list, so a unit's links run newest first. Links are
// never freed, so a link's address stays valid for the whole run.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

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
// It is worked out from the pool of link records, which hands them out in making order but for
// the source-major connections (records.h), whose places follow from their shape, so it costs
// no memory per link. Its iterator walks a stretch of records at a time, each the same number of
// records after the one before, so a walk over the whole order costs a pointer step a link.
class link_order {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = link*;
    using difference_type = std::ptrdiff_t;
    using pointer = link**;
    using reference = link*;
    explicit iterator(std::size_t k) : k_(k) { Fetch(); }
    link* operator*() const { return at_; }
    iterator& operator++() {
      ++k_;
      at_ += step_;
      if (--left_ == 0) Fetch();
      return *this;
    }
    bool operator==(const iterator& other) const { return k_ == other.k_; }

   private:
    void Fetch() { left_ = Stretch(k_, &at_, &step_); }
    std::size_t k_;
    link* at_ = nullptr;       // entry k_
    std::ptrdiff_t step_ = 1;  // records from one entry of the stretch to the next
    std::size_t left_ = 0;     // entries of the stretch from k_ on
  };

  std::size_t size() const;
  link* operator[](std::size_t k) const;
  link* back() const { return (*this)[size() - 1]; }
  iterator begin() const { return iterator(0); }
  iterator end() const { return iterator(size()); }

  // How many entries from k on lie `*step` records apart, with entry k in *first: entry k + i is
  // *first + i * *step for each i below the count. 0 and null when k >= size().
  static std::size_t Stretch(std::size_t k, link** first, std::ptrdiff_t* step);
};
link_order LinksInMakingOrder();

// The making order in its parts, for walks over every link that read the records in the order
// they lie: links made one after another, or the links of one source-major connection
// (records.h). Entry Before + e of the order is First + e in the first kind; in a connection, the
// link of member m from source f is entry Before + m x Sources + f and lies at
// First + f x Members + m (entries from Before + Count on were not made).
struct making_order_part {
  link* First;
  int64_t Count;        // entries of the order in the part
  int64_t Before;       // entries before the part
  int32_t Members = 0;  // 0 for links one after another
  int32_t Sources = 0;
  // A connection's link of member m from source f.
  link* Of(int64_t m, int64_t f) const { return First + f * Members + m; }
  // The part's e-th link (e below Count).
  link* At(int64_t e) const { return Members == 0 ? First + e : Of(e / Sources, e % Sources); }
};
// The parts, in order; valid until the next link is made or taken back.
const std::vector<making_order_part>& MakingOrderParts();

// Calls visit(k, l) once for entry k of the making order and its link l, for every k: a
// connection's links tile by tile, 16 members by 16 sources, so that the columns are read and an
// array in making order is written a few lines at a time. The entries come in no set order.
template <typename Visit>
void VisitLinksInMakingOrder(Visit&& visit) {
  constexpr int64_t tile = 16;
  for (const making_order_part& p : MakingOrderParts()) {
    if (p.Members == 0) {
      for (int64_t e = 0; e < p.Count; ++e)
        visit(static_cast<std::size_t>(p.Before + e), p.First + e);
      continue;
    }
    const int64_t members = p.Members;
    const int64_t sources = p.Sources;
    for (int64_t f0 = 0; f0 < sources; f0 += tile) {
      for (int64_t m0 = 0; m0 * sources < p.Count; m0 += tile) {
        for (int64_t m = m0; m < m0 + tile && m < members; ++m) {
          for (int64_t f = f0; f < f0 + tile && f < sources; ++f) {
            const int64_t e = m * sources + f;
            if (e < p.Count) visit(static_cast<std::size_t>(p.Before + e), p.Of(m, f));
          }
        }
      }
    }
  }
}

// Takes the newest n entries off the making order (a restore that could not finish takes back
// the links it made; it unlinks them from their lists itself).
void DropNewestLinks(std::size_t n);
// Takes the links made since the network had `kept` links out of their lists again, newest
// first (each is then the head of its To unit's list), and off the making order. The records
// stay, unreachable.
void UnmakeLinksAfter(std::size_t kept);

// Linking again over the links made before (model/rebuild.h): from BeginLinkingAgain on, a link
// CreateLink makes with the ends of the link in its place of the making order is that link,
// its features made anew (the weight drawn, Free3 1, the rest 0) and nothing else changed, so
// every pointer to it stays valid. At the first link with other ends, that one and every later
// link made before are taken out (UnmakeLinksAfter) and links are made new from there on;
// EndLinkingAgain takes out those made before that were not made again.
void BeginLinkingAgain();
void EndLinkingAgain();

// Forgets the making order (the model's reset for tests; the records stay).
void ForgetLinkOrder();

}  // namespace vorn
