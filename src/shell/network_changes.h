#pragma once
// "A person changed the network": each window that changes the network for a person (an
// "Update", a feature set in a control, a Shift flip, a pattern read, a command done, a state
// loaded) says so here, and whoever keeps such changes listens (the timeline, whose undo makes
// the difference from the network as last seen one step). The windows name no listener.

namespace vorn {

// The listener, installed once by the one that keeps changes; null: nobody listens.
inline void (*network_change_listener)() = nullptr;

// Called by a window right after it changed the network for a person.
inline void NoteChange() {
  if (network_change_listener != nullptr) network_change_listener();
}

}  // namespace vorn
