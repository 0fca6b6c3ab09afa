// The seed of the session and the state actions of the Session window. The state files are not
// part of this build yet: the three actions do nothing and say so by returning false.
#include "shell/session_actions.h"

#include "shell/start_values.h"

namespace vorn {

std::optional<uint32_t> session_seed;

namespace {
const start_values session_start{session_seed};
}  // namespace

std::string SeedText() {
  return session_seed ? "Seed: " + std::to_string(*session_seed) : std::string("Seed: clock");
}

bool SaveStateTo(TWindow&, const std::string&) { return false; }

bool LoadStateFrom(TWindow&, const std::string&) { return false; }

bool StartOver(TWindow&) { return false; }

void ResetSessionActions() { session_start.Restore(); }

}  // namespace vorn
