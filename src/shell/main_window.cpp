// The application's start-up and the main window's ten buttons.
#include "shell/main_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "batch/counters.h"
#include "batch/shutdown.h"
#include "model/model.h"
#include "shell/boxes.h"
#include "shell/drawing_objects.h"
#include "shell/files_window.h"
#include "shell/link_maps.h"
#include "shell/parameters_window.h"
#include "shell/patterns_window.h"
#include "shell/pictures.h"
#include "shell/plots_window.h"
#include "shell/run_windows.h"
#include "shell/session.h"
#include "shell/session_window.h"
#include "shell/set_windows.h"
#include "shell/timeline.h"
#include "shell/window_registry.h"

namespace vorn {

namespace {

// Each row of a combo box's drop-down list is 17 pixels high; the field takes 25 more.
int16_t ComboHeight(int16_t entries) { return static_cast<int16_t>((entries + 1) * 17 + 25); }

// Puts a popup on screen. Returns it, or null when it could not be made (it is deleted then).
template <class W>
W* Open(TWindow& owner, std::unique_ptr<W> window) {
  TApplication* app = owner.GetApplication();
  if (app == nullptr) return nullptr;
  return app->MakeWindow(std::move(window));
}

// The ten buttons in creation order, all at y -1 and 25 high.
struct main_button {
  int16_t Id;
  const char* Text;
  int16_t X;
  int16_t W;
  void (VornWindow::*Handler)(TMessage&);
};
const main_button main_buttons[] = {
    {VornWindow::id_cycles, "Cycles", -1, 60, &VornWindow::HandleCyclesButton},
    {VornWindow::id_run, "Run", 57, 60, &VornWindow::HandleRunButton},
    {VornWindow::id_sets, "Sets", 115, 60, &VornWindow::HandleSetsButton},
    {VornWindow::id_files, "Files", 173, 60, &VornWindow::HandleFilesButton},
    {VornWindow::id_plots, "Plots", 231, 60, &VornWindow::HandlePlotsButton},
    {VornWindow::id_commands, "Commands", 289, 100, &VornWindow::HandleCommandsButton},
    {VornWindow::id_parameters, "Parameters", 387, 100, &VornWindow::HandleParametersButton},
    {VornWindow::id_messages, "Messages", 485, 100, &VornWindow::HandleMessagesButton},
    {VornWindow::id_special, "Special", 583, 100, &VornWindow::HandleSpecialButton},
    {VornWindow::id_session, "Session", 681, 100, &VornWindow::HandleSessionButton},
};

}  // namespace

VORN::VORN(std::string_view name, experiment exp) : TApplication(name), experiment_(exp) {
  // A file that stops taking its records is told in the Messages list.
  SetFileMessageSink(&TellInMessages);
  SetFileCycleCounter(&AllCycles);
}

void VORN::InitMainWindow() {
  MakeDrawingObjects();

  SetMainWindow(std::make_unique<VornWindow>(nullptr, Name()));

  std::fill(std::begin(SetWinds), std::end(SetWinds), window_handle{0});
  std::fill(std::begin(LinksToSetWinds), std::end(LinksToSetWinds), window_handle{0});
  std::fill(std::begin(LinksFromSetWinds), std::end(LinksFromSetWinds), window_handle{0});

  // The network is built while the main window exists but is not yet on screen; "Start over"
  // goes back to it as it is now.
  if (experiment_.Build != nullptr) experiment_.Build();
  TakeStartState();
  AddCycleReading();
  if (experiment_.Patterns != nullptr) AddMapReadings();
}

// The keys the whole shell answers, in one place: the picture keys of a drawing window, then
// undo and redo from any window; anything else is the window's own.
void VORN::KeyDown(TWindow& window, TMessage& msg) {
  if (TakePictureKey(window, msg) || TakeUndoKey(msg)) return;
  TApplication::KeyDown(window, msg);
}

VornWindow::VornWindow(TWindow* parent, std::string_view title) : TWindow(parent, title) {
  Attr.Style = style_popup | style_overlapped_window | style_visible;
  Attr.Y = 0;
  Attr.W = 789;
  Attr.H = 49;
  for (const main_button& b : main_buttons) {
    MakeChild<TButton>(b.Id, b.Text, b.X, -1, b.W, 25, true);
    OnControl(b.Id, b.Handler);
  }
}

void VornWindow::WMDestroy(TMessage&) {
  const std::vector<std::string> untold = CloseFilesTellingLosses();
  if (untold.empty()) return;
  std::string text;
  for (const std::string& loss : untold) {
    std::fprintf(stderr, "vorn: %s\n", loss.c_str());
    text += (text.empty() ? "" : "\n") + loss;
  }
  if (ShutdownSignal() == 0) ErrorBox(HWindow, text);
}

VornWindow::~VornWindow() {
  // Closing the main window ends the program: every record written reaches the disk.
  CloseAllFiles();
  StopMovie();
  DeleteDrawingObjects();
}

void VornWindow::HandleCyclesButton(TMessage&) {
  CyclesWindow* window = Open(*this, std::make_unique<CyclesWindow>(this, "Cycles"));
  if (window != nullptr) window->ShowCounters(cycle - 1, ShownAllCycles());
}

void VornWindow::HandleRunButton(TMessage&) {
  Open(*this, std::make_unique<RunWindow>(this, "Run"));
}

void VornWindow::HandleSetsButton(TMessage&) {
  // One 17-pixel row per set and one for "All", at most ten rows.
  const int16_t h = static_cast<int16_t>(std::min((currentset + 1) * 17, 170));
  Open(*this, std::make_unique<SetsWindow>(this, "Sets", h));
}

// One Files window at a time: a second press while it is open does nothing.
void VornWindow::HandleFilesButton(TMessage&) {
  if (filewindow_open == 1) return;
  auto window = std::make_unique<FilesWindow>(this, "Files");
  window->ParameterCombo()->Attr.H = ComboHeight(up_index);
  Open(*this, std::move(window));
}

// Each press opens another Plots window; plotwindow_open is 1 while any of them is open.
void VornWindow::HandlePlotsButton(TMessage&) {
  auto window = std::make_unique<PlotsWindow>(this, "Plots");
  window->ParameterCombo()->Attr.H = ComboHeight(up_index);
  Open(*this, std::move(window));
}

void VornWindow::HandleCommandsButton(TMessage&) {
  auto window = std::make_unique<CommandsWindow>(this, "Commands");
  window->CommandCombo()->Attr.H = ComboHeight(uc_index);
  Open(*this, std::move(window));
}

void VornWindow::HandleParametersButton(TMessage&) {
  auto window = std::make_unique<ParametersWindow>(this, "Parameters");
  int16_t y = 5;
  for (int16_t i = 0; IsInstalled(i); ++i) {
    window->AddRow(i, up_names[i], y);
    y = static_cast<int16_t>(y + 28);
  }
  window->Attr.W = 180;
  window->Attr.H = static_cast<int16_t>(y + 60);
  window->UpdateButton()->Attr.Y = static_cast<int16_t>(y + 10);
  Open(*this, std::move(window));
}

void VornWindow::HandleMessagesButton(TMessage&) {
  Open(*this, std::make_unique<MessageWindow>(this, "Messages"));
}

void VornWindow::HandleSpecialButton(TMessage&) {
  StatusWindow* window = Open(*this, std::make_unique<StatusWindow>(this, "Status"));
  if (window != nullptr) window->ShowNetworkSize(nr_all_units, nr_all_links);
}

// One Session window at a time: a second press while it is open does nothing.
void VornWindow::HandleSessionButton(TMessage&) {
  if (sessionwindow_open == 1) return;
  Open(*this, std::make_unique<SessionWindow>(this, "Session"));
}

}  // namespace vorn
