#pragma once
// A sentence built with printf's rules, for the model's messages (the state's refusals and
// notes). Internal to the model: not installed.

#include <cstdio>
#include <string>
#include <type_traits>

namespace vorn {

// The messages are short: anything past 511 bytes is cut.
template <typename... Args>
std::string Sentence(const char* format, Args... args) {
  static_assert((std::is_scalar_v<Args> && ...), "printf takes numbers and C strings only");
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

}  // namespace vorn
