#pragma once
// Start-up and the main window: the application object and the bar of ten buttons that opens
// every other window. The top of the shell: no other shell file includes it.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "shell/experiment_interface.h"

namespace vorn {

// The application. It builds the main window and then the experiment's network; the main window
// is put on screen afterwards by TApplication::Start or Run.
class VORN : public TApplication, public experiment_host {
 public:
  // The name is the main window's caption. The experiment's functions must stay callable for
  // the application's whole life.
  VORN(std::string_view name, experiment exp);

  const experiment& Experiment() const override { return experiment_; }

  void InitMainWindow() override;

 protected:
  // The picture keys of every drawing window (pictures.h), then the window's own.
  void KeyDown(TWindow& window, TMessage& msg) override;

 private:
  experiment experiment_;
};

// The main window: a narrow bar of ten buttons.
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
    id_session = 109,
  };

  VornWindow(TWindow* parent, std::string_view title);
  ~VornWindow() override;
  // Closes every file before the program ends; a loss the user has not been told of yet is told
  // in an "Error" box (on the standard error at an end by a signal, which no box may hold up).
  void WMDestroy(TMessage& msg) override;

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
  void HandleSessionButton(TMessage& msg);
};

}  // namespace vorn
