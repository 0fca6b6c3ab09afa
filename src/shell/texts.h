#pragma once
// Small text helpers that several windows share: numbers as the windows show them and numbers
// read from fields. Unit designations ("OutputSet 37") are batch/designations.h's.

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

}  // namespace vorn
