#include "shell/texts.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "model/model.h"
#include "platform/controls.h"

namespace vorn {

std::string FeatureText(float value) {
  // "%10.4f" of the largest float is 44 characters; the buffer holds any of them.
  char text[64];
  std::snprintf(text, sizeof text, "%10.4f", static_cast<double>(value));
  return text;
}

float ToFloat(double value) {
  constexpr float largest = std::numeric_limits<float>::max();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  if (std::isfinite(value) && std::fabs(value) > largest) return value > 0 ? infinity : -infinity;
  return static_cast<float>(value);
}

float TextToFloat(const char* text) { return text ? ToFloat(std::strtod(text, nullptr)) : 0.0f; }

std::string TextOf(const TControl* control) { return control ? control->Text() : std::string(); }

std::string Designation(const unit* u) {
  if (u == nullptr) return {};
  const char* name = u->Set != nullptr && u->Set->Name != nullptr ? u->Set->Name : "";
  return std::string(name) + " " + std::to_string(u->Index);
}

unit* DesignatedUnit(std::string_view designation) {
  const std::string text(designation);
  const char* set_name = getword(text.c_str(), 1);
  const char* index_word = getword(text.c_str(), 2);
  if (set_name == nullptr || index_word == nullptr) return nullptr;
  if (std::string_view(set_name).size() > static_cast<size_t>(max_set_name)) return nullptr;
  set* s = FindSet(set_name);
  if (s == nullptr) return nullptr;
  // Read as atoi reads (sign, leading digits, 0 when there are none), but into a long with a
  // range check, so "OutputSet 65537" is no unit rather than unit 1.
  errno = 0;
  const long index = std::strtol(index_word, nullptr, 10);
  if (errno == ERANGE || index < 0 || index >= s->Length) return nullptr;
  return SetMember(s, static_cast<int16_t>(index));
}

}  // namespace vorn
