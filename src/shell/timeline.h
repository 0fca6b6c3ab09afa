#pragma once
// The timeline: every cycle run since the program started, kept in memory (model/history.h) so
// that the network can be made exactly what it was after any of them, played at a speed forwards
// and backwards, paused when a condition holds, and continued from an earlier cycle; and the
// undoing of changes a person made between cycles. Its controls are the "Timeline" group of the
// Session window (timeline_group.h), which it tells through one hook and never names.
//
// The run driver tells each run and cycle to its listeners (run_listeners.h), the timeline among
// them. A change made between cycles
// by anything (a person, a command, a state loaded) is found when the next run starts, by
// comparing the network with the one the last cycle left, and kept as a key state. Reaching a
// cycle restores the nearest kept state and runs the experiment's Run again for the cycles
// between, with the values that files gave each of them; that replay reads and writes no file
// and draws no window until it arrives.
//
// Exact replay needs an experiment whose Run depends only on the network, VORN's generator and
// the files read through the Files window. A replayed cycle whose result differs from the state
// kept for it is told once in the Messages list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "shell/network_changes.h"

namespace vorn {

class branches;
class history;
struct network_snapshot;

// What the timeline tells the one that shows it: the kept range or the cycle shown changed, or a
// play starts or ends. ShowTimelineIn installs the one that shows it (the Session window's
// "Timeline" group, shell/timeline_group.h); nothing is told until then.
enum class timeline_news { shown, play_starts, play_ends };
void ShowTimelineIn(void (*shows)(timeline_news news));

// The group's fields as typed, which a play and the memory budget read: "Cycles/s:" (a rate in
// cycles per second; blank or not above 0: as fast as possible), "Pause when:" (a condition,
// parsed when a run or a play starts) and "Memory (MB):".
struct timeline_fields {
  std::string Rate;
  std::string PauseWhen;
  std::string Memory;
};
timeline_fields& TimelineFields();

// What the timeline hears of each run (it installs these as a run listener, shell/run_listeners.h),
// in this order: TimelineMayRun (false: the run does not happen), TimelineRunStarts, then for
// each cycle TimelineFilesRead right after ReadFiles and TimelineCycleDone right after the
// experiment's Run (true: "Pause when" holds, and the run ends after this cycle's refresh with
// the pause's line in the Messages list), then TimelineRunEnds.
// TimelineMayRun asks "Continue from cycle c as a new branch?" (owned by owner) when an earlier
// cycle is shown, and on Yes starts a branch there (model/branches.h): the cycles after it stay
// on the branch they belong to. A change a person makes at an earlier cycle asks the same, and
// on No is put back.
bool TimelineMayRun(TWindow& owner);
void TimelineRunStarts();
void TimelineFilesRead();
bool TimelineCycleDone(bool one);
void TimelineRunEnds();

// Plays forwards (the recorded cycles after the one shown, then new ones, recorded as a run) or
// backwards, at the typed rate, until the end of what is kept, "Pause when" holds, the group's
// "Pause" or Esc stops it, or a signal ends the program. owner asks the questions.
void Play(TWindow& owner, bool forwards);

// Makes the network what it was after cycle c (clamped into the kept range) and refreshes every
// window that shows it. False, with *why, when the history cannot make it so (a state that no
// longer fits the network).
bool GoToCycle(int64_t c, std::string* why);
// The network as it was after cycle c (clamped into the kept range), into `into`, without
// changing what the network shows: it is made so, taken, and put back as it was. False, with
// *why, as GoToCycle.
bool StateOfCycle(int64_t c, network_snapshot& into, std::string* why);
// The branches: the one shown, whose line the slider, Go, Back, Forward and Play move along
// (its cycles up to its fork are its parent's). ChooseBranch shows branch b at its newest
// cycle; RenameBranch gives the branch shown a name no other has (false: not taken).
branches& TimelineBranches();
void ChooseBranch(int b);
bool RenameBranch(const std::string& name);
// The cycle the network shows, and the kept range of the branch shown, as the timeline's
// positions: 0 is the network it began with, t the network after the t-th cycle recorded along
// the branch's line (the slider's positions).
int64_t ShownCycle();
int64_t OldestCycle();
int64_t NewestCycle();

// The name the user sees for position t ("Cycle:", the kept range, the messages): the number the
// Cycles window's "# All Cycles" showed for it, which the Cycles window's "Reset" and a loaded
// state start again. CycleNamed is the newest position of that name (or, when none has it, the
// position counted on from the newest cycle's name, held in the kept range).
int64_t CycleName(int64_t t);
int64_t CycleNamed(int64_t name);

// Undo and redo of the changes a person made between cycles. TakeChange listens to NoteChange
// (shell/network_changes.h), which each window calls after it changed the network for a person:
// the difference from the network as last seen becomes one step to undo. Undo puts the changed
// values back as they were before it, Redo again as after it; both false when there is nothing
// to undo or redo.
void TakeChange();
bool Undo();
bool Redo();
// Ctrl+Z (Undo) and Ctrl+Shift+Z (Redo) as a key message from any window; false for any other
// key. A text field with the keyboard keeps them for its own undo and never sends them.
bool TakeUndoKey(const TMessage& msg);

// The history of the branch shown, and the experiment that replays cycles when no application
// carries one; for tests and benchmarks.
history& Timeline();
struct experiment;
void SetReplayExperiment(const experiment& exp);

// Start values: no history, nothing to undo, the fields empty. For tests.
void ResetTimeline();

}  // namespace vorn
