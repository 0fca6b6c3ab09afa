#pragma once
// Internal to the model: the threads that share a whole-set walk (link_walks.h).
//
// A fixed pool, made at the first walk that wants it and ended at the program's exit. Every
// worker takes part in every job, so that a job's work and its data are all done with when
// RunOnWorkers returns; the hand-over goes through one mutex, which orders every write of a
// job before whatever the caller does next.

#include <cstdint>

namespace vorn {

// The work of one job: part `part` of `parts`, on whichever thread takes it.
using walk_part = void (*)(void* context, int32_t part);

// Runs work(context, p) once for every p from 0 to parts - 1, spread over the calling thread
// and the WalkThreads() - 1 workers, and returns when every part is done. With one part, or
// when the pool cannot be had (no threads, or the program ending), the caller does every part
// itself, in order.
void RunOnWorkers(int32_t parts, walk_part work, void* context);

// The threads a walk may use on this machine: its cores, at most max_walk_threads.
int WalkThreads();

}  // namespace vorn
