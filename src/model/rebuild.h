#pragma once
// Building the network again: an experiment's Build run a second time over the network it made,
// with a seed of its own, so that a random start differs while every record stays where it is.
// Each set Build makes again with the same name and shape is the set made before, its units
// made anew in place, and each link it makes with the same ends in the same place of the making
// order is the link made before (records.h, links.h): every pointer to a set, a unit or a link
// of that network stays valid. Links made since Build (during runs) are taken out. The
// parameters and commands are installed again in the order Build installs them.

#include <cstdint>
#include <string>

namespace vorn {

// Runs build with every reseeding (randomize) taking `seed` and the generator seeded with it
// first; the seed in use is put back after it. True when Build made every set again (the same
// sets, in the same slots); false, with a sentence in *why, when it made other sets: the
// network is then the one Build made, and the sets it did not make again are no longer
// registered. why may be null.
bool RebuildNetwork(void (*build)(), uint32_t seed, std::string* why);

}  // namespace vorn
