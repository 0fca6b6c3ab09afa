// Reporting a text in the Messages list.
#include "shell/message_channel.h"

#include "batch/start_values.h"
#include "shell/window_registry.h"

namespace vorn {

const char* Message = nullptr;
TListBox* Messages = nullptr;

namespace {
const start_values message_start{Message};
}  // namespace

void SetMessage(const char* s) {
  if (s == nullptr || *s == '\0' || MessageWind == nullptr) return;
  Messages->AddString(s);
}

bool TellInMessages(const char* text) {
  if (MessageWind == nullptr) return false;
  SetMessage(text);
  return true;
}

void ResetMessageChannel() { message_start.Restore(); }

}  // namespace vorn
