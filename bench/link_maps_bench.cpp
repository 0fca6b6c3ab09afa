// The per-cycle refresh of a link map against the model cycle it follows. The map shows all 100
// outgoing links of an input unit of the built-in experiment (InputSet 0 to OutputSet), whose
// weights the cycle changes. The refresh is timed alone, right after a cycle has run: once as the
// map does it (each cell's link kept, unchanged cells skipped) and once with its memory forgotten
// before every refresh, which finds every link and draws every cell anew.
//
// Then a map of 10 000 cells after one link made, each iteration timing both ways interleaved: as
// the map does it (only the lists the journal of link making names are looked at again) and, as a
// map did before it had the journal, finding every link again (forced here by making more
// stretches than the journal keeps, untimed, before the link).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/builtin_experiment.h"
#include "experiment/experiment.h"
#include "model/link_walks.h"
#include "model/model.h"
#include "model/testing.h"
#include "platform/headless.h"
#include "shell/link_maps.h"
#include "shell/main_window.h"
#include "shell/testing.h"

namespace vorn {
namespace {

// The workbench with the built-in experiment and one links-to-set map open. Made afresh for each
// benchmark and gone when it ends, so no other benchmark finds its windows.
struct map_shell {
  explicit map_shell(experiment exp = builtin_experiment, bool to_set = true,
                     const char* set_name = "OutputSet", const char* designation = "InputSet 0") {
    ResetModel();
    ResetShell();
    app = std::make_unique<VORN>("VORN", exp);
    driver = std::make_unique<headless_driver>(*app);
    driver->Start();
    map = OpenLinkMap(to_set, set_name, designation, app->MainWindow()->HWindow);
  }
  ~map_shell() {
    driver.reset();
    app.reset();
    ResetShell();
    ResetModel();
  }

  std::unique_ptr<VORN> app;
  std::unique_ptr<headless_driver> driver;
  LinkMapWindow* map = nullptr;
};

void BM_LinkMapModelCycle(benchmark::State& state) {
  map_shell shell;
  for (auto _ : state) {
    Run();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinkMapModelCycle);

void RefreshAfterEachCycle(benchmark::State& state, bool forget) {
  map_shell shell;
  if (shell.map == nullptr) {
    state.SkipWithError("the link map did not open");
    return;
  }
  for (auto _ : state) {
    Run();
    if (forget) shell.map->Forget();
    const auto start = std::chrono::steady_clock::now();
    // Marked after the cycle, the map is drawn when it is read.
    UpdateLinkWindows();
    (void)shell.map->Surface();
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LinkMapRefresh(benchmark::State& state) { RefreshAfterEachCycle(state, false); }
BENCHMARK(BM_LinkMapRefresh)->UseManualTime();

void BM_LinkMapRefreshForgetting(benchmark::State& state) { RefreshAfterEachCycle(state, true); }
BENCHMARK(BM_LinkMapRefreshForgetting)->UseManualTime();

// The big network: "Big" (100 x 100, cells of side 4), unit "One 0" linked to every unit of Big
// (its links-to-set map), every unit of Big linked to "One 1" (its links-from-set map), every
// unit of Big fed by the 30 units of "Feed", as the built-in experiment's map is by its input, and
// "Else" (1 x 2), whose units get links that no map shows.
set* big = nullptr;
set* feed = nullptr;
set* one = nullptr;
set* elsewhere = nullptr;

float WeightOf(int i) { return static_cast<float>((i * 37) % 200 - 100) / 1000.0f; }

void BuildBig() {
  Squaresize = 4;
  big = MakeSet("Big", 100, 100);
  one = MakeSet("One", 1, 2);
  elsewhere = MakeSet("Else", 1, 2);
  feed = MakeSet("Feed", 2, 15);
  ConnectSets(feed, big, 0.01f, -0.01f);
  for (int16_t i = 0; i < big->Length; ++i) {
    const float w = WeightOf(i);
    CreateLink(w, w, SetMember(big, i), SetMember(one, 0), 0);
    CreateLink(w, w, SetMember(one, 1), SetMember(big, i), 0);
  }
}
void RunNothing() {}
constexpr experiment big_experiment{&BuildBig, &RunNothing};

// Where the one link goes: into a list the map shows links of (for the links-to-set map a member
// of Big, for the links-from-set map One 1), or into a unit of Else.
enum link_target : int64_t { into_map = 0, into_elsewhere = 1 };

double TimedRefresh(LinkMapWindow* map) {
  const auto start = std::chrono::steady_clock::now();
  UpdateLinkWindows();
  (void)map->Surface();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BigLinkMapAfterOneLink(benchmark::State& state) {
  const bool to_set = state.range(0) != 0;
  const bool into_map_lists = state.range(1) == into_map;
  map_shell shell(big_experiment, to_set, "Big", to_set ? "One 0" : "One 1");
  if (shell.map == nullptr) {
    state.SkipWithError("the link map did not open");
    return;
  }
  int made = 0;
  auto make_one_link = [&] {
    ++made;
    unit* to = !into_map_lists ? SetMember(elsewhere, static_cast<int16_t>(made % 2))
               : to_set        ? SetMember(big, static_cast<int16_t>((made * 7919) % big->Length))
                               : SetMember(one, 1);
    unit* from =
        to_set ? SetMember(elsewhere, 0) : SetMember(big, static_cast<int16_t>(made % 100));
    const float w = WeightOf(made);
    CreateLink(w, w, to, from, 0);
  };
  double journal_seconds = 0, full_seconds = 0;
  int64_t full_finds = 0;
  for (auto _ : state) {
    make_one_link();
    const double journal = TimedRefresh(shell.map);
    // More stretches than the journal keeps, into Else: the map must find all again.
    for (int k = 0; k <= journal_stretches; ++k) {
      CreateLink(0.0f, 0.0f, SetMember(elsewhere, static_cast<int16_t>(k % 2)), SetMember(one, 0),
                 0);
    }
    make_one_link();
    const int64_t finds_before = shell.map->FullFinds();
    const double full = TimedRefresh(shell.map);
    full_finds += shell.map->FullFinds() - finds_before;
    journal_seconds += journal;
    full_seconds += full;
    state.SetIterationTime(journal);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["journal_ms"] = journal_seconds / n * 1e3;
  state.counters["find_all_ms"] = full_seconds / n * 1e3;
  state.counters["speedup"] = journal_seconds > 0 ? full_seconds / journal_seconds : 0;
  // 1 when every forced refresh did find all (proof that the reference is the plain find).
  state.counters["found_all"] = static_cast<double>(full_finds) / n;
}
BENCHMARK(BM_BigLinkMapAfterOneLink)
    ->ArgNames({"to_set", "elsewhere"})
    ->Args({1, into_map})
    ->Args({1, into_elsewhere})
    ->Args({0, into_map})
    ->Args({0, into_elsewhere})
    ->UseManualTime()
    // Each iteration finds all once as the reference, tens of milliseconds: a fixed count.
    ->Iterations(25)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
