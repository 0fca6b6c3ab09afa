/*
 * Turns a typed name into the addresses of the floats it names, and a typed condition into one
 * such address with a comparison and a threshold. AddValues tries a parameter, then a reading,
 * then respells a spaced name with colons and starts over; what is left is split as a link's name
 * or as a unit's or set's. Errors travel as returned messages, empty on success, and the list
 * grows only after the last check, so a refused name leaves it untouched. ParseCondition finds the
 * sign and number first, then resolves the rest through AddValues into a list of its own.
 */
#include "model/value_names.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <vector>

#include "model/features.h"
#include "model/links.h"
#include "model/readings.h"
#include "model/records.h"
#include "model/registry.h"

namespace vorn {

namespace {

std::string Quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

// The listed names, for messages that say what would have been accepted.
template <std::size_t n>
std::string NameList(const char* const (&names)[n]) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += (i == 0 ? "" : ", ") + std::string(names[i]);
  return text;
}

// Blanks are spaces and tabs alone. The result is a view into the same characters, so it lives no
// longer than they do; a text of nothing but blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// False for an empty word, so "OutputSet:" has no index, and false for any sign, so an index
// parsed after this test cannot be negative.
bool AllDigits(std::string_view word) {
  if (word.empty()) return false;
  for (const char ch : word) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// A registered set by its whole name; a name holding a NUL character names none.
set* SetNamed(std::string_view name) {
  // FindSet takes a C string, which ends at the first NUL: without this test a name with a NUL
  // inside would match the set named by the part before it.
  if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
  return FindSet(std::string(name).c_str());
}

// What resolving one part gave: a unit, or the message that says why there is none.
struct found_unit {
  // Null exactly when Error holds the message; callers test this and pass Error on.
  unit* Unit = nullptr;
  std::string Error;
};

// "Set:Index": the set's name is all before the last colon.
found_unit UnitNamed(std::string_view designation) {
  const auto colon = designation.rfind(':');
  if (colon == std::string_view::npos) {
    return {nullptr, Quoted(designation) + " names no unit (a unit is set:index, as OutputSet:37)"};
  }
  const std::string_view set_name = designation.substr(0, colon);
  const std::string_view index_word = designation.substr(colon + 1);
  if (!AllDigits(index_word)) {
    // Set names may hold colons, so the whole designation can be a set's name; it is looked up
    // only to give a fitting message. A word of digits never gets here, which means that a unit
    // whose own name is all digits is reached by its index alone.
    if (SetNamed(designation) != nullptr) {
      return {nullptr, Quoted(designation) + " is a set, not a unit (a unit is set:index)"};
    }
    // A unit may also be named by its own name (iris:sepal length).
    if (set* s = SetNamed(set_name);
        s != nullptr && index_word.find('\0') == std::string_view::npos) {
      if (unit* u = SetMemberByName(s, std::string(index_word).c_str())) return {u, {}};
    }
    return {nullptr, Quoted(index_word) + " is not a unit index (a unit is set:index)"};
  }
  set* s = SetNamed(set_name);
  if (s == nullptr) return {nullptr, "no set named " + Quoted(set_name)};
  long index = 0;
  const auto [end, ec] =
      std::from_chars(index_word.data(), index_word.data() + index_word.size(), index);
  // The word is all digits, so the conversion fails only when the number is too large for a long.
  // The bound must be tested before the cast below: 65573 narrowed to 16 bits would pass for unit
  // 37.
  if (ec != std::errc() || index >= s->Length) {
    return {nullptr, "index " + std::string(index_word) + " is beyond " + std::string(s->Name) +
                         "'s " + std::to_string(s->Length) + " units"};
  }
  unit* u = SetMember(s, static_cast<int16_t>(index));
  if (u == nullptr) return {nullptr, "no unit " + std::string(designation)};
  return {u, {}};
}

// Built from the unit's record rather than the typed words, so a unit given by its own name or as
// "037" still gets its plain index.
std::string UnitColumn(const unit* u) {
  return std::string(u->Set->Name) + ":" + std::to_string(u->Index);
}

std::string AddLinkValue(value_list& list, std::string_view name, std::size_t arrow) {
  const std::string_view to_part = name.substr(0, arrow);
  const std::string_view rest = name.substr(arrow + 2);
  const auto colon = rest.rfind(':');
  if (colon == std::string_view::npos) {
    return Quoted(name) + " names no link feature (a link's is to<-from:feature, as " +
           "OutputSet:37<-InputSet:3:Weight)";
  }
  const std::string_view from_part = rest.substr(0, colon);
  const std::string_view feature_name = rest.substr(colon + 1);
  const int16_t feature = LinkFeatureNamed(feature_name);
  // Link features count from 1 and 0 means no such name, hence the feature - 1 when the listed
  // name is looked up below. Unit features count from 0, with a negative number for none.
  if (feature == 0) {
    return "no link feature named " + Quoted(feature_name) + " (a link's are " +
           NameList(link_feature_names) + ")";
  }
  const found_unit to = UnitNamed(to_part);
  if (to.Unit == nullptr) return to.Error;
  const found_unit from = UnitNamed(from_part);
  if (from.Unit == nullptr) return from.Error;
  // GetLink takes the From unit first, the reverse of the order in the written name.
  link* l = GetLink(from.Unit, to.Unit);
  if (l == nullptr) {
    return UnitColumn(to.Unit) + " has no link from " + UnitColumn(from.Unit);
  }
  list.Names.push_back(UnitColumn(to.Unit) + "<-" + UnitColumn(from.Unit) + ":" +
                       link_feature_names[feature - 1]);
  list.Values.push_back(GetLinkParamPointer(l, feature));
  return {};
}

std::string AddUnitValues(value_list& list, std::string_view name) {
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) return "no parameter named " + Quoted(name);
  const std::string_view owner = name.substr(0, colon);
  const std::string_view feature_name = name.substr(colon + 1);
  const int16_t feature = UnitFeatureNamed(feature_name);
  if (feature < 0) {
    return "no unit feature named " + Quoted(feature_name) + " (a unit's are " +
           NameList(unit_feature_names) + ")";
  }
  const char* feature_text = unit_feature_names[feature];
  // The set is tried before the unit: if a set is itself named "A:3", then "A:3:Output" means all
  // of that set, not unit 3 of set A.
  if (set* s = SetNamed(owner)) {
    // A pass of its own before anything is added, since a missing member found halfway would leave
    // the list partly filled. A set of length 0 passes and adds nothing, yet counts as success.
    for (int16_t i = 0; i < s->Length; ++i) {
      if (s->Members[i] == nullptr) return "set " + std::string(s->Name) + " is incomplete";
    }
    for (int16_t i = 0; i < s->Length; ++i) {
      unit* u = s->Members[i];
      list.Names.push_back(UnitColumn(u) + ":" + feature_text);
      list.Values.push_back(GetUnitParamPointer(u, feature));
    }
    return {};
  }
  const found_unit found = UnitNamed(owner);
  if (found.Unit == nullptr) {
    // "Outputset:Output" is more likely a mistyped set than a unit without an index.
    if (owner.find(':') == std::string_view::npos) return "no set named " + Quoted(owner);
    return found.Error;
  }
  list.Names.push_back(UnitColumn(found.Unit) + ":" + feature_text);
  list.Values.push_back(GetUnitParamPointer(found.Unit, feature));
  return {};
}

std::optional<float> NumberOf(std::string_view text, std::string& why) {
  float value = 0.0f;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes no plus sign; a threshold may well be written with one.
  if (first != last && *first == '+') ++first;
  // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
  // first character it cannot use, which is why end is compared with last: "0.5x" is refused, not
  // read as 0.5.
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    why = Quoted(text) + " is beyond the range of a float";
    return std::nullopt;
  }
  if (ec != std::errc() || end != last || text.empty()) {
    why = Quoted(text) + " is not a number";
    return std::nullopt;
  }
  return value;
}

}  // namespace

