#pragma once
// What the Session window's buttons do, apart from the window: saving the session to a state
// file, loading it back and starting over (session.h does the work), with their failures told
// in boxes owned by the window.

#include <string>

#include "platform/platform.h"

namespace vorn {

// Each returns whether it did what was asked; a failure is told in an "Error" box owned by
// owner, and the network is left as it was.
// "Save state": saves the session to the file name.
bool SaveStateTo(TWindow& owner, const std::string& name);
// "Load state": loads the session from the file name; a seed saved in it becomes the one in use.
// The file's parameters that this experiment lacks are listed in the Messages list.
bool LoadStateFrom(TWindow& owner, const std::string& name);
// "Start over": asks "Start over? The network goes back to how the experiment built it." unless
// nothing has run, then the network as the experiment builds it (session.h), the counters at
// 0, and says how in the Messages list; one step that Ctrl+Z undoes.
bool StartOverFrom(TWindow& owner);

}  // namespace vorn
