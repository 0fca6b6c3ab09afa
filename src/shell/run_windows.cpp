// The cycle driver, the refresh after every cycle, and the Cycles, Run, Messages and Status
// windows.
#include "shell/run_windows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "batch/counters.h"
#include "batch/file_table.h"
#include "batch/shutdown.h"
#include "model/limits.h"
#include "shell/experiment_interface.h"
#include "shell/link_maps.h"
#include "shell/map_planes.h"
#include "shell/network_changes.h"
#include "shell/parameters_window.h"
#include "shell/patterns_window.h"
#include "shell/plots_window.h"
#include "shell/run_listeners.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/window_registry.h"

namespace vorn {

TStatic* AStaticCycles = nullptr;
TStatic* AStaticAllCycles = nullptr;
TEdit* EditRun = nullptr;
TStatic* AStaticNrLinks = nullptr;
TStatic* AStaticNrUnits = nullptr;
TStatic* AStaticNrBytes = nullptr;

open_windows<CyclesWindow> open_cycles_windows{&CyclesWindow::Publish};
open_windows<RunWindow> open_run_windows{&RunWindow::Publish};
open_windows<MessageWindow> open_message_windows{&MessageWindow::Publish};
open_windows<StatusWindow> open_status_windows{&StatusWindow::Publish};

namespace {

// A counter as "%ld". The buffer holds any 64-bit figure.
struct counter_text {
  explicit counter_text(int64_t value) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  }
  char text[24];
};

// The count typed into a Run window, as strtol reads it, clamped to what a 32-bit counter holds.
int32_t ClampRunCount(long requested) {
  if (requested > max_run_count) return static_cast<int32_t>(max_run_count);
  if (requested < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(requested);
}

}  // namespace

namespace {

// The cycle itself; recorded: told to the run listeners (one: a single cycle).
bool Cycle(const experiment& exp, int32_t shown_cycle, bool recorded, bool one) {
  EndPresentation();
  const char* pause = nullptr;
  {
    // Whatever is shown while the cycle is half done shows the last cycle's pictures.
    const picture_hold hold(TApplication::Current());
    ReadFiles();
    if (recorded) TellFilesRead();
    if (exp.Run != nullptr) exp.Run();
    // "cycle" names this cycle's count for the records and conditions of its end.
    NoteCycleMade(static_cast<uint32_t>(AllCycles));
    // The map's measures first, so that "Pause when" and the records read this cycle's.
    UpdatePatternWindows();
    if (recorded) pause = TellCycleDone(one);
  }
  DoRestOfRun(shown_cycle);
  if (pause != nullptr) SetMessage(pause);
  return pause != nullptr;
}

}  // namespace

bool EndProgramIfAsked() {
  bool first = false;
  if (!ShutdownAsked(&first)) return false;
  // As if the user closed the main window: during a run it closes once the run has returned.
  TApplication* app = TApplication::Current();
  if (first && app != nullptr && app->MainWindow() != nullptr && app->MainWindow()->IsMade())
    app->Close(app->MainWindow()->HWindow);
  return true;
}

void DoOneCycle(const experiment& exp, int32_t shown_cycle) {
  Cycle(exp, shown_cycle, false, false);
}

bool DoRecordedCycle(const experiment& exp, int32_t shown_cycle, bool one) {
  return Cycle(exp, shown_cycle, true, one);
}

void DoRestOfRun(int32_t shown_cycle) {
  if (CyclesWind != nullptr) {
    AStaticCycles->SetText(counter_text(shown_cycle).text);
    AStaticAllCycles->SetText(counter_text(AllCycles).text);
  }
  SetMessage(Message);
  if (ParWind != nullptr) ShowParameterValues(parameters);
  WriteFiles();
  DrawIntoPlots();
  UpdateUnitWindow2();
  UpdateSetWindows();
  UpdateLinkWindows();
  UpdateMapPlanes();
  TellRefreshed();
}

// Cycles window.

CyclesWindow::CyclesWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 200;
  Attr.H = 105;
  MakeChild<TStatic>(-1, "# Cycles:", 5, 5, 70, 24);
  MakeChild<TStatic>(-1, "# All Cycles:", 5, 30, 80, 24);
  static_cycles_ = MakeChild<TStatic>(id_cycles_field, "0", 95, 5, 80, 24);
  static_all_cycles_ = MakeChild<TStatic>(id_all_cycles_field, "0", 95, 30, 80, 24);
  MakeChild<TButton>(id_reset, "Reset", 5, 55, 50, 25, true);
  OnControl(id_reset, &CyclesWindow::ResetCycles);
}

void CyclesWindow::Publish(CyclesWindow* newest) {
  CyclesWind = newest;
  PublishControls(newest, published{AStaticCycles, &CyclesWindow::static_cycles_},
                  published{AStaticAllCycles, &CyclesWindow::static_all_cycles_});
}

