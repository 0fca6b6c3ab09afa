// The readings, and what the windows may bind by name.
#include "model/readings.h"

#include "model/registry.h"

namespace vorn {

namespace {

// Made on first use and never deleted, so it outlives every static object that might still ask for
// a reading.
std::vector<reading>& All() {
  static auto* readings = new std::vector<reading>;
  return *readings;
}

reading* Find(std::string_view name) {
  for (reading& r : All())
    if (r.Name == name) return &r;
  return nullptr;
}

}  // namespace

void AddReading(std::string_view name, float* value, void (*measure)()) {
  // A name already present keeps its Asked mark, so a later lookup returns the new float without
  // measuring.
  if (reading* r = Find(name)) {
    r->Value = value;
    r->Measure = measure;
    return;
  }
  All().push_back({std::string(name), value, measure, false});
}

float* ReadingNamed(std::string_view name) {
  reading* r = Find(name);
  if (r == nullptr) return nullptr;
  if (!r->Asked) {
    // Marked before measuring, so a Measure that looks up its own name gets the float instead of
    // recursing.
    r->Asked = true;
    if (r->Measure != nullptr) r->Measure();
  }
  return r->Value;
}

bool ReadingAsked(const float* value) {
  // If two readings share a float, the one added first answers.
  for (const reading& r : All())
    if (r.Value == value) return r.Asked;
  return false;
}

const std::vector<reading>& Readings() { return All(); }

void ForgetReadings() { All().clear(); }

float* BindableNamed(std::string_view name) {
  // A parameter hides a reading of the same name, which is then neither measured nor marked.
  if (float* p = ParameterNamed(name)) return p;
  return ReadingNamed(name);
}

std::vector<std::string> BindableNames() {
  std::vector<std::string> names;
  // A slot without a name still adds "", so entry i stays slot i.
  for (int i = 0; IsInstalled(i); ++i)
    names.emplace_back(up_names[i] != nullptr ? up_names[i] : "");
  for (const reading& r : All()) names.push_back(r.Name);
  return names;
}

}  // namespace vorn
