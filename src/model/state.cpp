#include "model/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "model/link_walks.h"
#include "model/links.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/sentence.h"

namespace vorn {

namespace {

void Say(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

const char* NameOf(const set* s) { return s->Name != nullptr ? s->Name : ""; }

// Where each member of a shape's sets is, found by its record: the registered units, told
// apart from any other, and named for a sentence. Made only from the shape.
class unit_places {
 public:
  explicit unit_places(const network_shape& shape) : shape_(shape) {}
  // A unit the state may make a link to or from: a member of a registered set.
  bool Registered(const unit* u) const { return Places().contains(u); }
  // "OutputSet 12" for member 12 of OutputSet.
  std::string Designation(const unit* u) const {
    const auto it = Places().find(u);
    if (it == Places().end()) return "no unit";
    return Sentence("%s %d", shape_.Sets[it->second.first].Name.c_str(),
                    static_cast<int>(it->second.second));
  }

 private:
  using places_type = std::unordered_map<const unit*, std::pair<std::size_t, std::size_t>>;
  // Made when first asked (a state with no further links and no difference never asks).
  const places_type& Places() const {
    if (!made_) {
      for (std::size_t slot = 0; slot < shape_.Sets.size(); ++slot) {
        const std::vector<unit*>& members = shape_.Sets[slot].Members;
        for (std::size_t i = 0; i < members.size(); ++i)
          if (members[i] != nullptr) places_.emplace(members[i], std::pair{slot, i});
      }
      made_ = true;
    }
    return places_;
  }

  const network_shape& shape_;
  mutable bool made_ = false;
  mutable places_type places_;
};

int32_t UnitCount() {
  int32_t count = 0;
  for (int16_t slot = 0; slot < currentset; ++slot) count += SetArray[slot]->Length;
  return count;
}

// The parameter slot named `name` that no earlier entry of the state has taken, or -1.
int FindParameter(const std::string& name, const bool* taken) {
  // Parameters sharing a name are paired in slot order: with the same name in slots 2 and 5, the
  // first entry takes slot 2 and the second slot 5.
  for (int slot = 0; slot < up_index; ++slot) {
    if (!taken[slot] && up_names[slot] != nullptr && name == up_names[slot]) return slot;
  }
  return -1;
}

}  // namespace

void CaptureState(const session_counters& counters, network_snapshot& into) {
  // The features are appended to emptied vectors, not written over zeros: storage that has the
  // room is written once, fresh storage is written once and never filled first.
  into.Sets.resize(static_cast<std::size_t>(currentset));
  const std::size_t units = static_cast<std::size_t>(UnitCount());
  into.Units.clear();
  into.Units.reserve(units);
  into.UnitNames.resize(units);
  std::size_t u = 0;
  for (int16_t slot = 0; slot < currentset; ++slot) {
    const set* s = SetArray[slot];
    set_state& kept = into.Sets[slot];
    kept.Slot = slot;
    kept.Name.assign(NameOf(s));
    kept.Rows = s->Rows;
    kept.Columns = s->Columns;
    kept.SquareSize = s->SquareSize;
    for (int16_t i = 0; i < s->Length; ++i, ++u) {
      const unit* member = s->Members[i];
      into.Units.push_back(
          {member->Output, member->Netinput, member->Free1, member->Free2, member->Free3});
      into.UnitNames[u].assign(member->Name != nullptr ? member->Name : "");
    }
  }

  into.Links.resize(LinksInMakingOrder().size());
  link_state* kept = into.Links.data();
  VisitLinksInMakingOrder([kept](std::size_t k, const link* l) {
    kept[k] = {l->Weight, l->Free1, l->Free2, l->Free3, l->From, l->To};
  });

  into.Parameters.resize(static_cast<std::size_t>(up_index));
  for (int slot = 0; slot < up_index; ++slot) {
    into.Parameters[slot].Name.assign(up_names[slot] != nullptr ? up_names[slot] : "");
    into.Parameters[slot].Value = up[slot] != nullptr ? *up[slot] : 0.0f;
  }

  into.Counters = counters;
  into.RandomState = RandomState();
  into.Seed = Seed();
}

namespace {

// The sets of the running network's shape, without its links.
void CaptureSets(network_shape& into) {
  into.Sets.resize(static_cast<std::size_t>(currentset));
  for (int16_t slot = 0; slot < currentset; ++slot) {
    const set* s = SetArray[slot];
    set_shape& kept = into.Sets[slot];
    kept.Name.assign(NameOf(s));
    kept.Rows = s->Rows;
    kept.Columns = s->Columns;
    kept.Members.assign(s->Members, s->Members + std::max<int16_t>(s->Length, 0));
  }
}

}  // namespace

void CaptureShape(network_shape& into) {
  CaptureSets(into);
  into.Links.resize(LinksInMakingOrder().size());
  link_ends* ends = into.Links.data();
  VisitLinksInMakingOrder([ends](std::size_t k, const link* l) { ends[k] = {l->From, l->To}; });
}

bool SetsFit(const std::vector<set_state>& sets, const network_shape& shape, std::string* why) {
  if (sets.size() != shape.Sets.size()) {
    Say(why, Sentence("The state has %zu sets; this experiment has %zu", sets.size(),
                      shape.Sets.size()));
    return false;
  }
  for (std::size_t slot = 0; slot < sets.size(); ++slot) {
    const set_state& kept = sets[slot];
    const set_shape& s = shape.Sets[slot];
    if (kept.Slot != static_cast<int16_t>(slot) || kept.Name != s.Name || kept.Rows != s.Rows ||
        kept.Columns != s.Columns) {
      Say(why,
          Sentence("The state's set %d is %s %d \u00d7 %d; this experiment's is %s %d \u00d7 %d",
                   static_cast<int>(slot), kept.Name.c_str(), static_cast<int>(kept.Rows),
                   static_cast<int>(kept.Columns), s.Name.c_str(), static_cast<int>(s.Rows),
                   static_cast<int>(s.Columns)));
      return false;
    }
  }
  return true;
}

bool SetsFit(const std::vector<set_state>& sets, std::string* why) {
  network_shape shape;
  CaptureSets(shape);
  return SetsFit(sets, shape, why);
}

namespace {

unit* FromOf(const link_ends& l) { return l.From; }
unit* ToOf(const link_ends& l) { return l.To; }
unit* FromOf(const link* l) { return l->From; }
unit* ToOf(const link* l) { return l->To; }

// StateFits against the sets of `shape` and the link ends `links` (the shape's own, or the
// network's links when the network is checked in place: no copy of a million links then).
template <typename Links>
bool FitsWith(const network_snapshot& state, const network_shape& shape, const Links& links,
              std::string* why) {
  if (!SetsFit(state.Sets, shape, why)) return false;
  std::size_t units = 0;
  for (const set_shape& s : shape.Sets) units += s.Members.size();
  if (state.Units.size() != units || state.UnitNames.size() != units) {
    Say(why, Sentence("The state has %zu units; this experiment's sets have %zu",
                      state.Units.size(), units));
    return false;
  }
  if (state.Links.size() < links.size()) {
    Say(why, Sentence("The state has %zu links; this experiment has %zu already",
                      state.Links.size(), links.size()));
    return false;
  }
  const unit_places places(shape);
  std::size_t k = 0;
  for (const auto& l : links) {
    const link_state& kept = state.Links[k];
    if (kept.From != FromOf(l) || kept.To != ToOf(l)) {
      Say(why,
          Sentence("The state's link %zu goes from %s to %s; this experiment's goes from %s to %s",
                   k, places.Designation(kept.From).c_str(), places.Designation(kept.To).c_str(),
                   places.Designation(FromOf(l)).c_str(), places.Designation(ToOf(l)).c_str()));
      return false;
    }
    ++k;
  }
  for (k = links.size(); k < state.Links.size(); ++k) {
    if (!places.Registered(state.Links[k].From) || !places.Registered(state.Links[k].To)) {
      Say(why,
          Sentence("The state's link %zu does not join two units of this experiment's sets", k));
      return false;
    }
  }
  return true;
}

}  // namespace

bool StateFits(const network_snapshot& state, const network_shape& shape, std::string* why) {
  return FitsWith(state, shape, shape.Links, why);
}

bool StateFits(const network_snapshot& state, std::string* why) {
  network_shape sets;
  CaptureSets(sets);
  return FitsWith(state, sets, LinksInMakingOrder(), why);
}

bool RestoreState(const network_snapshot& state, std::vector<std::string>* notes,
                  std::string* why) {
  if (!StateFits(state, why)) return false;

  // The links the state has beyond the network's are made first: should memory run out, they
  // are taken away again and nothing else has changed.
  const std::size_t had = LinksInMakingOrder().size();
  const int16_t had_error = error;
  for (std::size_t k = had; k < state.Links.size(); ++k) {
    const link_state& kept = state.Links[k];
    CreateLink(kept.Weight, kept.Weight, kept.To, kept.From, kept.Weight);
    if (LinksInMakingOrder().size() != k + 1) {
      UnmakeLinksAfter(had);
      error = had_error;
      Say(why, Sentence("There is no memory for the state's %zu links", state.Links.size()));
      return false;
    }
  }

  std::size_t u = 0;
  for (int16_t slot = 0; slot < currentset; ++slot) {
    set* s = SetArray[slot];
    s->SquareSize = state.Sets[slot].SquareSize;
    for (int16_t i = 0; i < s->Length; ++i, ++u) {
      unit* member = s->Members[i];
      const unit_state& kept = state.Units[u];
      member->Output = kept.Output;
      member->Netinput = kept.Netinput;
      member->Free1 = kept.Free1;
      member->Free2 = kept.Free2;
      member->Free3 = kept.Free3;
      const std::string& name = state.UnitNames[u];
      if (member->Name == nullptr || name != member->Name) SetUnitName(member, name.c_str());
    }
  }

  // Written through the records themselves: a walk's gathering holds their addresses only.
  const link_state* kept = state.Links.data();
  VisitLinksInMakingOrder([kept](std::size_t k, link* l) {
    l->Weight = kept[k].Weight;
    l->Free1 = kept[k].Free1;
    l->Free2 = kept[k].Free2;
    l->Free3 = kept[k].Free3;
  });

  bool taken[parameter_slots] = {};
  for (const parameter_state& p : state.Parameters) {
    const int slot = FindParameter(p.Name, taken);
    if (slot < 0) {
      if (notes != nullptr) {
        notes->push_back(
            Sentence("The state's parameter %s is not one of this experiment's; it is "
                     "ignored",
                     p.Name.c_str()));
      }
      continue;
    }
    taken[slot] = true;
    if (up[slot] != nullptr) *up[slot] = p.Value;
  }

  SetRandomState(state.RandomState);
  return true;
}

}  // namespace vorn