void CyclesWindow::ResetCycles() {
  AllCycles = 1;
  cycle = 1;
  ShowCounters(0, 0);
  // The counts are part of every step Ctrl+Z undoes: this one starts from the reset.
  NoteChange();
}

void CyclesWindow::ShowCounters(int32_t current, int32_t total) {
  static_cycles_->SetText(counter_text(current).text);
  static_all_cycles_->SetText(counter_text(total).text);
}

// Run window.

RunWindow::RunWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 180;
  Attr.H = 90;
  MakeChild<TStatic>(-1, "# Cycles:", 5, 8, 70, 24);
  edit_run_ = MakeChild<TEdit>(id_count, "1", 80, 5, 90, 24, 14);
  run_button_ = MakeChild<TButton>(id_run, "Run", 5, 38, 50, 25, true);
  MakeChild<TButton>(id_run_one, "Run one", 57, 38, 80, 25, true);
  OnControl(id_run, &RunWindow::DoRun);
  OnControl(id_run_one, &RunWindow::DoRunOne);
}

void RunWindow::Publish(RunWindow* newest) {
  RunWind = newest;
  PublishControls(newest, published{EditRun, &RunWindow::edit_run_});
}

void RunWindow::DoRun(TMessage&) {
  char text[20];
  edit_run_->GetText(text, sizeof text);
  const int32_t count = ClampRunCount(std::strtol(text, nullptr, 10));
  if (count > 0 && !RunMayStart(*this)) return;
  Cycles = count;
  cycle = 1;
  // The run stays inside this handler. Between cycles it looks for a request to stop: "Stop"
  // (this button while the run goes), Esc, the main window's close button or a signal. Any of
  // them ends the run after the cycle in progress; no other input is served until then.
  TApplication& app = *TApplication::Current();
  const experiment exp = ExperimentOf(*this);
  ShowRunning(true);
  if (Cycles > 0) TellRunStarts();
  while (cycle <= Cycles && !EndProgramIfAsked()) {
    const bool pause = DoRecordedCycle(exp, cycle, false);
    CountCycleDone(false);
    if (pause) break;
    app.Poll();
    if (app.Interrupted()) break;
  }
  if (Cycles > 0) TellRunEnds();
  EndProgramIfAsked();
  ShowRunning(false);
}

void RunWindow::ShowRunning(bool running) {
  run_button_->SetText(running ? "Stop" : "Run");
  run_button_->SetStops(running);
}

void RunWindow::DoRunOne(TMessage&) {
  if (!RunMayStart(*this)) return;
  TellRunStarts();
  DoRecordedCycle(ExperimentOf(*this), 1, true);
  CountCycleDone(true);
  TellRunEnds();
  EndProgramIfAsked();
}

// Messages window.

MessageWindow::MessageWindow(TWindow* parent, std::string_view title)
    : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 300;
  Attr.H = 200;
  messages_ = MakeChild<TListBox>(id_list, 7, 7, 280, 150, false);
}

void MessageWindow::Publish(MessageWindow* newest) {
  MessageWind = newest;
  PublishControls(newest, published{Messages, &MessageWindow::messages_});
}

// Status window.

StatusWindow::StatusWindow(TWindow* parent, std::string_view title) : listed_window(parent, title) {
  Attr.Style = style_popup_window;
  Attr.W = 200;
  Attr.H = 100;
  MakeChild<TStatic>(-1, "# Links:", 8, 5, 70, 24);
  MakeChild<TStatic>(-1, "# Units:", 8, 30, 80, 24);
  MakeChild<TStatic>(-1, "# Bytes:", 8, 55, 80, 24);
  static_nr_links_ = MakeChild<TStatic>(id_links_field, "0", 75, 5, 80, 24);
  static_nr_units_ = MakeChild<TStatic>(id_units_field, "0", 75, 30, 80, 24);
  static_nr_bytes_ = MakeChild<TStatic>(id_bytes_field, "0", 75, 55, 80, 24);
}

void StatusWindow::Publish(StatusWindow* newest) {
  StatusWind = newest;
  PublishControls(newest, published{AStaticNrLinks, &StatusWindow::static_nr_links_},
                  published{AStaticNrUnits, &StatusWindow::static_nr_units_},
                  published{AStaticNrBytes, &StatusWindow::static_nr_bytes_});
}

void StatusWindow::ShowNetworkSize(int32_t units, int32_t links) {
  // Formed in 64 bits, so a network too big for a 32-bit figure is still shown truly.
  const int64_t bytes = int64_t{units} * unit_record_bytes + int64_t{links} * link_record_bytes;
  static_nr_units_->SetText(counter_text(units).text);
  static_nr_links_->SetText(counter_text(links).text);
  static_nr_bytes_->SetText(counter_text(bytes).text);
}

void ResetRunWindows() {
  ResetCounters();
  open_cycles_windows.Clear();
  open_run_windows.Clear();
  open_message_windows.Clear();
  open_status_windows.Clear();
}

}  // namespace vorn
