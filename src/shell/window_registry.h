#pragma once
// The window registry: which window of each kind the shell's refresh and the other windows act
// on. Each pointer names the newest open window of its kind, or is null when none is open. A
// window that closes hands its pointer on to the newest remaining window of its kind
// (open_windows.h), so a pointer never names a closed window. Every window file sits above this
// one; it knows the window classes only by name.

#include <cstdint>

#include "platform/platform.h"

namespace vorn {

class CyclesWindow;
class RunWindow;
class ParametersWindow;
class CommandsWindow;
class SetsWindow;
class FilesWindow;
class SessionWindow;
class MessageWindow;
class StatusWindow;
class SetWindow;
class UnitWindow2;
class rows;

extern CyclesWindow* CyclesWind;
extern RunWindow* RunWind;
extern ParametersWindow* ParWind;
extern CommandsWindow* CommandsWind;
extern SetsWindow* SetsWind;
extern FilesWindow* FilesWind;
extern SessionWindow* SessionWind;
extern MessageWindow* MessageWind;
extern StatusWindow* StatusWind;
extern SetWindow* SetWind;
extern UnitWindow2* UnitWind;
extern TWindow* LinksWind;  // the newest link map, of either kind
extern rows* SessionRows;   // SessionWind's rows (shell/rows.h), for a group built in them

// Windows that exist at most once at a time: 1 while one is open, 0 otherwise.
extern int16_t filewindow_open;
extern int16_t sessionwindow_open;
extern int16_t plotwindow_open;
extern int16_t unitcontrolwindow_open;
extern int16_t linkcontrolwindow_open;
extern int16_t setcontrolwindow_open;

// Start values (every pointer null, every flag 0), for tests.
void ResetWindowRegistry();

}  // namespace vorn
