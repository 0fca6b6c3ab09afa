// The unit designation parser as the Unit and Link controls use it: the input is the text of a
// designation field ("OutputSet 37"); for the Link control it is split at its first line feed
// into the From and To fields.
//
// Checked: a designated unit is the member of the set named by the first word at the index the
// second word gives (or by one word "Set:index" parted at its last colon), and its own
// designation names it again; a link found goes between the two units the fields designate.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "batch/designations.h"
#include "fuzz_support.h"
#include "model/model.h"

namespace vorn {
namespace {

// The first space-separated word, as the parser splits words.
std::string_view FirstWord(std::string_view text) {
  const std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return {};
  const std::size_t end = text.find(' ', at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// The word after it, as the parser splits words.
std::string_view SecondWord(std::string_view text) {
  const std::string_view first = FirstWord(text);
  if (first.empty()) return {};
  return FirstWord(
      text.substr(static_cast<std::size_t>(first.data() + first.size() - text.data())));
}

// The set's name and the index's word of a designation in either spelling: "OutputSet 37", or
// one word "OutputSet:37" whose last colon parts the two.
std::pair<std::string_view, std::string_view> NameAndIndexWords(std::string_view text) {
  std::string_view name = FirstWord(text);
  std::string_view index = SecondWord(text);
  const std::size_t colon = name.rfind(':');
  if (index.empty() && colon != std::string_view::npos) {
    index = name.substr(colon + 1);
    name = name.substr(0, colon);
  }
  return {name, index};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether word, read as a decimal number the way atoi reads one (white space, a sign, leading
// digits; none read as 0), gives index.
bool IndexWordGives(std::string_view word, int16_t index) {
  std::size_t at = 0;
  while (at < word.size() && std::isspace(static_cast<unsigned char>(word[at]))) ++at;
  bool negative = false;
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  if (at == word.size() || !IsDigit(word[at])) return index == 0;
  while (at + 1 < word.size() && word[at] == '0' && IsDigit(word[at + 1])) ++at;
  const std::string digits = std::to_string(index);
  if (word.substr(at, digits.size()) != digits) return false;
  at += digits.size();
  if (at < word.size() && IsDigit(word[at])) return false;
  return !negative || index == 0;
}

void CheckDesignated(std::string_view text, unit* u) {
  if (u == nullptr) return;
  set* s = u->Set;
  FUZZ_CHECK(s != nullptr && s->Name != nullptr);
  FUZZ_CHECK(FindSet(s->Name) == s);
  const auto [name, index] = NameAndIndexWords(text);
  FUZZ_CHECK(name == std::string_view(s->Name));
  FUZZ_CHECK(u->Index >= 0 && u->Index < s->Length);
  FUZZ_CHECK(IndexWordGives(index, u->Index));
  FUZZ_CHECK(SetMember(s, u->Index) == u);
  FUZZ_CHECK(DesignatedUnit(Designation(u)) == u);
}

}  // namespace
}  // namespace vorn

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vorn;
  // Names that begin one another, one longer than a word getword hands out, a Latin-1 one, and
  // sets of one unit and of the most units a set may have.
  set* output = MakeSet("OutputSet", 10, 10);
  set* input = MakeSet("In", 1, 3);
  MakeSet("Input", 1, 1);
  MakeSet("A_set_whose_name_is_longer_than_forty_nine_characters_in_all", 2, 2);
  MakeSet("M\xE4nner", 1, 5);
  MakeSet("Big", 1, max_set_length);
  ConnectSets(input, output, 1.0f, -1.0f);
  ConnectUnits(SetMember(output, 7), SetMember(input, 2), 0.5f, 0.5f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vorn;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDesignated(text, DesignatedUnit(text));
  // The Link control's From and To fields.
  const std::size_t cut = text.find('\n');
  const std::string_view from = text.substr(0, cut);
  const std::string_view to =
      cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  unit* from_unit = DesignatedUnit(from);
  unit* to_unit = DesignatedUnit(to);
  CheckDesignated(from, from_unit);
  CheckDesignated(to, to_unit);
  if (vorn::link* l = LinkBetween(from, to)) {
    FUZZ_CHECK(l->From == from_unit && l->To == to_unit);
    FUZZ_CHECK(GetLink(from_unit, to_unit) == l);
  } else {
    FUZZ_CHECK(from_unit == nullptr || to_unit == nullptr ||
               GetLink(from_unit, to_unit) == nullptr);
  }
  return 0;
}
