#pragma once
// The "Timeline" group of the Session window: the "Branch:" list, the slider and "Cycle:" over the
// kept range, Go, Back and Forward, the rate and Play, Play back and Pause, "Pause when:", the
// memory budget and what is kept, Undo and Redo. What they do is the timeline's (timeline.h); the
// group shows it when the timeline tells it to.

#include <cstdint>

namespace vorn {

class rows;

// The control ids of the group.
enum : int16_t {
  id_timeline_slider = 340,
  id_timeline_cycle = 341,
  id_timeline_go = 342,
  id_timeline_back = 343,
  id_timeline_forward = 344,
  id_timeline_rate = 345,
  id_timeline_play = 346,
  id_timeline_play_back = 347,
  id_timeline_pause = 348,
  id_timeline_pause_when = 349,
  id_timeline_memory = 350,
  id_timeline_kept = 351,
  id_timeline_undo = 352,
  id_timeline_redo = 353,
  id_timeline_compare = 354,
  id_timeline_branch = 355,  // "Branch:": the branch shown, renamed by typing
};

// Adds the group to the rows of a Session window being built.
void AddTimelineGroup(rows& into);

}  // namespace vorn
