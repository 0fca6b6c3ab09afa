#pragma once
// The whole network's state in memory: every unit's features and name, every link's features
// and ends in making order, the sets' shapes and square sizes, the parameters, the generator's
// state and the run counters the caller hands in. Restoring it makes the network draw and learn
// on exactly as it would have from the moment it was taken, so "Start over", a timeline of
// states and a state file (state_file.h) are all this one record.
//
// A state names units and sets by the running network's records: it belongs to the network it
// was taken from or checked against, and records are never freed, so its pointers stay valid
// for the whole run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace vorn {

// The run counters, which the shell keeps; the caller fills them in before a capture and takes
// them out after a restore. Both count cycles done, so a fresh or reset count is 0.
struct session_counters {
  int64_t Cycles = 0;     // cycles done in the current (or last) run
  int64_t AllCycles = 0;  // cycles done since start or the last reset of the count
};

// One registered set as the state has it.
struct set_state {
  int16_t Slot = 0;        // its slot in SetArray
  std::string Name;        // its name
  int16_t Rows = 0;        // rows, as made
  int16_t Columns = 0;     // columns, as made
  int16_t SquareSize = 0;  // side in pixels of a unit's square in the set's window
};

// One unit's features.
struct unit_state {
  float Output = 0.0f;
  float Netinput = 0.0f;
  float Free1 = 0.0f;
  float Free2 = 0.0f;
  float Free3 = 0.0f;
};

// One link's features and its ends.
struct link_state {
  float Weight = 0.0f;
  float Free1 = 0.0f;
  float Free2 = 0.0f;
  float Free3 = 0.0f;
  unit* From = nullptr;  // the unit it comes from, a member of a registered set
  unit* To = nullptr;    // the unit it goes to, a member of a registered set
};

// One installed parameter.
struct parameter_state {
  std::string Name;  // the parameter's name as installed
  float Value = 0.0f;
};

// The network at one moment.
struct network_snapshot {
  std::vector<set_state> Sets;              // registered sets, slot 0 upward
  std::vector<unit_state> Units;            // set 0's members by index, then set 1's, ...
  std::vector<std::string> UnitNames;       // the name of each entry of Units; "" when none
  std::vector<link_state> Links;            // every link in making order (LinksInMakingOrder)
  std::vector<parameter_state> Parameters;  // installed parameters in slot order
  session_counters Counters;                // as the caller handed them in
  uint32_t RandomState = 1;                 // the generator's state (RandomState())
  std::optional<uint32_t> Seed;             // the seed in use when taken; nullopt: the clock
  // The labels a program shows for its experiment's patterns, pattern 0 upward, when it keeps
  // any (nullopt: none). The model never takes or restores them: CaptureState and RestoreState
  // leave them as they are, and the state file carries them for the program that fills them in.
  std::optional<std::vector<std::string>> PatternLabels;
};

// Takes the running network's state into `into`, reusing its storage: capturing the same
// network again allocates nothing unless it has grown (more links, longer names). REQUIRES:
// every link's ends are members of registered sets (as every connection pattern's are).
void CaptureState(const session_counters& counters, network_snapshot& into);

// Checks `state` against the running network and, when it fits, makes the network what the state
// says and returns true; state.Counters then holds the counters for the caller to put back. It
// fits when its sets are the network's sets (slot, name, rows and columns, in order), its links
// begin with the network's links (same ends, same order) and every further link joins members
// of registered sets; those further links are made as CreateLink makes them. Parameters go by
// name: one the network lacks is ignored with a line in *notes, one the state lacks keeps its
// value. Otherwise returns false with a sentence naming the first difference in *why, and the
// network is untouched. The seed in use is not changed. notes and why may be null.
bool RestoreState(const network_snapshot& state, std::vector<std::string>* notes, std::string* why);

// The network's shape as plain data: its sets (name, rows, columns, members) and every link's
// ends in making order. Taken on the thread that runs the network, it lets another thread check
// a state against the network (a reader of files on workers) without reading the network while a
// run changes it (an experiment may make links during its run). The pointers are only compared,
// never followed.
struct set_shape {
  std::string Name;
  int16_t Rows = 0;
  int16_t Columns = 0;
  std::vector<unit*> Members;  // by index; Length is Members.size()
};
struct link_ends {
  unit* From = nullptr;
  unit* To = nullptr;
};
struct network_shape {
  std::vector<set_shape> Sets;   // registered sets, slot 0 upward
  std::vector<link_ends> Links;  // every link in making order
};

// Takes the running network's shape into `into`, reusing its storage.
void CaptureShape(network_shape& into);

// Checks without changing anything: what RestoreState would answer. SetsFit is its first part,
// the sets alone, for a reader that must know them before it can name units. The forms with a
// shape check against it and read nothing of the network.
bool StateFits(const network_snapshot& state, std::string* why);
bool StateFits(const network_snapshot& state, const network_shape& shape, std::string* why);
bool SetsFit(const std::vector<set_state>& sets, std::string* why);
bool SetsFit(const std::vector<set_state>& sets, const network_shape& shape, std::string* why);

}  // namespace vorn
