#pragma once
// Start-up and the main window: the application object, the shared drawing objects, the bar of
// nine buttons that opens every other window, and the registry of open popup windows.

#include <cstdint>
#include <string_view>

#include "experiment/experiment.h"
#include "platform/platform.h"

namespace vorn {

// An experiment as the shell drives it: Build makes the network once at start-up, Run performs
// one simulation cycle. Either may be null, which does nothing.
struct experiment {
  void (*Build)();
  void (*Run)();
};

// The animal feature map that this build carries.
inline constexpr experiment builtin_experiment{&Build, &Run};

class CyclesWindow;
class RunWindow;
class ParametersWindow;
class CommandsWindow;
class SetsWindow;
class FilesWindow;
class MessageWindow;
class StatusWindow;
class SetWindow;
class UnitWindow2;

// Drawing objects shared by the set windows, link maps and plots. They are made by
// VORN::InitMainWindow and released by the main window's destructor, so they stay valid while
// the main window is on screen.
extern gdi_handle hBrush1;  // the stock light-grey brush: cell backgrounds
extern gdi_handle hBrush2;  // solid blue: negative values
extern gdi_handle hBrush3;  // solid red: zero and positive values
extern gdi_handle hBrush4;  // solid magenta: selected by the link-map refresh, never drawn with
extern gdi_handle hPen1;    // solid red pen, 1 pixel wide: plot lines

// The window registry: each pointer names the newest open window of its kind, or is null when
// none is open. A window that closes hands its pointer on to the newest remaining window of its
// kind, so a pointer never names a closed window.
extern CyclesWindow* CyclesWind;
extern RunWindow* RunWind;
extern ParametersWindow* ParWind;
extern CommandsWindow* CommandsWind;
extern SetsWindow* SetsWind;
extern FilesWindow* FilesWind;
extern MessageWindow* MessageWind;
extern StatusWindow* StatusWind;
extern SetWindow* SetWind;
extern UnitWindow2* UnitWind;
extern TWindow* LinksWind;  // the newest link map, of either kind

// Windows that exist at most once at a time: 1 while one is open, 0 otherwise.
extern int16_t filewindow_open;
extern int16_t plotwindow_open;
extern int16_t unitcontrolwindow_open;
extern int16_t linkcontrolwindow_open;
extern int16_t setcontrolwindow_open;

// The application. It builds the main window and then the experiment's network; the main window
// is put on screen afterwards by TApplication::Start or Run.
class VORN : public TApplication {
 public:
  // The name is the main window's caption. The experiment's functions must stay callable for
  // the application's whole life.
  explicit VORN(std::string_view name, experiment exp = builtin_experiment);

  const experiment& Experiment() const { return experiment_; }

  void InitMainWindow() override;

 private:
  experiment experiment_;
};

// The experiment of the application that owns the window; the built-in one when the window
// belongs to an application other than VORN.
experiment ExperimentOf(const TWindow& window);

// The main window: a narrow bar of nine buttons.
class VornWindow : public TWindow {
 public:
  // Button ids.
  enum : int16_t {
    id_cycles = 100,
    id_run = 101,
    id_sets = 102,
    id_files = 103,
    id_plots = 104,
    id_commands = 105,
    id_parameters = 106,
    id_messages = 107,
    id_special = 108,
  };

  VornWindow(TWindow* parent, std::string_view title);
  ~VornWindow() override;

  // Each press opens another window of its kind, with this window as its owner.
  void HandleCyclesButton(TMessage& msg);
  void HandleRunButton(TMessage& msg);
  void HandleSetsButton(TMessage& msg);
  void HandleFilesButton(TMessage& msg);
  void HandlePlotsButton(TMessage& msg);
  void HandleCommandsButton(TMessage& msg);
  void HandleParametersButton(TMessage& msg);
  void HandleMessagesButton(TMessage& msg);
  void HandleSpecialButton(TMessage& msg);
};

}  // namespace vorn
