#include "shell/testing.h"

#include <algorithm>
#include <iterator>

#include "shell/files_window.h"
#include "shell/link_maps.h"
#include "shell/main_window.h"
#include "shell/mouse.h"
#include "shell/parameters_window.h"
#include "shell/plots_window.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/shutdown.h"
#include "shell/unit_hover_window.h"

namespace vorn {

void ResetShell() {
  cycle = 1;
  Cycles = 1;
  AllCycles = 1;
  Message = nullptr;

  hBrush1 = hBrush2 = hBrush3 = hBrush4 = hPen1 = 0;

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

  AStaticCycles = nullptr;
  AStaticAllCycles = nullptr;
  EditRun = nullptr;
  Messages = nullptr;
  AStaticNrLinks = nullptr;
  AStaticNrUnits = nullptr;
  AStaticNrBytes = nullptr;
  std::fill(std::begin(parameters), std::end(parameters), nullptr);
  ParameterChangeButton = nullptr;
  EditCommand = nullptr;
  ComboCommands = nullptr;

  open_cycles_windows.Clear();
  open_run_windows.Clear();
  open_message_windows.Clear();
  open_status_windows.Clear();
  open_parameters_windows.Clear();
  open_commands_windows.Clear();

  filewindow_open = 0;
  plotwindow_open = 0;
  unitcontrolwindow_open = 0;
  linkcontrolwindow_open = 0;
  setcontrolwindow_open = 0;

  U_Wind = 0;
  u_index = -10;
  DBLCLKTime = 0;
  dblclk_recorded = false;

  // Each group of windows returns its own tables and pointers to their start.
  ResetSetWindows();
  ResetUnitViews();
  ResetLinkMaps();
  ResetFileTable();
  ResetFilesWindow();
  ResetShutdown();
  ResetPlotTable();
  ResetPlotWindows();
}

}  // namespace vorn