namespace {

// One side of a spaced name: its words joined by colons, the set's own words by spaces.
std::string ColonWords(std::string_view part, bool feature_last) {
  // With feature_last, "OutputSet 37 Output" first gives up "Output" to the tail, then "37", and
  // comes out as "OutputSet:37:Output". A unit's own name cannot be told from the set's words
  // here, so naming a unit that way needs the colon form.
  std::vector<std::string_view> words;
  for (std::string_view rest = part;;) {
    const std::string_view word = NextWord(rest);
    if (word.empty()) break;
    words.push_back(word);
  }
  std::size_t set_words = words.size();
  std::string tail;
  // Both steps need two words left, so that one always remains as the set's name: in "37 Output"
  // the 37 is the set, not an index.
  if (feature_last && set_words >= 2) tail = ":" + std::string(words[--set_words]);
  if (set_words >= 2 && AllDigits(words[set_words - 1]))
    tail = ":" + std::string(words[--set_words]) + tail;
  std::string joined;
  for (std::size_t i = 0; i < set_words; ++i) joined += (i == 0 ? "" : " ") + std::string(words[i]);
  return joined + tail;
}

}  // namespace

std::string ColonSpelling(std::string_view name) {
  name = Trimmed(name);
  if (name.find(':') != std::string_view::npos || name.find(' ') == std::string_view::npos)
    return std::string(name);
  // Only the side after the arrow ends in a feature: "OutputSet 37 <- InputSet 3 Weight" becomes
  // "OutputSet:37<-InputSet:3:Weight".
  if (const auto arrow = name.find("<-"); arrow != std::string_view::npos)
    return ColonWords(name.substr(0, arrow), false) + "<-" +
           ColonWords(name.substr(arrow + 2), true);
  return ColonWords(name, true);
}

