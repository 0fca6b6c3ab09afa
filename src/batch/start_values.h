#pragma once
// The start values of a file's globals, taken once when the program starts, so that a global's
// start value is written only in its definition and a reset for tests puts back what it held.

#include <cstddef>
#include <tuple>
#include <utility>

namespace vorn {

// Holds the globals and a copy of what they held when this object was made. Make it in the file
// that defines the globals, after their definitions: constant initialisation has given them
// their start values by then.
template <class... T>
class start_values {
 public:
  explicit start_values(T&... globals) : globals_(globals...), starts_(globals...) {}

  // Puts every global back to its start value.
  void Restore() const { Restore(std::index_sequence_for<T...>{}); }

 private:
  template <std::size_t... I>
  void Restore(std::index_sequence<I...>) const {
    ((std::get<I>(globals_) = std::get<I>(starts_)), ...);
  }

  std::tuple<T&...> globals_;
  std::tuple<T...> starts_;
};

}  // namespace vorn
