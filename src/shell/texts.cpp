// Numbers as the windows show and read them.
#include "shell/texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "model/model.h"
#include "platform/controls.h"

namespace vorn {

std::string FeatureText(float value) {
  // "%10.4f" of the largest float is 44 characters; the buffer holds any of them.
  char text[64];
  std::snprintf(text, sizeof text, "%10.4f", static_cast<double>(value));
  return text;
}

float TextToFloat(const char* text) { return text ? ToFloat(std::strtod(text, nullptr)) : 0.0f; }

std::string TextOf(const TControl* control) { return control ? control->Text() : std::string(); }

}  // namespace vorn
