// Building the network again over its own records.
#include "model/rebuild.h"

#include <optional>
#include <vector>

#include "model/links.h"
#include "model/random.h"
#include "model/records.h"
#include "model/registry.h"
#include "model/sentence.h"

namespace vorn {

namespace {

// Empties the registry of sets, parameters and commands, as before the first Build.
void EmptyRegistry() {
  // Only the registry's pointers are cleared; the set records and their units stay in the arena,
  // to be taken up again.
  for (int16_t slot = 0; slot < currentset; ++slot) SetArray[slot] = nullptr;
  currentset = 0;
  for (int slot = 0; slot < up_index; ++slot) {
    up[slot] = nullptr;
    up_names[slot] = nullptr;
    up_installed[slot] = 0;
    up_read_only[slot] = 0;
  }
  up_index = 0;
  for (int slot = 0; slot < uc_index; ++slot) {
    uc[slot] = nullptr;
    uc_names[slot] = nullptr;
  }
  uc_index = 0;
}

}  // namespace

bool RebuildNetwork(void (*build)(), uint32_t seed, std::string* why) {
  // Copied before EmptyRegistry nulls the slots, since MakeSetAgain matches each new set against
  // this list by slot.
  const std::vector<set*> before(SetArray, SetArray + currentset);
  EmptyRegistry();
  BeginMakingAgain(before);
  BeginLinkingAgain();
  // Held as an optional so that having no seed in use is put back too.
  const std::optional<uint32_t> seed_in_use = Seed();
  SetSeed(seed);
  srand(seed);
  if (build != nullptr) build();
  SetSeed(seed_in_use);
  EndLinkingAgain();
  EndMakingAgain();
  // Equal counts also keep before[slot] in range in the loop below.
  if (currentset != static_cast<int16_t>(before.size())) {
    if (why != nullptr)
      *why = Sentence("Build made %d sets the second time where it had made %zu",
                      static_cast<int>(currentset), before.size());
    return false;
  }
  for (int16_t slot = 0; slot < currentset; ++slot) {
    // Comparing addresses is enough: a matching set comes back as the same record, while one that
    // was 3 x 4 and is now 4 x 3 gets a new one.
    if (SetArray[slot] == before[slot]) continue;
    if (why != nullptr)
      *why = Sentence("Build made set %d, %s, of another name or shape the second time",
                      static_cast<int>(slot), SetArray[slot]->Name);
    return false;
  }
  return true;
}

}  // namespace vorn
