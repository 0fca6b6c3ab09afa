#pragma once
// What the Session window's buttons do, apart from the window: saving the state of the session to
// a file, loading it back, starting over, and the seed the session's generator was started with.
// The window only reads its fields and calls these; the state files live behind them.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vorn {

// The seed the session's generator was started with, once a state file or a start-over gave one;
// empty while the experiment seeds it from the clock, as it does when the program starts.
extern std::optional<uint32_t> session_seed;
// What the Session window shows of it: "Seed: clock", or "Seed: " and the number.
std::string SeedText();

// The three state actions. Each tells its failures in boxes owned by owner and returns whether
// it did what was asked; the Session window shows the seed again after each.
// "Save state": writes the state of the session to the file name.
bool SaveStateTo(TWindow& owner, const std::string& name);
// "Load state": puts the session back into the state saved in the file name.
bool LoadStateFrom(TWindow& owner, const std::string& name);
// "Start over": builds the experiment's network afresh.
bool StartOver(TWindow& owner);

// Start values, for tests: no seed given.
void ResetSessionActions();

}  // namespace vorn
