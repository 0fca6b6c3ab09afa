#pragma once
// Internal to the model: the threads that share a whole-set walk (link_walks.h).
//
// A fixed pool, made at the first walk that wants it and ended at the program's exit. A job's
// work and its data are all done with when RunOnWorkers returns: the caller waits until every
// part is done, and the count of parts done orders every write of a job before whatever the
// caller does next. How many of the threads take part is the pool's own choice, made from the
// time its jobs take: on a machine whose processors are busy with other work, fewer threads,
// each let run, may walk faster than all of them, and the others then sleep.

#include <cstdint>

namespace vorn {

// At most this many threads share a job, the caller included: a bound on the pool, above the
// processors of the machines it runs on. How many of them pay depends on the job (a batch
// epoch's winner search is bound by arithmetic and gains from every processor; a whole-set walk
// of a large set by memory traffic), and the pool finds out by timing its jobs.
inline constexpr int max_walk_threads = 64;

// The work of one job: part `part` of `parts`, on whichever thread takes it.
using walk_part = void (*)(void* context, int32_t part);

// The order in which a thread takes the parts of its share.
enum class part_order { ascending, descending };

// Runs work(context, p) once for every p from 0 to parts - 1, spread over the calling thread
// and up to WalkThreads() - 1 workers, and returns when every part is done. With one part, or
// when the pool cannot be had (no threads, or the program ending), the caller does every part
// itself, in `order`.
//
// The parts are cut into as many shares of consecutive parts as there are threads taking part,
// and each thread takes the parts of its own share first, in `order`, before it helps with the
// others': the same parts of one walk after another then go to the same thread, whose caches
// still hold what it touched last. A walk taken in the opposite order to the one before it begins
// where that one ended.
void RunOnWorkers(int32_t parts, walk_part work, void* context,
                  part_order order = part_order::ascending);

// The threads a walk may use: the processors this process may run on (its affinity, which
// taskset, a container or a batch system's allotment narrows), or as many as the environment's
// VORN_THREADS names (a whole number from 1 on; anything else is passed over), at most
// max_walk_threads. Asked once per process.
// The floating-point flags (finite_check.h) the pool's threads raised in their walks since this
// was last asked, cleared by asking; 0 for none.
int TakeWalkPoolFloatFlags();
int WalkThreads();
// For measurements: from now on at most `threads` threads take part in a job, exactly that many
// where the pool has them (1: the caller alone), and the pool's own choice of their number
// waits; 0 lifts the limit, the pool going back to the number it had settled on.
void LimitWalkThreads(int threads);
// What WalkThreads gives with `processors` to run on and VORN_THREADS `asked` (null when unset).
int WalkThreadsFor(int processors, const char* asked);

}  // namespace vorn
