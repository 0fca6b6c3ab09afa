#pragma once
// Units and links named by text, as the windows show them and the Unit and Link controls read
// them: a unit designation is its set's name and its index ("OutputSet 37"). No window is needed.

#include <string>
#include <string_view>

#include "model/records.h"

namespace vorn {

// The name of a set or a unit as the windows show it: "" for a null record or a record without
// a name.
const char* NameOf(const set* s);
const char* NameOf(const unit* u);

// A unit designation: the set's Name, a space, the unit's Index ("%s %d"). "" for a null unit.
std::string Designation(const unit* u);

// The unit a designation names: its first word is looked up with FindSet (whatever its length),
// its second word is read as a decimal integer (optional sign, leading digits). There is none
// when a word is missing, the set is unknown (a first word holding a NUL character names none),
// or the index lies outside 0 .. Length - 1; an index too large for any integer is outside too.
// Words are split at spaces, so a set whose name has one cannot be designated. A single word is
// read as "OutputSet:44" is, the last colon parting the set from the index. Nothing is kept of
// the text.
unit* DesignatedUnit(std::string_view designation);

// The first link in the To unit's list that comes from the From unit, each unit named by a
// designation ("OutputSet 37"); null when either names no unit or they are not linked.
link* LinkBetween(std::string_view from, std::string_view to);

}  // namespace vorn
