// The registry pointers and single-instance flags, and their start values.
#include "shell/window_registry.h"

#include "batch/start_values.h"

namespace vorn {

// Defines the shell's shared window pointers and open flags, and keeps one object that holds their
// start values so that a single call can put them all back. The variables have constant
// initialisers, so they are already null or 0 when that object is built from them at program
// start.
CyclesWindow* CyclesWind = nullptr;
RunWindow* RunWind = nullptr;
ParametersWindow* ParWind = nullptr;
CommandsWindow* CommandsWind = nullptr;
SetsWindow* SetsWind = nullptr;
FilesWindow* FilesWind = nullptr;
SessionWindow* SessionWind = nullptr;
MessageWindow* MessageWind = nullptr;
StatusWindow* StatusWind = nullptr;
SetWindow* SetWind = nullptr;
UnitWindow2* UnitWind = nullptr;
TWindow* LinksWind = nullptr;
rows* SessionRows = nullptr;

int16_t filewindow_open = 0;
int16_t sessionwindow_open = 0;
int16_t plotwindow_open = 0;
int16_t unitcontrolwindow_open = 0;
int16_t linkcontrolwindow_open = 0;
int16_t setcontrolwindow_open = 0;

namespace {
// A pointer or flag added above must also be listed here, or a reset leaves it as the last test
// set it.
const start_values registry_start{CyclesWind,
                                  RunWind,
                                  ParWind,
                                  CommandsWind,
                                  SetsWind,
                                  FilesWind,
                                  SessionWind,
                                  MessageWind,
                                  StatusWind,
                                  SetWind,
                                  UnitWind,
                                  LinksWind,
                                  SessionRows,
                                  filewindow_open,
                                  sessionwindow_open,
                                  plotwindow_open,
                                  unitcontrolwindow_open,
                                  linkcontrolwindow_open,
                                  setcontrolwindow_open};
}  // namespace

// Pointers and flags go back together, so no flag stays 1 beside a nulled pointer; windows still
// open are not closed by this.
void ResetWindowRegistry() { registry_start.Restore(); }

}  // namespace vorn
