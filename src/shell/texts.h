#pragma once
// Small text helpers that several windows share: numbers as the windows show them, numbers read
// from fields, and unit designations ("OutputSet 37").

#include <cstdint>
#include <string>
#include <string_view>

#include "model/floats.h"
#include "model/records.h"

namespace vorn {

class TControl;

// A feature value as the hover windows and control windows show it: "%10.4f".
std::string FeatureText(float value);

// A number typed into a field, read as strtod reads it (leading blanks, sign, digits, point,
// exponent; no number gives 0) and stored as a float by ToFloat, so a value far beyond the float
// range becomes an infinity of its sign.
float TextToFloat(const char* text);

// The whole text of a control, or "" for a null control.
std::string TextOf(const TControl* control);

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

}  // namespace vorn
