// Gathering a set's incoming links into arrays, and the whole-set walks over them.
#include "model/link_walks.h"

#include <cstdint>
#include <unordered_map>

namespace vorn {

namespace {

// One gathering per set that has been walked this way. Set records are never freed or
// reused, so a set's address names it for the whole run. Never destroyed, so no walk at
// the program's end can find it gone.
std::unordered_map<const set*, incoming_links>& Gatherings() {
  static auto* gatherings = new std::unordered_map<const set*, incoming_links>;
  return *gatherings;
}

link* HeadOf(const unit* u) { return u == nullptr ? nullptr : u->Links; }

// True when `below` is the link record lying just below `l` in memory. Compared as
// addresses, so nothing is formed that might point outside a chunk of records.
bool JustBelow(const link* below, const link* l) {
  return reinterpret_cast<std::uintptr_t>(below) + sizeof(link) ==
         reinterpret_cast<std::uintptr_t>(l);
}

// The place of `from` in in.Sources, adding it when it is new. A pattern's links meet their
// sources in the same order for every member, so the k-th link's source is tried first.
int32_t PlaceOf(incoming_links& in, std::unordered_map<const unit*, int32_t>& place_of, unit* from,
                int32_t k) {
  if (static_cast<std::size_t>(k) < in.Sources.size() && in.Sources[k] == from) return k;
  const auto [found, fresh] = place_of.try_emplace(from, static_cast<int32_t>(in.Sources.size()));
  if (fresh) in.Sources.push_back(from);
  return found->second;
}

void Gather(incoming_links& in, set* s) {
  in.Set = s;
  in.Links.clear();
  in.First.clear();
  in.Sources.clear();
  in.Source.clear();
  in.Packed.clear();
  in.Heads.clear();
  in.SelfFed = false;
  std::unordered_map<const unit*, int32_t> place_of;
  for (int16_t i = 0; i < s->Length; ++i) {
    in.First.push_back(static_cast<int32_t>(in.Links.size()));
    link* head = HeadOf(s->Members[i]);
    in.Heads.push_back(head);
    bool packed = true;
    int32_t k = 0;
    for (link* l = head; l != nullptr; l = l->Next, ++k) {
      const int32_t place = PlaceOf(in, place_of, l->From, k);
      in.Links.push_back(l);
      in.Source.push_back(place);
      if (place != k || (l->Next != nullptr && !JustBelow(l->Next, l))) packed = false;
      if (l->From->Set == s) in.SelfFed = true;
    }
    in.Packed.push_back(packed ? 1 : 0);
  }
  in.First.push_back(static_cast<int32_t>(in.Links.size()));
}

}  // namespace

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
  incoming_links& in = Gatherings()[s];
  if (in.Set != s || !UpToDate(in)) Gather(in, s);
  return &in;
}

void ForgetIncomingLinks() { Gatherings().clear(); }

}  // namespace vorn
