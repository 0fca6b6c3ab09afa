// Reporting a text in the Messages list, and the network's divergence told there.
#include "shell/message_channel.h"

#include <cstdint>
#include <string>

#include "batch/counters.h"
#include "batch/start_values.h"
#include "model/finite_check.h"
#include "shell/boxes.h"
#include "shell/run_listeners.h"
#include "shell/window_registry.h"

namespace vorn {

const char* Message = nullptr;
TListBox* Messages = nullptr;

namespace {
const start_values message_start{Message};

// Whether the network's divergence has been told; a run that starts with the network finite
// again (reset, loaded) tells it anew.
bool nonfinite_told = false;

void WatchRunStarts() {
  std::string name, value;
  if (nonfinite_told && !LookForNonFinite(&name, &value)) nonfinite_told = false;
}

void WatchCycle() {
  if (!nonfinite_told) StartFiniteWatch();
}

// The first cycle after which a unit feature or link weight is not finite: in the Messages list,
// or in a "Warning" box when none is open. The run goes on.
const char* TellNonFinite(bool) {
  std::string name, value;
  if (nonfinite_told || !FoundNonFinite(&name, &value)) return nullptr;
  nonfinite_told = true;
  std::string text = NonFiniteSentence(static_cast<uint32_t>(AllCycles), name, value);
  text[0] = 'T';
  if (!TellInMessages(text.c_str())) {
    TApplication* app = TApplication::Current();
    WarningBox(app != nullptr && app->MainWindow() != nullptr ? app->MainWindow()->HWindow : 0,
               text);
  }
  return nullptr;
}

const bool watching =
    (ListenToRuns(
         {.RunStarts = &WatchRunStarts, .FilesRead = &WatchCycle, .CycleDone = &TellNonFinite}),
     true);
}  // namespace

void SetMessage(const char* s) {
  // MessageWind and Messages are set together, so a non-null MessageWind means there is a list.
  if (s == nullptr || *s == '\0' || MessageWind == nullptr) return;
  Messages->AddString(s);
}

bool TellInMessages(const char* text) {
  if (MessageWind == nullptr) return false;
  SetMessage(text);
  return true;
}

void ResetMessageChannel() {
  message_start.Restore();
  nonfinite_told = false;
}

}  // namespace vorn
