// Units and links named by text.
#include "batch/designations.h"

#include <cerrno>
#include <cstdlib>

#include "model/model.h"

namespace vorn {

const char* NameOf(const set* s) { return s != nullptr && s->Name != nullptr ? s->Name : ""; }
const char* NameOf(const unit* u) { return u != nullptr && u->Name != nullptr ? u->Name : ""; }

std::string Designation(const unit* u) {
  if (u == nullptr) return {};
  return std::string(NameOf(u->Set)) + " " + std::to_string(u->Index);
}

unit* DesignatedUnit(std::string_view designation) {
  std::string_view set_name = WordOf(designation, 1);
  std::string_view index_word = WordOf(designation, 2);
  // "OutputSet:44", the spelling of recordings and conditions: the last colon parts the index.
  if (const auto colon = set_name.rfind(':');
      index_word.empty() && colon != std::string_view::npos) {
    index_word = set_name.substr(colon + 1);
    set_name = set_name.substr(0, colon);
  }
  if (set_name.empty() || index_word.empty()) return nullptr;
  // No set's name holds a NUL character; looked up as a C string, "Input\0x" would find "Input".
  if (set_name.find('\0') != std::string_view::npos) return nullptr;
  // The whole word is looked up: a set whose name is longer than the user may type is still
  // designated by the text the program writes for its units.
  set* s = FindSet(std::string(set_name).c_str());
  if (s == nullptr) return nullptr;
  // Read as atoi reads (sign, leading digits, 0 when there are none), but into a long with a
  // range check, so "OutputSet 65537" is no unit rather than unit 1.
  const std::string index_text(index_word);
  errno = 0;
  const long index = std::strtol(index_text.c_str(), nullptr, 10);
  if (errno == ERANGE || index < 0 || index >= s->Length) return nullptr;
  return SetMember(s, static_cast<int16_t>(index));
}

link* LinkBetween(std::string_view from, std::string_view to) {
  unit* to_unit = DesignatedUnit(to);
  unit* from_unit = DesignatedUnit(from);
  if (to_unit == nullptr || from_unit == nullptr) return nullptr;
  return GetLink(from_unit, to_unit);
}

}  // namespace vorn
