#pragma once
// Run control: the Run window that drives a run, the refresh after every cycle, and the Cycles,
// Messages and Status windows. The counters they show and advance are batch/counters.h's; whoever
// listens to the runs installs itself in shell/run_listeners.h.

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "shell/experiment_interface.h"
#include "shell/message_channel.h"
#include "shell/open_windows.h"

namespace vorn {

// The controls of the newest window of each kind, or null when none is open. They change with
// the registry pointers and never name a control of a closed window.
extern TStatic* AStaticCycles;     // "# Cycles:" field of the newest Cycles window
extern TStatic* AStaticAllCycles;  // "# All Cycles:" field of the newest Cycles window
extern TEdit* EditRun;             // count field of the newest Run window
extern TStatic* AStaticNrLinks;    // value fields of the newest Status window
extern TStatic* AStaticNrUnits;
extern TStatic* AStaticNrBytes;

class CyclesWindow;
class RunWindow;
class MessageWindow;
class StatusWindow;

// Every open window of each kind, oldest first.
extern open_windows<CyclesWindow> open_cycles_windows;
extern open_windows<RunWindow> open_run_windows;
extern open_windows<MessageWindow> open_message_windows;
extern open_windows<StatusWindow> open_status_windows;

struct experiment;

// Called by a run between cycles and when it ends: when a signal was noted (batch/shutdown.h),
// closes the main window of the running application as the user's close button does (during a
// run, once the run has returned; that ends the message loop) and returns true; the run must
// then stop. Returns false when no signal was noted.
bool EndProgramIfAsked();

// One simulation cycle with the windows' refresh and no listener told: ReadFiles, the
// experiment's Run, UpdatePatternWindows (the map views and their measures, every "Every:"
// cycles, first so that "Pause when" and the records read this cycle's), then
// DoRestOfRun(shown_cycle). The counters are the caller's to advance.
void DoOneCycle(const experiment& exp, int32_t shown_cycle);

// The refresh after one cycle, in this fixed order: the Cycles window shows shown_cycle and
// AllCycles, the message is appended, the Parameters window shows the current values, then
// WriteFiles, DrawIntoPlots, UpdateUnitWindow2, UpdateSetWindows and UpdateLinkWindows, and at
// the end the listeners are told (TellRefreshed). A cycle first ends a pattern's presentation
// (EndPresentation).
void DoRestOfRun(int32_t shown_cycle);

// The workbench's cycle: DoOneCycle with each step told to the run listeners (one: a single
// cycle, which leaves cycle as it is). Returns true when a listener pauses the run after it (the
// timeline's "Pause when" holds); its line is then in the Messages list.
bool DoRecordedCycle(const experiment& exp, int32_t shown_cycle, bool one);

// Shows the cycle counters as "%ld"; its Reset button starts the count again.
class CyclesWindow : public listed_window<CyclesWindow, open_cycles_windows> {
 public:
  enum : int16_t { id_cycles_field = 109, id_all_cycles_field = 110, id_reset = 173 };

  CyclesWindow(TWindow* parent, std::string_view title);

  // Starts the count again: AllCycles and cycle become 1 and both fields show 0.
  void ResetCycles();
  // Shows a current cycle and a total in this window's two fields.
  void ShowCounters(int32_t current, int32_t total);

  static void Publish(CyclesWindow* newest);

 private:
  // Both are owned by this window and live as long as it does.
  TStatic* static_cycles_;
  TStatic* static_all_cycles_;
};

// Starts a run of a typed number of cycles, or a single cycle.
class RunWindow : public listed_window<RunWindow, open_run_windows> {
 public:
  enum : int16_t { id_count = 112, id_run = 111, id_run_one = 192 };

  RunWindow(TWindow* parent, std::string_view title);

  // Runs as many cycles as the count field asks for; a count that is not positive runs none.
  // While it runs, its "Run" button reads "Stop" and ends the run after the cycle in progress,
  // as Esc in any window and closing the main window do.
  void DoRun(TMessage& msg);
  // Runs one cycle, shown as cycle 1, without changing cycle or Cycles.
  void DoRunOne(TMessage& msg);
  // Shows the window's "Run" as the "Stop" of a run going on elsewhere (a play), or back.
  void ShowRunning(bool running);

  static void Publish(RunWindow* newest);

 private:
  // Owned by this window.
  TEdit* edit_run_;
  TButton* run_button_;
};

// Lists the experiment's messages, one entry per cycle that had one.
class MessageWindow : public listed_window<MessageWindow, open_message_windows> {
 public:
  enum : int16_t { id_list = 115 };

  MessageWindow(TWindow* parent, std::string_view title);

  static void Publish(MessageWindow* newest);

 private:
  TListBox* messages_;  // owned by this window
};

// The size of the network when the window was opened; it is not refreshed.
class StatusWindow : public listed_window<StatusWindow, open_status_windows> {
 public:
  enum : int16_t { id_links_field = 120, id_units_field = 121, id_bytes_field = 122 };

  StatusWindow(TWindow* parent, std::string_view title);

  // Shows the network's size: units, links and the bytes their records take.
  void ShowNetworkSize(int32_t units, int32_t links);

  static void Publish(StatusWindow* newest);

 private:
  // Owned by this window.
  TStatic* static_nr_links_;
  TStatic* static_nr_units_;
  TStatic* static_nr_bytes_;
};

// Start values of the counters; the lists of open windows forget their windows. For tests.
void ResetRunWindows();

}  // namespace vorn
