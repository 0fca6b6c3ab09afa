#pragma once
// Values a program measures now and then rather than keeps: the map's QE and TE as the windows
// last measured them. Each is a name and the float that holds its newest measurement. They are
// bound by name as parameters are (recordings, plots, conditions: value_names.h finds a reading
// after a parameter of the same name), but they are no part of the network: a state neither
// takes nor restores them and the registry does not list them.

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A reading: its name, its float, and what measures it anew (may be null).
struct reading {
  std::string Name;
  float* Value = nullptr;
  void (*Measure)() = nullptr;
  bool Asked = false;  // found by name since it was added: something may read it each cycle
};

// Adds a reading, or gives the one of that name a new float and measure. The float must live
// until ForgetReadings.
void AddReading(std::string_view name, float* value, void (*measure)() = nullptr);
// The float of the reading of that name, or null. The first time a reading is found it is
// measured (so that what binds it reads a value at once) and marked Asked.
float* ReadingNamed(std::string_view name);
// Whether the reading whose float this is has been found by name.
bool ReadingAsked(const float* value);
const std::vector<reading>& Readings();
void ForgetReadings();

// What the windows may bind by name: a parameter's float, else a reading's; null for neither.
float* BindableNamed(std::string_view name);
// The names they list: the installed parameters in slot order, then the readings.
std::vector<std::string> BindableNames();

}  // namespace vorn
