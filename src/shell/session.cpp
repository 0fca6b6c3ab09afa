#include "shell/session.h"

#include <cstdint>
#include <limits>

#include "batch/pattern_labels.h"
#include "model/random.h"
#include "model/state_file.h"
#include "shell/experiment_interface.h"
#include "shell/link_maps.h"
#include "shell/parameters_window.h"
#include "shell/patterns_window.h"
#include "shell/run_windows.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/window_registry.h"

namespace vorn {

namespace {

// The network right after Build, and whether it was taken.
network_snapshot& StartState() {
  static auto* start = new network_snapshot;
  return *start;
}
bool start_taken = false;

// A state's read of the network, reused from load to load.
network_snapshot& ReadState() {
  static auto* read = new network_snapshot;
  return *read;
}

// The running experiment's pattern table; false when it declares none.
bool DeclaredTable(pattern_table* table) {
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return false;
  const patterns_declaration* d = ExperimentOf(*app->MainWindow()).Patterns;
  if (d == nullptr || d->Table == nullptr) return false;
  *table = d->Table();
  return true;
}

// The labels a state keeps: the shell's, or none for an experiment without patterns.
void CaptureLabels(network_snapshot& into) {
  pattern_table table;
  if (!DeclaredTable(&table)) {
    into.PatternLabels.reset();
    return;
  }
  TakePatternLabels(table);
  into.PatternLabels = PatternLabels();
}

// Puts back the declared labels, then the kept ones over them for the patterns that exist, and
// shows them. A label for no pattern is left out with a line in *notes.
void PutBackLabels(const std::optional<std::vector<std::string>>& kept,
                   std::vector<std::string>* notes) {
  pattern_table table;
  const bool declared = DeclaredTable(&table);
  if (declared) PutDeclaredPatternLabels(table);
  const std::size_t patterns = PatternLabels().size();
  if (kept) {
    for (std::size_t p = 0; p < kept->size() && p < patterns; ++p)
      SetPatternLabel(static_cast<int16_t>(p), (*kept)[p]);
    if (kept->size() > patterns && notes != nullptr)
      notes->push_back("The state's labels of patterns " + std::to_string(patterns) + " to " +
                       std::to_string(kept->size() - 1) + " are ignored: this experiment has " +
                       std::to_string(patterns) + " patterns");
  }
  ShowPatternLabels();
}

}  // namespace

void PutCounters(const session_counters& counters) {
  SetCounters(counters);
  if (CyclesWind != nullptr) CyclesWind->ShowCounters(cycle - 1, ShownAllCycles());
}

void TakeStartState() {
  CaptureState({}, StartState());
  start_taken = true;
}

bool StartOver(std::string* why) {
  if (!start_taken) {
    if (why != nullptr) *why = "There is no start to go back to";
    return false;
  }
  if (!RestoreState(StartState(), nullptr, why)) return false;
  PutCounters({});
  PutBackLabels(std::nullopt, nullptr);
  ShowRestoredNetwork();
  return true;
}

bool SaveSession(const std::string& path, std::string_view caption, std::string* why) {
  network_snapshot& now = ReadState();
  CaptureState(CountersNow(), now);
  CaptureLabels(now);
  return SaveStateFile(path, now, caption, why);
}

bool LoadSession(const std::string& path, bool adopt_seed, std::vector<std::string>* notes,
                 std::string* why) {
  network_snapshot& read = ReadState();
  if (!ReadStateFile(path, read, nullptr, why) || !RestoreState(read, notes, why)) return false;
  PutCounters(read.Counters);
  PutBackLabels(read.PatternLabels, notes);
  if (adopt_seed && read.Seed) SetSeed(read.Seed);
  ShowRestoredNetwork();
  return true;
}

std::string SeedText() {
  const std::optional<uint32_t> seed = Seed();
  return seed ? "Seed: " + std::to_string(*seed) : std::string("Seed: clock");
}

void ShowRestoredNetwork() {
  if (ParWind != nullptr) ShowParameterValues(parameters);
  UpdateUnitWindow2();
  UpdateSetWindows();
  UpdateLinkWindows();
  RefreshMapViews();
}

}  // namespace vorn
