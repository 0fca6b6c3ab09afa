#pragma once
// The session as a whole: the network kept at the start (for "Start over"), saved to and loaded
// from state files, with the shell's cycle counters and the windows that show the network. The
// model does the work (model/state.h, model/state_file.h); this file adds what only the shell
// knows: its counters, its pattern labels and its windows.
//
// Each operation changes the network completely or not at all, and afterwards refreshes the
// Cycles window's fields, the Parameters window's values, the unit hover window, the set windows,
// the link maps, and the map views, measured anew, with the labels (no file record is written and
// no plot is drawn: no cycle has run).

#include <string>
#include <string_view>
#include <vector>

#include "batch/counters.h"
#include "model/state.h"

namespace vorn {

// Puts the counters a state keeps back (SetCounters, batch/counters.h) and shows them in the newest
// Cycles window.
void PutCounters(const session_counters& counters);

// Takes the network as Build left it; VORN takes it right after Build. StartOver goes back to
// how the experiment built it, the counters at 0 and the patterns' declared labels back: with a
// seed given for the session (--seed), the network taken at the start, the generator where
// Build left it, so the first start exactly; without one, the experiment's Build run again over
// the network's own records with a new seed (model/rebuild.h), so that a random start differs,
// and that network is the start from then on. *told gets the line for the Messages list (the
// seed, or what differs). False (and nothing changed) when no start was taken or, with a seed,
// the network no longer fits it (an experiment that made sets after Build).
void TakeStartState();
bool StartOver(std::string* why, std::string* told = nullptr);
// True when no cycle has been counted since the start and the network is the one taken then:
// "Start over" would lose nothing.
bool NothingHasRun();

// Saves the session (network, counters, generator, seed, pattern labels) to `path` under
// `caption`, the main window's caption. False with a sentence in *why when it could not; an earlier
// file stays.
bool SaveSession(const std::string& path, std::string_view caption, std::string* why);

// Loads the session from `path`. False with a sentence in *why, the network untouched, when the
// file is not a state of this experiment. *notes gets one line for each of the file's parameters
// this experiment lacks (for the Messages list), and one when it labels more patterns than the
// experiment has. A loaded state is the whole session: the patterns take the file's labels, and
// the declared ones where the file has none. With adopt_seed, a file saved with a seed makes
// that seed the one in use (a session started without --seed goes on as the saved one would).
bool LoadSession(const std::string& path, bool adopt_seed, std::vector<std::string>* notes,
                 std::string* why);

// The seed in use as the Session window shows it: "Seed: 7", or "Seed: clock" without one.
std::string SeedText();

// Refreshes the windows that show the network after it changed without a cycle, the map views
// measured anew too.
void ShowRestoredNetwork();

}  // namespace vorn
