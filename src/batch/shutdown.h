#pragma once
// Ending the program on SIGTERM, SIGINT or SIGHUP without losing a recorded value.
//
// The signal handler only notes the signal. A run looks at the note between cycles: it stops (in
// the workbench the main window closes, which ends the message loop) and the program closes its
// files on the way out as after any other end. When no run notices within a second (the program
// waits for input then), a watching thread hands every written record to the system and ends the
// program with the signal's default action.

#include <chrono>

namespace vorn {

// Handlers for SIGTERM, SIGINT and SIGHUP that note the signal; one the program was started with
// ignored stays ignored.
void InstallShutdownHandlers();
// The thread that ends the program when a noted signal is not taken up by a run within grace.
void StartShutdownWatcher(std::chrono::milliseconds grace = std::chrono::seconds(1));

// What the handler does: notes the signal (it is safe inside a signal handler).
void RequestShutdown(int signal_number);
// The noted signal, 0 when none.
int ShutdownSignal();

// Called by a run between cycles and when it ends: false when no signal was noted; otherwise
// true (the run must stop), and *first is set for the one caller that takes the end over from the
// watcher, which then stands aside: that caller ends the program (the shell's EndProgramIfAsked
// closes the main window).
bool ShutdownAsked(bool* first);

// Start values, for tests.
void ResetShutdown();

}  // namespace vorn
