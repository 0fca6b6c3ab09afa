#include "shell/session.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>

#include "batch/pattern_labels.h"
#include "model/history.h"
#include "model/random.h"
#include "model/rebuild.h"
#include "model/registry.h"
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

namespace {

// A seed for a new start: the clock's nanoseconds and the system's randomness, never the one
// used last.
uint32_t NewSeed(uint32_t last) {
  std::random_device device;
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  uint32_t seed = device() ^ static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32);
  return seed == last ? seed + 1 : seed;
}
uint32_t last_new_seed = 0;

// The experiment's Build, run again with a new seed; the parameters take their values of the
// start. *told says the seed, or why the network is not the one it was.
bool BuildAgain(std::string* why, std::string* told) {
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr)
    return RestoreState(StartState(), nullptr, why);
  const uint32_t seed = last_new_seed = NewSeed(last_new_seed);
  std::string other;
  const bool same = RebuildNetwork(ExperimentOf(*app->MainWindow()).Build, seed, &other);
  for (const parameter_state& p : StartState().Parameters) {
    if (float* value = ParameterNamed(p.Name)) *value = p.Value;
  }
  TakeStartState();
  if (told != nullptr) {
    *told = same ? "Started over: the network was built anew with seed " + std::to_string(seed) +
                       " (--seed " + std::to_string(seed) + " builds it so again)"
                 : "Started over, but " + other;
  }
  return true;
}

}  // namespace

bool NothingHasRun() {
  if (!start_taken || CountersNow().AllCycles != 0) return false;
  network_snapshot& now = ReadState();
  CaptureState({}, now);
  return SameNetwork(now, StartState());
}

bool StartOver(std::string* why, std::string* told) {
  if (!start_taken) {
    if (why != nullptr) *why = "There is no start to go back to";
    return false;
  }
  if (Seed()) {
    // A seed given for the session: the first start again, exactly.
    if (!RestoreState(StartState(), nullptr, why)) return false;
    if (told != nullptr)
      *told = "Started over as at the first start: seed " + std::to_string(*Seed()) +
              " builds the same network";
  } else if (!BuildAgain(why, told)) {
    return false;
  }
  PutCounters({});
  PutBackLabels(std::nullopt, nullptr);
  ShowRestoredNetwork();
  return true;
}

bool SaveSession(const std::string& path, std::string_view caption, std::string* why) {
  network_snapshot& now = ReadState();
  CaptureState(CountersNow(), now);
  CaptureLabels(now);
  std::vector<meta_entry> extra;
  const auto* host = dynamic_cast<const experiment_host*>(TApplication::Current());
  if (host != nullptr && host->Experiment().Id != nullptr)
    extra.push_back({meta_experiment_id, host->Experiment().Id});
  return SaveStateFile(path, now, caption, why, extra);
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
