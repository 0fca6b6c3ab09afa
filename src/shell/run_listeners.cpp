// The listeners of the runs a person makes.
#include "shell/run_listeners.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

// Filled while the program starts (each listener installs itself) and never emptied.
constinit run_listener listeners[max_run_listeners];
constinit int listener_count = 0;

template <class Tell>
void TellEach(Tell tell) {
  for (int i = 0; i < listener_count; ++i) tell(listeners[i]);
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

void TellRunStarts() {
  TellEach([](const run_listener& l) {
    if (l.RunStarts != nullptr) l.RunStarts();
  });
}

void TellFilesRead() {
  TellEach([](const run_listener& l) {
    if (l.FilesRead != nullptr) l.FilesRead();
  });
}

const char* TellCycleDone(bool single) {
  const char* pause = nullptr;
  TellEach([&](const run_listener& l) {
    if (l.CycleDone == nullptr) return;
    const char* line = l.CycleDone(single);
    if (pause == nullptr) pause = line;
  });
  return pause;
}

void TellRefreshed() {
  TellEach([](const run_listener& l) {
    if (l.Refreshed != nullptr) l.Refreshed();
  });
}

void TellRunEnds() {
  TellEach([](const run_listener& l) {
    if (l.RunEnds != nullptr) l.RunEnds();
  });
}

}  // namespace vorn
