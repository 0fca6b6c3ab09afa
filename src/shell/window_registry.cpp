// The registry pointers and single-instance flags, and their start values.
#include "shell/window_registry.h"

namespace vorn {

CyclesWindow* CyclesWind = nullptr;
RunWindow* RunWind = nullptr;
ParametersWindow* ParWind = nullptr;
CommandsWindow* CommandsWind = nullptr;
SetsWindow* SetsWind = nullptr;
FilesWindow* FilesWind = nullptr;
MessageWindow* MessageWind = nullptr;
StatusWindow* StatusWind = nullptr;
SetWindow* SetWind = nullptr;
UnitWindow2* UnitWind = nullptr;
TWindow* LinksWind = nullptr;

int16_t filewindow_open = 0;
int16_t plotwindow_open = 0;
int16_t unitcontrolwindow_open = 0;
int16_t linkcontrolwindow_open = 0;
int16_t setcontrolwindow_open = 0;

void ResetWindowRegistry() {
  CyclesWind = nullptr;
  RunWind = nullptr;
  ParWind = nullptr;
  CommandsWind = nullptr;
  SetsWind = nullptr;
  FilesWind = nullptr;
  MessageWind = nullptr;
  StatusWind = nullptr;
  SetWind = nullptr;
  UnitWind = nullptr;
  LinksWind = nullptr;
  filewindow_open = plotwindow_open = unitcontrolwindow_open = 0;
  linkcontrolwindow_open = setcontrolwindow_open = 0;
}

}  // namespace vorn
