#pragma once
// The experiment's parameters and commands, as the shell lists and uses them. Both tables
// fill from slot 0 and are never emptied; an install into a full table is refused. The
// registry keeps the caller's pointers: names and variables must live for the whole run.

#include <cstdint>
#include <string_view>

#include "model/limits.h"

namespace vorn {

// A command: a function of the experiment the user may invoke.
using command_proc = void (*)();

// Parameter registry.
extern float* up[parameter_slots];             // slot i: address of parameter i's variable
extern const char* up_names[parameter_slots];  // slot i: parameter i's name
extern int16_t up_installed[max_parameters];   // slot i: 1 when parameter i is installed
extern int16_t up_index;                       // installed parameters, also the next free slot
// slot i: 1 when parameter i is one the experiment keeps up to date itself (a value that follows
// a schedule, say): the user sees it but does not set it.
extern int16_t up_read_only[max_parameters];

// The installed parameters are the slots from 0 whose flag is 1, up to the first that is not.
bool IsInstalled(int slot);
// The variable of the installed parameter called name (the last installed, should two share a
// name), or null when none is.
float* ParameterNamed(std::string_view name);
// Whether the installed parameter in slot is shown to the user without being settable.
bool IsReadOnly(int slot);

// Command registry.
extern command_proc uc[max_commands];       // slot i: command i
extern const char* uc_names[max_commands];  // slot i: command i's name
extern int16_t uc_index;                    // installed commands, also the next free slot

// Installing. Past max_parameters parameters or max_commands commands nothing is written.
enum class parameter_access : uint8_t { settable, read_only };
void InstallParameter(const char* str, float* par,
                      parameter_access access = parameter_access::settable);
void InstallCommand(const char* name, command_proc command);

}  // namespace vorn
