#pragma once
// The states the timeline can give, for windows that show them beside the network (the Compare
// window): the branches by name, the network as it was after a cycle of one of them, and a
// value over all the cycles of one. The
// timeline installs the functions once; the windows name no timeline. Until it does, there are
// no branches.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"

namespace vorn {

struct timeline_states {
  // The branches' names, "main" first.
  std::vector<std::string> (*BranchNames)() = nullptr;
  // The network as it was after the cycle named `cycle` ("# All Cycles" showed it) of the
  // branch named `branch`, or after its newest cycle for nullopt, into `into`; the network shown
  // stays as it is. False with a sentence in *why when there is no such branch or state.
  bool (*StateAt)(std::string_view branch, std::optional<int64_t> cycle, network_snapshot& into,
                  std::string* why) = nullptr;
  // `value` read after every cycle the line of the branch named `branch` reaches, oldest first:
  // into cycles the name of each ("# All Cycles"), into values what value gave there. The
  // network shown stays as it is. False with a sentence in *why as StateAt.
  bool (*ValuesAlong)(std::string_view branch, const std::function<float()>& value,
                      std::vector<int64_t>& cycles, std::vector<float>& values,
                      std::string* why) = nullptr;
};

inline timeline_states timeline_states_source;

}  // namespace vorn
