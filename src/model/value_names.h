#pragma once
// Values named by text, as a batch run records them and a timeline's "Pause when" tests them:
//
//   lrate                             a parameter, by its name in the registry
//   OutputSet:37:Output               a feature of one unit: set name, unit index, feature name
//   iris:sepal length:Output          the same of the set's first unit of that name (no digits)
//   InputSet:Output                   that feature of every unit of the set, in index order
//   OutputSet:37<-InputSet:3:Weight   a feature of the link into OutputSet:37 from InputSet:3
//   QE                                a reading (readings.h), by its name
//
// The windows' spelling, with spaces where the colons are, names the same values:
// "OutputSet 37 Output", "InputSet Output", "OutputSet 37 <- InputSet 3 Weight".
//
// Feature names are those of the control windows' feature lists (unit_feature_names,
// link_feature_names), spelt as listed. A name that is a parameter's is that parameter, then a
// reading's that reading; otherwise the last colon parts the feature from what has it, and a set
// name may itself hold colons. A link is the newest from its From unit in its To unit's list, as
// GetLink finds it.
//
// A name is resolved once, to the addresses of its floats; records never move and parameters
// live for the whole run, so reading the values each cycle is one load per value. A link must
// exist when its name is resolved.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Resolved values, in the order their names were added.
struct value_list {
  std::vector<std::string> Names;  // one column name per value: "lrate", "InputSet:0:Output", ...
  std::vector<float*> Values;      // the address of each value, valid for the whole run

  std::size_t Size() const { return Values.size(); }
};

// Resolving. Adds the values `name` names to `list` and returns ""; or, when it names none,
// returns a message naming the bad word ("no set named Outputset") and leaves `list` as it was.
// A column name is written in its plain form: the set's Name, the index in decimal, the
// feature as listed ("OutputSet:37:Output" for "OutputSet:037:Output").
std::string AddValues(value_list& list, std::string_view name);

// A name in the windows' spelling put in the colon form: the last word is the feature, a word of
// digits before it the index and the words before that the set ("OutputSet 37 Output" gives
// "OutputSet:37:Output"), each side of a link's "<-" alike. A name that holds a colon, or no
// space, is given back as it is (blanks at its ends trimmed).
std::string ColonSpelling(std::string_view name);

// An example of each accepted form, for a refusal to show.
inline constexpr const char* value_name_examples =
    "OutputSet 44 Output or OutputSet:44:Output, InputSet:Output, "
    "OutputSet:37<-InputSet:3:Weight, lrate, QE";

// Reading every value into out[0 .. list.Size() - 1].
// REQUIRES: out holds at least list.Size() floats.
inline void ReadValues(const value_list& list, float* out) {
  const std::size_t n = list.Values.size();
  float* const* values = list.Values.data();
  for (std::size_t i = 0; i < n; ++i) out[i] = *values[i];
}

// A test of one value against a number: "OutputSet:37:Output >= 0.5".
enum class comparison : uint8_t { greater, less, greater_or_equal, less_or_equal };

struct condition {
  float* Value = nullptr;                 // the value tested
  comparison Test = comparison::greater;  // how it is compared with Threshold
  float Threshold = 0.0f;                 // the number, as the nearest float to its text
  std::string Name;                       // the value's column name

  // Whether the value passes now. A NaN passes no test.
  // REQUIRES: Value is not null (the condition was parsed).
  bool Holds() const {
    const float v = *Value;
    switch (Test) {
      case comparison::greater: return v > Threshold;
      case comparison::less: return v < Threshold;
      case comparison::greater_or_equal: return v >= Threshold;
      case comparison::less_or_equal: return v <= Threshold;
    }
    return false;
  }
};

// Parsing a condition: a value name naming one value, then >, <, >= or <=, then a number as
// from_chars reads a float ("0.5", "-1e-3", "inf"); blanks around each part are allowed. Fills
// `c` and returns "", or returns a message naming the bad word and leaves `c` as it was. The
// last comparison sign followed by a number is the one taken, so "OutputSet:1<-InputSet:2:Weight
// <-0.5" tests the weight against -0.5.
std::string ParseCondition(std::string_view text, condition& c);

// The text of a comparison: ">", "<", ">=", "<=".
const char* ComparisonText(comparison test);

}  // namespace vorn
