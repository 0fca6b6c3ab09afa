#pragma once
// What an experiment may declare beside Build and Run so that its network can be asked how it
// answers: the table of its input patterns, each with a label, and a recall that presents one
// pattern and computes the outputs without learning. Also the saving and restoring of what a
// presentation changes, for callers that must leave the network as they found it.

#include <array>
#include <cstdint>
#include <vector>

#include "model/records.h"

namespace vorn {

// Presents pattern `pattern` (0 to the table's Rows - 1) to the network and computes the outputs
// the experiment's cycle would compute from it. REQUIRES: it changes no weight and no link,
// draws no random number, and changes nothing but unit features.
using recall_proc = void (*)(int16_t pattern);

// One input set's patterns. Values and Labels are the experiment's own tables, not copies: they
// must live for the whole run.
struct pattern_table {
  set* Input = nullptr;                 // the set a pattern goes into: value i to member i
  set* Map = nullptr;                   // the set whose winner answers a pattern
  int16_t Rows = 0;                     // number of patterns
  int16_t Columns = 0;                  // values per pattern, at most Input's Length
  const float* Values = nullptr;        // Rows x Columns values, pattern after pattern
  const char* const* Labels = nullptr;  // Rows labels, shown for the patterns

  // Value i of pattern p. REQUIRES: 0 <= p < Rows, 0 <= i < Columns.
  float Value(int16_t p, int16_t i) const { return Values[p * Columns + i]; }
  // The label of pattern p; "" when the table has none or p is no pattern.
  const char* Label(int16_t p) const {
    return Labels == nullptr || p < 0 || p >= Rows || Labels[p] == nullptr ? "" : Labels[p];
  }
};

// Which unit of a set wins: the first member (lowest Index) holding the largest value of unit
// feature Feature, or the smallest when Largest is false. The default is MaxOutput's rule; a map
// whose winner is the nearest unit keeps each unit's distance in a feature and names it with
// Largest false. A number that is no unit feature reads 0.0 for every unit.
struct winner_rule {
  int16_t Feature = 0;  // unit feature compared; 0 is Output
  bool Largest = true;  // the greatest value wins; false: the smallest
};

// An experiment's declaration. Table is asked for only after Build, since the sets exist only
// then; an experiment that declares nothing has no declaration at all (a null pointer). Every
// view and measure of the map (the windows, QE and TE, batch recordings) finds a pattern's
// winner in the Map after Recall by the Winner rule.
struct patterns_declaration {
  pattern_table (*Table)() = nullptr;  // the patterns and the sets they concern
  recall_proc Recall = nullptr;        // presents one of them
  winner_rule Winner{};                // which member of the Map answers a pattern
};

// Presents pattern p through the declaration's Recall and leaves the outputs it computed; false
// (and nothing done) when the declaration is incomplete or p is no pattern of its table.
bool Present(const patterns_declaration& d, int16_t p);

// Every feature of every member of every registered set, and the generator's state: all that a
// recall may change and a later cycle may read. Weights are not kept, since a recall must not
// change them.
struct network_state {
  std::vector<unit*> Units;                    // the members, set after set in registry order
  std::vector<std::array<float, 5>> Features;  // Units[k]'s five features, by feature number
  uint32_t Generator = 1;                      // the random generator's state
};

// Saving and restoring the state. A unit made after the save is left as it is by the restore.
network_state SaveNetworkState();
void RestoreNetworkState(const network_state& state);

// Keeps the network state for its own lifetime: restores it when it ends.
class state_keeper {
 public:
  state_keeper() : saved_(SaveNetworkState()) {}
  ~state_keeper() { RestoreNetworkState(saved_); }
  state_keeper(const state_keeper&) = delete;
  state_keeper& operator=(const state_keeper&) = delete;

 private:
  network_state saved_;
};

}  // namespace vorn
