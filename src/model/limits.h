#pragma once
// The fixed sizes of the model's and the shell's global tables. Every table of the
// system is a plain array of one of these sizes; nothing grows at run time.

#include <cstdint>

namespace vorn {

// An experiment builds a handful of sets; 30 registry slots (and 30 set-window slots) are ample.
inline constexpr int max_sets = 30;
// The installed-flag table has 15 entries, so at most 15 parameters can be installed.
inline constexpr int max_parameters = 15;
// The parameter address and name tables have 20 slots; only the first 15 can ever be filled.
inline constexpr int parameter_slots = 20;
// An experiment exposes a few commands; 30 slots are ample.
inline constexpr int max_commands = 30;
// At most 10 value files may be open at once, each with its own bindings.
inline constexpr int max_files = 10;
// At most 10 plots exist at once, each with its own axis bindings.
inline constexpr int max_plots = 10;
// Each kind of link map (to a set, from a set) keeps 20 window slots for its per-cycle redraw.
inline constexpr int max_link_maps = 20;
// A word taken from a text is cut to fit a buffer of 50 characters: 49 and a terminator.
inline constexpr int word_size = 50;
// getword hands out its words in this many buffers taken in turn.
inline constexpr int getword_buffers = 32;
// The fields that name a set take at most 19 characters.
inline constexpr int max_set_name = 19;
// A set's length is a 16-bit count, so rows times columns may not exceed this.
inline constexpr int max_set_length = 32767;
// The side in pixels of a unit's square in a set's window as a state file may give it: from 2
// (the least a window draws) to 64 (the most it zooms to), so that opening the window of a set
// from a file never takes gigabytes.
inline constexpr int16_t min_square_size = 2;
inline constexpr int16_t max_square_size = 64;

}  // namespace vorn
