// Installing and looking up the experiment's parameters and commands.
#include "model/registry.h"

namespace vorn {

// Parallel arrays share one slot number per entry: an install fills the slot at the table's count,
// then advances the count, and parameter lookups walk the flags from slot 0.
float* up[parameter_slots] = {};
const char* up_names[parameter_slots] = {};
int16_t up_installed[max_parameters] = {};
int16_t up_index = 0;
int16_t up_read_only[max_parameters] = {};

command_proc uc[max_commands] = {};
const char* uc_names[max_commands] = {};
int16_t uc_index = 0;

void InstallParameter(const char* str, float* par, parameter_access access) {
  // The installed flags stop at max_parameters, and every reader walks them.
  if (up_index >= max_parameters) return;
  up[up_index] = par;
  up_installed[up_index] = 1;
  up_read_only[up_index] = access == parameter_access::read_only ? 1 : 0;
  up_names[up_index] = str;
  ++up_index;
}

bool IsInstalled(int slot) { return slot >= 0 && slot < max_parameters && up_installed[slot] == 1; }

bool IsReadOnly(int slot) { return IsInstalled(slot) && up_read_only[slot] == 1; }

float* ParameterNamed(std::string_view name) {
  float* found = nullptr;
  // Runs on past a match, so if slots 0 and 2 share a name, slot 2's variable is returned; in a
  // full table IsInstalled's range check ends the walk.
  for (int i = 0; IsInstalled(i); ++i)
    if (up_names[i] != nullptr && name == up_names[i]) found = up[i];
  return found;
}

// Names are not compared, so installing one twice fills two slots.
void InstallCommand(const char* name, command_proc command) {
  if (uc_index >= max_commands) return;
  uc_names[uc_index] = name;
  uc[uc_index] = command;
  ++uc_index;
}

}  // namespace vorn
