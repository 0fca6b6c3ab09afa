// The listeners of the runs a person makes.
#include "shell/run_listeners.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

// Filled while the program starts (each listener installs itself) and never emptied.
constinit run_listener listeners[max_run_listeners];
constinit int listener_count = 0;

// Tells each listener that has a function for the event.
void Tell(void (*run_listener::*event)()) {
  for (int i = 0; i < listener_count; ++i)
    if (listeners[i].*event != nullptr) (listeners[i].*event)();
}

}  // namespace

void ListenToRuns(const run_listener& listener) {
  if (listener_count == max_run_listeners) {
    std::fputs("vorn: more run listeners than max_run_listeners\n", stderr);
    std::abort();
  }
  listeners[listener_count++] = listener;
}

bool RunMayStart(TWindow& owner) {
  for (int i = 0; i < listener_count; ++i)
    if (listeners[i].MayRun != nullptr && !listeners[i].MayRun(owner)) return false;
  return true;
}

void TellRunStarts() { Tell(&run_listener::RunStarts); }

void TellFilesRead() { Tell(&run_listener::FilesRead); }

const char* TellCycleDone(bool single) {
  const char* pause = nullptr;
  for (int i = 0; i < listener_count; ++i) {
    if (listeners[i].CycleDone == nullptr) continue;
    const char* line = listeners[i].CycleDone(single);
    if (pause == nullptr) pause = line;
  }
  return pause;
}

void TellRefreshed() { Tell(&run_listener::Refreshed); }

void TellRunEnds() { Tell(&run_listener::RunEnds); }

}  // namespace vorn
