// The timeline: recording the run, reaching a cycle again, playing, pausing on a condition, and
// undoing a person's changes. Its group in the Session window is timeline_group.cpp's.
#include "shell/timeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "batch/counters.h"
#include "batch/file_table.h"
#include "batch/shutdown.h"
#include "model/branches.h"
#include "model/features.h"
#include "model/history.h"
#include "model/links.h"
#include "model/random.h"
#include "model/registry.h"
#include "model/state.h"
#include "model/value_names.h"
#include "shell/experiment_interface.h"
#include "shell/patterns_window.h"
#include "shell/run_listeners.h"
#include "shell/run_windows.h"
#include "shell/session.h"
#include "shell/timeline_states.h"
#include "shell/window_registry.h"

namespace vorn {

namespace {

using clock_type = std::chrono::steady_clock;

// Tuning. A state is kept every `interval` cycles, chosen so that its capture costs at most
// capture_share of the cycles it covers; never fewer than min_interval cycles apart, since a
// capture of the built-in network costs about what one of its cycles does.
constexpr double capture_share = 0.02;
constexpr int32_t min_interval = 10;
constexpr int32_t max_interval = 1 << 16;
// Reaching a cycle may replay at most what fits in replay_budget_ns (thinning keeps the gaps
// within it), so that any cycle is reached well inside 50 ms.
constexpr double replay_budget_ns = 25e6;
// At most this often the windows are refreshed while a play or a slider shows cycle after cycle
// faster than the screen.
constexpr auto screen_interval = std::chrono::milliseconds(16);
constexpr std::size_t default_budget_mb = 256;
constexpr std::size_t max_undo_steps = 200;

// Every branch of the run; the shown one's history records.
branches& Line() {
  static auto* b = new branches;
  return *b;
}
history& History() { return Line().Current(); }
int64_t LineOldest() { return Line().Oldest(Line().Shown()); }
int64_t LineNewest() { return Line().Newest(Line().Shown()); }

// True while a state of another branch than the one shown is reached (StateOfBranch, a branch
// chosen): the network is not then the line's, so reaching never goes on from it.
bool elsewhere = false;

// The network as the cycle shown left it (or as it was when the run began), to find changes
// made from outside before the next run; and the network as the undo last saw it.
network_snapshot& ShownState() {
  static auto* s = new network_snapshot;
  return *s;
}
network_snapshot& SeenState() {
  static auto* s = new network_snapshot;
  return *s;
}
network_snapshot& Scratch() {
  static auto* s = new network_snapshot;
  return *s;
}

int64_t shown_cycle = 0;  // the cycle the network shows
bool told_divergence = false;

// Timing of the run, for the interval and the gap.
clock_type::time_point last_capture_at{};
int64_t last_capture_cycle = -1;
// A capture's cost: it follows the newest captures, a single slow one (the process put aside
// meanwhile) held at twice the cost before it, so that one stall sets no long interval.
double capture_ns = 3000.0;
double cycle_ns = 0.0;   // the cycles' mean cost between the last two captures; 0: unknown
double replay_ns = 0.0;  // a replayed cycle's mean cost; 0: unknown

// The values read from files for the cycle in progress, in the history's encoding: for each
// binding, a header word (the set's slot << 8 | the feature) and then one value per member.
std::vector<float>& FileWords() {
  static auto* w = new std::vector<float>;
  return *w;
}
std::vector<float>& ReplayWords() {
  static auto* w = new std::vector<float>;
  return *w;
}

float HeaderWord(uint32_t header) {
  float word;
  std::memcpy(&word, &header, sizeof word);
  return word;
}
uint32_t HeaderOf(float word) {
  uint32_t header;
  std::memcpy(&header, &word, sizeof header);
  return header;
}

// "Pause when" as parsed when a run starts, and the example a refusal shows.
constexpr const char* pause_when_example =
    "For example: OutputSet 44 Output >= 0.5, OutputSet:44:Output >= 0.5, lrate < 0.01 or QE < 5.2";
condition pause_when;
bool pause_when_set = false;
char pause_message[160] = "";

timeline_fields fields{"", "", std::to_string(default_budget_mb)};

// One step of undo: the floats a change touched, with their values before and after it.
struct change {
  std::vector<float*> Where;
  std::vector<float> Before;
  std::vector<float> After;
  uint32_t RandomBefore = 0;
  uint32_t RandomAfter = 0;
  session_counters CountersBefore;  // the Cycles window's counts, which a state loaded or a start
  session_counters CountersAfter;   // over changes too
};

bool SameCounters(const session_counters& a, const session_counters& b) {
  return a.Cycles == b.Cycles && a.AllCycles == b.AllCycles;
}
std::vector<change>& UndoSteps() {
  static auto* u = new std::vector<change>;
  return *u;
}
std::vector<change>& RedoSteps() {
  static auto* r = new std::vector<change>;
  return *r;
}

bool playing = false;

// What shows the timeline; null: nothing does.
void (*view)(timeline_news) = nullptr;

void Tell(timeline_news news) {
  if (view != nullptr) view(news);
}

}  // namespace

int64_t CycleName(int64_t t) {
  const history& h = Line().EntryOf(t);
  if (t > h.Oldest() && t <= h.Newest())
    return int64_t{static_cast<uint32_t>(h.Entry(t).AllCycles)};
  const history& first = Line().StatesOf(LineOldest());
  const network_snapshot* oldest = first.StateAt(first.Oldest());
  return oldest != nullptr ? oldest->Counters.AllCycles : t;
}

int64_t CycleNamed(int64_t name) {
  const int64_t oldest = LineOldest(), newest = LineNewest();
  for (int64_t t = newest; t >= oldest; --t)
    if (CycleName(t) == name) return t;
  // None: counted on from the newest cycle's name, held in the kept range.
  return std::clamp(newest - (CycleName(newest) - name), oldest, newest);
}

namespace {

// ---- recording ----

void TuneHistory() {
  history& h = History();
  if (cycle_ns > 0.0) {
    const double k = std::ceil(capture_ns / (capture_share * cycle_ns));
    h.SetInterval(static_cast<int32_t>(std::clamp<double>(k, min_interval, max_interval)));
  }
  const double per_cycle = replay_ns > 0.0 ? replay_ns : cycle_ns;
  if (per_cycle > 0.0) {
    const double gap = replay_budget_ns / per_cycle;
    h.SetMaxGap(static_cast<int32_t>(std::clamp<double>(gap, 4.0 * h.Interval(), 1 << 22)));
  }
}

session_counters CountersAfter(const cycle_entry& e) {
  return {int64_t{e.CycleAfter} - 1, int64_t{static_cast<uint32_t>(e.AllCycles)}};
}

void BeginIfNeeded() {
  history& h = History();
  if (h.Begun()) return;
  CaptureState(CountersNow(), ShownState());
  h.Begin(ShownState());
  SeenState() = ShownState();
  shown_cycle = 0;
}

// Keeps the network's state as the state of the newest cycle, timed.
void KeepNewest(const session_counters& counters) {
  history& h = History();
  const auto start = clock_type::now();
  CaptureState(counters, h.StateSlot());
  const auto end = clock_type::now();
  const double took = std::chrono::duration<double, std::nano>(end - start).count();
  capture_ns += (std::min(took, 2.0 * capture_ns) - capture_ns) / 4.0;
  if (last_capture_cycle >= 0 && h.Newest() > last_capture_cycle) {
    const double span = std::chrono::duration<double, std::nano>(start - last_capture_at).count();
    cycle_ns = span / static_cast<double>(h.Newest() - last_capture_cycle);
  }
  last_capture_at = end;
  last_capture_cycle = h.Newest();
  h.KeepState();
  TuneHistory();
}

// ---- reaching a cycle ----

void PutFileWords(const std::vector<float>& words) {
  std::size_t i = 0;
  while (i < words.size()) {
    const uint32_t header = HeaderOf(words[i++]);
    const int16_t slot = static_cast<int16_t>(header >> 8);
    const int16_t feature = static_cast<int16_t>(header & 0xFF);
    set* s = slot < currentset ? SetArray[slot] : nullptr;
    if (s == nullptr) return;
    for (int16_t m = 0; m < s->Length && i < words.size(); ++m)
      PutUnitParam(SetMember(s, m), feature, words[i++]);
  }
}

// Runs cycle t again on the network as cycle t - 1 left it.
void ReplayCycle(const experiment& exp, int64_t t) {
  history& h = Line().EntryOf(t);
  const cycle_entry& e = h.Entry(t);
  cycle = e.Cycle;
  AllCycles = e.AllCycles;
  if (e.FileWords > 0) {
    h.FileWordsOf(t, ReplayWords());
    PutFileWords(ReplayWords());
  }
  if (exp.Run != nullptr) exp.Run();
}

experiment replay_experiment{nullptr, nullptr};

experiment TheExperiment() {
  TApplication* app = TApplication::Current();
  if (app == nullptr || app->MainWindow() == nullptr) return replay_experiment;
  return ExperimentOf(*app->MainWindow());
}

// Sets the shell's counters as they were after cycle t.
void PutCountersAfter(int64_t t) { SetCounters(CountersAfter(Line().EntryOf(t).Entry(t))); }

// Told once: a replayed cycle whose network differs, bit for bit, from the state kept for it.
void TellDivergence(int64_t t) {
  if (told_divergence) return;
  char text[200];
  std::snprintf(text, sizeof text,
                "Cycle %lld ran differently when replayed: the experiment's Run reads something "
                "the timeline does not keep",
                static_cast<long long>(CycleName(t)));
  SetMessage(text);
  told_divergence = true;
}

// Runs cycles from + 1 to c again on the network as cycle `from` left it. At every cycle on the
// way that has a kept state the replayed network is compared with it (the only cost beyond the
// replay); one that differs is told once and the kept state goes on from there.
void ReplayFrom(const experiment& exp, int64_t from, int64_t c) {
  for (int64_t t = from + 1; t <= c; ++t) {
    // Cycle t follows its own branch's key state, and a branch's fork is its own first state.
    history& h = Line().EntryOf(t);
    if (const network_snapshot* key = h.KeyAt(t - 1)) RestoreState(*key, nullptr, nullptr);
    ReplayCycle(exp, t);
    const network_snapshot* kept = Line().StatesOf(t).StateAt(t);
    if (kept == nullptr) continue;
    CaptureState(CountersAfter(h.Entry(t)), Scratch());
    if (SameNetwork(Scratch(), *kept)) continue;
    TellDivergence(t);
    RestoreState(*kept, nullptr, nullptr);
  }
  PutCountersAfter(c);
  shown_cycle = c;
}

// Whether the network is still what the shown cycle left (nothing changed it since).
bool NetworkIsShown() {
  CaptureState(CountersNow(), Scratch());
  return SameNetwork(Scratch(), ShownState());
}

// Makes the network what cycle c left, without refreshing any window. From the network as the
// shown cycle left it when that costs no more than one cycle beyond restoring (a step forward, a
// slider dragged on by neighbouring positions, a play), so that the replay passes and checks the
// kept state on the way; else from the newest kept state at or before c.
bool Reach(int64_t c, std::string* why) {
  history& h = Line().StatesOf(c);
  const experiment exp = TheExperiment();
  const int64_t s = h.StartFor(c);
  if (!elsewhere && shown_cycle < c && s <= shown_cycle + 1 && NetworkIsShown()) {
    ReplayFrom(exp, shown_cycle, c);
    return true;
  }
  const network_snapshot* from = h.StateAt(s);
  if (from == nullptr || !RestoreState(*from, nullptr, why)) return false;
  SetCounters(from->Counters);
  shown_cycle = s;
  if (c > s) {
    if (const network_snapshot* key = h.KeyAt(s);
        key != nullptr && !RestoreState(*key, nullptr, why))
      return false;
    const auto start = clock_type::now();
    for (int64_t t = s + 1; t <= c; ++t) ReplayCycle(exp, t);
    const double ns = std::chrono::duration<double, std::nano>(clock_type::now() - start).count();
    if (c - s >= 64) {
      replay_ns = ns / static_cast<double>(c - s);
      TuneHistory();
    }
    PutCountersAfter(c);
    shown_cycle = c;
  }
  return true;
}

// After the network came to show a cycle: what the next run and the undo compare with.
void Arrived() {
  CaptureState(CountersNow(), ShownState());
  SeenState() = ShownState();
}

void ShowReached() {
  PutCounters(CountersNow());
  ShowRestoredNetwork();
  Tell(timeline_news::shown);
}

// Replays the cycle after the one shown on the network as it is (a play goes on from where it
// is), checked against a state kept for it, and shows it when `show`.
void StepForward(const experiment& exp, bool show) {
  ReplayFrom(exp, shown_cycle, shown_cycle + 1);
  if (show) ShowReached();
}

// ---- playing ----

// The rate typed, in cycles per second; 0: as fast as possible.
double Rate() {
  const char* text = fields.Rate.c_str();
  char* end = nullptr;
  const double r = std::strtod(text, &end);
  if (end == text || !(r > 0.0)) return 0.0;
  return std::clamp(r, 1.0, 1e6);
}

bool ParsePauseWhen(TWindow& owner) {
  pause_when_set = false;
  const bool blank = fields.PauseWhen.find_first_not_of(" \t") == std::string::npos;
  if (blank) return true;
  condition c;
  const std::string error = ParseCondition(fields.PauseWhen, c);
  if (!error.empty()) {
    MessageBox(owner.HWindow, "Pause when: " + error + "\n" + pause_when_example, "Error", mb_ok);
    return false;
  }
  pause_when = c;
  pause_when_set = true;
  return true;
}

bool PauseWhenHolds(int64_t at) {
  if (!pause_when_set || !pause_when.Holds()) return false;
  std::snprintf(pause_message, sizeof pause_message, "Paused at cycle %lld: %s %s %g",
                static_cast<long long>(CycleName(at)), pause_when.Name.c_str(),
                ComparisonText(pause_when.Test), static_cast<double>(pause_when.Threshold));
  return true;
}

void SetPlaying(bool on) {
  playing = on;
  Tell(on ? timeline_news::play_starts : timeline_news::play_ends);
  if (RunWind != nullptr) RunWind->ShowRunning(on);
}

}  // namespace

void Play(TWindow& owner, bool forwards) {
  BeginIfNeeded();
  if (!ParsePauseWhen(owner)) return;
  history& h = History();
  const experiment exp = TheExperiment();
  TApplication& app = *TApplication::Current();
  if (forwards && shown_cycle < h.Newest()) {
    // A change made since the cycle was shown makes the recorded cycles no longer the future.
    CaptureState(CountersNow(), Scratch());
    if (!SameNetwork(Scratch(), ShownState()) && !TimelineMayRun(owner)) return;
  }
  const double rate = Rate();
  const auto start = clock_type::now();
  auto shown_at = start;
  int64_t steps = 0;
  bool new_run = false;
  SetPlaying(true);
  while (!EndProgramIfAsked()) {
    bool paused = false;
    if (!forwards) {
      if (shown_cycle <= LineOldest()) break;
      if (!Reach(shown_cycle - 1, nullptr)) break;
      Arrived();
      paused = PauseWhenHolds(shown_cycle);
    } else if (shown_cycle < h.Newest()) {
      const bool show = rate > 0.0 && rate <= 60.0;
      StepForward(exp, show);
      paused = PauseWhenHolds(shown_cycle);
      if (shown_cycle == h.Newest()) Arrived();
    } else {
      if (!new_run) {
        TellRunStarts();
        cycle = 1;
        Cycles = max_run_count;
        new_run = true;
      }
      paused = DoRecordedCycle(exp, cycle, false);
      CountCycleDone(false);
    }
    ++steps;
    if (clock_type::now() - shown_at >= screen_interval || rate > 0.0) {
      if (!new_run || !forwards) ShowReached();
      shown_at = clock_type::now();
    }
    if (paused) {
      if (!new_run) SetMessage(pause_message);
      break;
    }
    app.Poll();
    if (app.Interrupted()) break;
    if (rate > 0.0) {
      const auto due =
          start + std::chrono::duration_cast<clock_type::duration>(
                      std::chrono::duration<double>(static_cast<double>(steps) / rate));
      while (clock_type::now() < due) {
        std::this_thread::sleep_for(
            std::min<clock_type::duration>(due - clock_type::now(), std::chrono::milliseconds(5)));
        app.Poll();
        if (app.Interrupted()) break;
      }
      if (app.Interrupted()) break;
    }
  }
  if (new_run) {
    TellRunEnds();
  } else {
    Arrived();
    ShowReached();
  }
  EndProgramIfAsked();
  SetPlaying(false);
}

namespace {

// ---- undo ----

// The floats of the network in the order a state lists them, for diffing two states.
void AddFloatsOf(std::vector<float*>& where) {
  where.clear();
  for (int16_t slot = 0; slot < currentset; ++slot) {
    set* s = SetArray[slot];
    for (int16_t i = 0; i < s->Length; ++i) {
      unit* u = s->Members[i];
      for (float* f : {&u->Output, &u->Netinput, &u->Free1, &u->Free2, &u->Free3})
        where.push_back(f);
    }
  }
  const std::size_t first = where.size();
  where.resize(first + 4 * LinksInMakingOrder().size());
  float** at = where.data() + first;
  VisitLinksInMakingOrder([at](std::size_t k, link* l) {
    float** into = at + 4 * k;
    into[0] = &l->Weight;
    into[1] = &l->Free1;
    into[2] = &l->Free2;
    into[3] = &l->Free3;
  });
  for (int slot = 0; slot < up_index; ++slot) where.push_back(up[slot]);
}

// The values of a state in the same order.
void ValuesOf(const network_snapshot& s, std::vector<float>& out) {
  out.clear();
  for (const unit_state& u : s.Units)
    for (float f : {u.Output, u.Netinput, u.Free1, u.Free2, u.Free3}) out.push_back(f);
  for (const link_state& l : s.Links)
    for (float f : {l.Weight, l.Free1, l.Free2, l.Free3}) out.push_back(f);
  for (const parameter_state& p : s.Parameters) out.push_back(p.Value);
}

void Apply(const change& c, bool after) {
  const std::vector<float>& values = after ? c.After : c.Before;
  for (std::size_t i = 0; i < c.Where.size(); ++i) *c.Where[i] = values[i];
  SetRandomState(after ? c.RandomAfter : c.RandomBefore);
  PutCounters(after ? c.CountersAfter : c.CountersBefore);
}

// ---- branches ----

// Starts a branch at the cycle shown, from the network as that cycle left it, and shows it.
void StartBranch() {
  Line().Fork(shown_cycle, ShownState(), CycleName(shown_cycle));
  last_capture_cycle = -1;
  Tell(timeline_news::shown);
}

// Going on from an earlier cycle than the newest of the branch shown (a run, a play, a change
// made there) starts a branch at it, once the person agrees: the question is owned by owner, or
// by the main window. False when refused.
bool ForkIfEarlier(TWindow* owner) {
  if (shown_cycle >= LineNewest()) return true;
  if (owner == nullptr && TApplication::Current() != nullptr)
    owner = TApplication::Current()->MainWindow();
  const std::string question =
      "Continue from cycle " + std::to_string(CycleName(shown_cycle)) + " as a new branch?";
  if (MessageBox(owner != nullptr ? owner->HWindow : 0, question, "Timeline", mb_yes_no) != id_yes)
    return false;
  StartBranch();
  return true;
}

}  // namespace

// ---- the run driver's reports ----

bool TimelineMayRun(TWindow& owner) {
  BeginIfNeeded();
  if (!ParsePauseWhen(owner)) return false;
  return ForkIfEarlier(&owner);
}

void TimelineRunStarts() {
  BeginIfNeeded();
  // Reached without the question only from a test's own driver: a branch starts anyway.
  if (shown_cycle < LineNewest()) StartBranch();
  history& h = History();
  Line().Balance();
  CaptureState(CountersNow(), Scratch());
  if (h.StateAt(h.Newest()) == nullptr) {
    h.StateSlot() = ShownState();
    h.KeepState();
  }
  if (!SameNetwork(Scratch(), ShownState())) h.AddKey(Scratch());
  std::swap(ShownState(), Scratch());
  FileWords().clear();
}

void TimelineFilesRead() {
  std::vector<float>& words = FileWords();
  words.clear();
  for (int f = 0; f < max_files; ++f) {
    set* s = file_set_array[f];
    if (file_array[f] == nullptr || read_file[f] != 1 || s == nullptr) continue;
    words.push_back(HeaderWord(static_cast<uint32_t>(s->Index) << 8 |
                               static_cast<uint32_t>(read_file_param[f] & 0xFF)));
    for (int16_t i = 0; i < s->Length; ++i)
      words.push_back(GetUnitParam(SetMember(s, i), read_file_param[f]));
  }
}

bool TimelineCycleDone(bool one) {
  history& h = History();
  cycle_entry e;
  e.Cycle = cycle;
  e.AllCycles = AllCycles;
  e.CycleAfter = one ? cycle : cycle + 1;
  h.AddCycle(e, FileWords());
  FileWords().clear();
  shown_cycle = h.Newest();
  if (h.SnapshotDue()) KeepNewest(CountersAfter(e));
  return PauseWhenHolds(shown_cycle);
}

void TimelineRunEnds() {
  history& h = History();
  const cycle_entry* last = h.Newest() > h.Oldest() ? &h.Entry(h.Newest()) : nullptr;
  if (h.StateAt(h.Newest()) == nullptr)
    KeepNewest(last != nullptr ? CountersAfter(*last) : CountersNow());
  ShownState() = *h.StateAt(h.Newest());
  SeenState() = ShownState();
  shown_cycle = h.Newest();
  last_capture_cycle = -1;  // the pause until the next run is no cycle's cost
  Tell(timeline_news::shown);
}

namespace {

std::vector<std::string> BranchNames() {
  std::vector<std::string> names;
  for (int b = 0; b < Line().Count(); ++b) names.push_back(Line().At(b).Name);
  return names;
}

bool StateOfBranch(std::string_view branch, std::optional<int64_t> cycle, network_snapshot& into,
                   std::string* why) {
  const int b = Line().Named(branch);
  if (b < 0) {
    if (why != nullptr) *why = "There is no branch " + std::string(branch);
    return false;
  }
  const int shown = Line().Shown();
  if (b == shown) return StateOfCycle(cycle ? CycleNamed(*cycle) : NewestCycle(), into, why);
  // Along the other branch's line, which is then not the one shown: the network shown and the
  // line come back as they were.
  Line().Look(b);
  elsewhere = true;
  const bool found = StateOfCycle(cycle ? CycleNamed(*cycle) : NewestCycle(), into, why);
  elsewhere = false;
  Line().Look(shown);
  return found;
}

bool ValuesAlongBranch(std::string_view branch, const std::function<float()>& value,
                       std::vector<int64_t>& cycles, std::vector<float>& values, std::string* why) {
  const int b = Line().Named(branch);
  if (b < 0) {
    if (why != nullptr) *why = "There is no branch " + std::string(branch);
    return false;
  }
  BeginIfNeeded();
  network_snapshot now;
  CaptureState(CountersNow(), now);
  const int shown = Line().Shown();
  const int64_t shown_at = shown_cycle;
  // Along the branch's line cycle after cycle, each replayed once from the one before.
  Line().Look(b);
  elsewhere = true;
  const experiment exp = TheExperiment();
  cycles.clear();
  values.clear();
  const int64_t oldest = LineOldest(), newest = LineNewest();
  const bool reached = Reach(oldest, why);
  for (int64_t t = oldest; reached && t <= newest; ++t) {
    if (t > oldest) ReplayFrom(exp, t - 1, t);
    cycles.push_back(CycleName(t));
    values.push_back(value());
  }
  elsewhere = false;
  Line().Look(shown);
  RestoreState(now, nullptr, nullptr);
  PutCounters(now.Counters);
  shown_cycle = shown_at;
  return reached;
}

// The timeline listens to every run a person makes and to every change a person makes, for the
// program's whole life, and gives its states to the windows that show them.
const char* KeepCycle(bool single) { return TimelineCycleDone(single) ? pause_message : nullptr; }

const bool listening = [] {
  ListenToRuns({.MayRun = &TimelineMayRun,
                .RunStarts = &TimelineRunStarts,
                .FilesRead = &TimelineFilesRead,
                .CycleDone = &KeepCycle,
                .RunEnds = &TimelineRunEnds});
  network_change_listener = &TakeChange;
  timeline_states_source = {&BranchNames, &StateOfBranch, &ValuesAlongBranch};
  return true;
}();

}  // namespace

// ---- reaching ----

bool GoToCycle(int64_t c, std::string* why) {
  BeginIfNeeded();
  c = std::clamp(c, LineOldest(), LineNewest());
  const bool reached = Reach(c, why);
  Arrived();
  ShowReached();
  return reached;
}

void ShowTimelineIn(void (*shows)(timeline_news)) { view = shows; }
timeline_fields& TimelineFields() { return fields; }

bool StateOfCycle(int64_t c, network_snapshot& into, std::string* why) {
  BeginIfNeeded();
  c = std::clamp(c, LineOldest(), LineNewest());
  network_snapshot now;
  CaptureState(CountersNow(), now);
  if (!elsewhere && c == shown_cycle && SameNetwork(now, ShownState())) {
    into = now;
    return true;
  }
  const int64_t shown = shown_cycle;
  const bool reached = Reach(c, why);
  if (reached) CaptureState(CountersNow(), into);
  RestoreState(now, nullptr, nullptr);
  PutCounters(now.Counters);
  shown_cycle = shown;
  return reached;
}

int64_t ShownCycle() { return shown_cycle; }
int64_t OldestCycle() { return LineOldest(); }
int64_t NewestCycle() { return LineNewest(); }
branches& TimelineBranches() { return Line(); }

void ChooseBranch(int b) {
  if (b < 0 || b >= Line().Count()) return;
  BeginIfNeeded();
  Line().Show(b);
  Line().Balance();
  // The network is the other branch's: its newest is reached from its own kept state.
  elsewhere = true;
  GoToCycle(LineNewest(), nullptr);
  elsewhere = false;
}

bool RenameBranch(const std::string& name) {
  const int other = Line().Named(name);
  if (name.empty() || (other >= 0 && other != Line().Shown())) return false;
  Line().At(Line().Shown()).Name = name;
  return true;
}
history& Timeline() { return History(); }
void SetReplayExperiment(const experiment& exp) { replay_experiment = exp; }

// ---- undo ----

void TakeChange() {
  // A change made at an earlier cycle goes on from it as a new branch, or is put back.
  if (History().Begun() && !ForkIfEarlier(nullptr)) {
    RestoreState(SeenState(), nullptr, nullptr);
    ShowRestoredNetwork();
    return;
  }
  network_snapshot& now = Scratch();
  CaptureState(CountersNow(), now);
  network_snapshot& seen = SeenState();
  if (seen.Units.size() != now.Units.size() || seen.Links.size() != now.Links.size() ||
      seen.Parameters.size() != now.Parameters.size()) {
    // The network grew: what came before cannot be put back value by value.
    UndoSteps().clear();
    RedoSteps().clear();
    seen = now;
    RefreshMapViews();
    return;
  }
  std::vector<float*> where;
  AddFloatsOf(where);
  std::vector<float> before, after;
  ValuesOf(seen, before);
  ValuesOf(now, after);
  change c;
  for (std::size_t i = 0; i < where.size() && i < before.size(); ++i) {
    if (std::memcmp(&before[i], &after[i], sizeof(float)) == 0) continue;
    c.Where.push_back(where[i]);
    c.Before.push_back(before[i]);
    c.After.push_back(after[i]);
  }
  c.RandomBefore = seen.RandomState;
  c.RandomAfter = now.RandomState;
  c.CountersBefore = seen.Counters;
  c.CountersAfter = now.Counters;
  seen = now;
  if (c.Where.empty() && c.RandomBefore == c.RandomAfter &&
      SameCounters(c.CountersBefore, c.CountersAfter))
    return;
  std::vector<change>& undo = UndoSteps();
  if (undo.size() >= max_undo_steps) undo.erase(undo.begin());
  undo.push_back(std::move(c));
  RedoSteps().clear();
  RefreshMapViews();
}

namespace {

bool Step(std::vector<change>& from, std::vector<change>& to, bool after) {
  if (from.empty()) return false;
  change c = std::move(from.back());
  from.pop_back();
  Apply(c, after);
  to.push_back(std::move(c));
  CaptureState(CountersNow(), SeenState());
  ShowRestoredNetwork();
  return true;
}

}  // namespace

bool Undo() { return Step(UndoSteps(), RedoSteps(), false); }
bool Redo() { return Step(RedoSteps(), UndoSteps(), true); }

bool TakeUndoKey(const TMessage& msg) {
  if (msg.Message != msg_key_down || msg.WParam != key_letter_z || (msg.LParam & key_control) == 0)
    return false;
  (msg.LParam & key_shift) != 0 ? Redo() : Undo();
  return true;
}

void ResetTimeline() {
  Line().Clear();
  Line().SetBudget(default_budget_mb << 20);
  elsewhere = false;
  History().SetInterval(16);
  History().SetMaxGap(4096);
  ShownState() = network_snapshot{};
  SeenState() = network_snapshot{};
  shown_cycle = 0;
  told_divergence = false;
  last_capture_cycle = -1;
  capture_ns = 3000.0;
  cycle_ns = 0.0;
  replay_ns = 0.0;
  pause_when_set = false;
  pause_message[0] = '\0';
  fields = timeline_fields{"", "", std::to_string(default_budget_mb)};
  UndoSteps().clear();
  RedoSteps().clear();
  FileWords().clear();
  playing = false;
}

}  // namespace vorn