std::string AddValues(value_list& list, std::string_view name) {
  if (name.empty()) return "empty value name";
  for (float* p : {ParameterNamed(name), ReadingNamed(name)}) {
    if (p == nullptr) continue;
    list.Names.emplace_back(name);
    list.Values.push_back(p);
    return {};
  }
  // Starting over lets a trimmed name be found as a parameter too, as " lrate " is. The second
  // call gets its own spelling back unchanged, so the recursion ends there.
  const std::string spelt = ColonSpelling(name);
  if (spelt != name) return AddValues(list, spelt);
  if (const auto arrow = name.find("<-"); arrow != std::string_view::npos) {
    return AddLinkValue(list, name, arrow);
  }
  return AddUnitValues(list, name);
}

const char* ComparisonText(comparison test) {
  switch (test) {
    case comparison::greater: return ">";
    case comparison::less: return "<";
    case comparison::greater_or_equal: return ">=";
    case comparison::less_or_equal: return "<=";
  }
  return "?";
}

std::string ParseCondition(std::string_view text, condition& c) {
  // The comparison is the last sign followed by a number; a "<-" before it is a link's arrow.
  std::string number_error;
  // Scans from the end, so the sign nearest the end with a number after it wins. An empty text
  // never enters the loop.
  for (std::size_t at = text.size(); at-- > 0;) {
    const char ch = text[at];
    if (ch != '<' && ch != '>' && ch != '=') continue;
    std::size_t sign_start = at;
    comparison test;
    if (ch == '=') {
      // An '=' counts only as the second half of "<=" or ">=". Coming from the right it is met
      // before its partner, so ">= 0.5" is taken whole and not as ">" followed by "= 0.5".
      if (at == 0 || (text[at - 1] != '<' && text[at - 1] != '>')) continue;
      sign_start = at - 1;
      test = text[at - 1] == '<' ? comparison::less_or_equal : comparison::greater_or_equal;
    } else {
      test = ch == '<' ? comparison::less : comparison::greater;
    }
    const std::string_view number_text = Trimmed(text.substr(at + 1));
    const std::string_view name = Trimmed(text.substr(0, sign_start));
    std::string why;
    const std::optional<float> number = NumberOf(number_text, why);
    if (!number) {
      // Only the first failure, that of the rightmost sign, is kept for the message. A link's
      // arrow is no failed comparison: "OutputSet:1<-InputSet:2:Weight" alone ends with the
      // message that there is no comparison.
      const bool arrow = ch == '<' && at + 1 < text.size() && text[at + 1] == '-';
      if (number_error.empty() && !arrow) number_error = why;
      continue;
    }
    if (name.empty()) return "no value before " + std::string(ComparisonText(test));
    // Nothing compares with NaN: such a condition would never hold.
    if (std::isnan(*number)) return Quoted(number_text) + " is no number to compare with";
    value_list list;
    if (std::string e = AddValues(list, name); !e.empty()) return e;
    // A set's feature gives one value per unit, and none for an empty set; both counts are refused
    // unless the set has exactly one unit.
    if (list.Size() != 1) {
      return Quoted(name) + " names " + std::to_string(list.Size()) +
             " values; a condition tests one";
    }
    // c is written only here, after the last check, so a refused text leaves the earlier condition
    // whole.
    c.Value = list.Values[0];
    c.Test = test;
    c.Threshold = *number;
    c.Name = std::move(list.Names[0]);
    return {};
  }
  if (!number_error.empty()) return number_error;
  return Quoted(Trimmed(text)) + " has no comparison (value >, <, >= or <= number)";
}

}  // namespace vorn
