#pragma once
// Who listens to the runs a person makes: each listener installs itself (the timeline keeps every
// cycle and may ask before a run; the movie recorder adds a frame after each refresh), so that the
// run driver and the timeline's play name none of them. Listeners are told in the order they
// were installed.

namespace vorn {

class TWindow;

// Each member may be null: that listener is not told of it.
struct run_listener {
  bool (*MayRun)(TWindow& owner) = nullptr;         // before a run: false, and it does not happen
  void (*RunStarts)() = nullptr;                    // before the run's first cycle
  void (*FilesRead)() = nullptr;                    // in each cycle, right after ReadFiles
  const char* (*CycleDone)(bool single) = nullptr;  // right after the experiment's Run (below)
  void (*Refreshed)() = nullptr;                    // after the refresh that shows a cycle
  void (*RunEnds)() = nullptr;                      // after the run's last cycle
};
// CycleDone's answer: a line for the Messages list when the run is to pause after this cycle's
// refresh, else null. single: the cycle is a single one ("Run one"), which leaves cycle as it is.

// Installs a listener for the program's whole life. There is room for max_run_listeners, more
// than the shell installs; one more ends the program at once, since a listener left out would
// quietly miss every run.
inline constexpr int max_run_listeners = 16;
void ListenToRuns(const run_listener& listener);

// What the run driver tells. RunMayStart is true when every listener lets the run happen;
// TellCycleDone gives the first listener's line for a pause, or null.
bool RunMayStart(TWindow& owner);
void TellRunStarts();
void TellFilesRead();
const char* TellCycleDone(bool single);
void TellRefreshed();
void TellRunEnds();

}  // namespace vorn
