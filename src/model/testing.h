#pragma once
// Hooks for tests of every layer. Not for use by the program itself.

#include <cstdint>

namespace vorn {

// Returns every global of the model to its start value: registry, counters, flags,
// parameter and command tables, Squaresize 15, the generator's state, the real seed
// clock, no allocation failures and no gathered links. Records already made are not
// freed; their addresses stay valid.
void ResetModel();

}  // namespace vorn
