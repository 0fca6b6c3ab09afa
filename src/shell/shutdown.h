#pragma once
// Ending the program on SIGTERM, SIGINT or SIGHUP without losing a recorded value.
//
// The signal handler only notes the signal. A run looks at the note between cycles: it stops and
// the main window closes, which ends the message loop, and the program closes its files on the
// way out as after any other end. When no run notices within a second (the program waits for
// input then), a watching thread hands every written record to the system and ends the program
// with the signal's default action.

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

// Called by a run between cycles and when it ends: when a signal was noted, closes the main
// window of the running application as the user's close button does (during a run, once the run
// has returned; that ends the message loop) and returns true; the run must then stop. Returns
// false when no signal was noted.
bool EndProgramIfAsked();

// Start values, for tests.
void ResetShutdown();

}  // namespace vorn
