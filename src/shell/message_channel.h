#pragma once
// The experiment's message channel and the Messages list it reaches.

#include "platform/platform.h"

namespace vorn {

// The experiment points this at a text to report it; the shell appends it to the Messages window
// after every cycle and never changes it. The text must stay readable while it is set.
extern const char* Message;

// The list of the newest Messages window, or null when none is open (set with MessageWind).
extern TListBox* Messages;

// Appends s to the newest Messages window's list; nothing when s is null or empty or no Messages
// window is open.
void SetMessage(const char* s);
// The file table's message sink: appends text as SetMessage does; false when no Messages window
// is open to take it.
bool TellInMessages(const char* text);

// Start values (no message), for tests.
void ResetMessageChannel();

}  // namespace vorn
