// The "Timeline" group of the Session window.
#include "shell/timeline_group.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "model/branches.h"
#include "platform/platform.h"
#include "shell/compare_window.h"
#include "shell/rows.h"
#include "shell/timeline.h"
#include "shell/window_registry.h"

namespace vorn {

namespace {

// The group's controls in the open Session window; null when none is open.
template <class Control>
Control* GroupControl(int16_t id) {
  if (SessionRows == nullptr) return nullptr;
  return static_cast<Control*>(SessionRows->RowsWindow().Control(id));
}

// A branch's name is at most this many characters.
constexpr int16_t max_branch_name = 60;

int32_t SliderValue(int64_t c) {
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, std::numeric_limits<int32_t>::max()));
}

// "Cycles a to b kept, x MB": the kept range and the memory it holds.
std::string KeptText() {
  char text[120];
  std::snprintf(text, sizeof text, "Cycles %lld to %lld kept, %.1f MB",
                static_cast<long long>(CycleName(OldestCycle())),
                static_cast<long long>(CycleName(NewestCycle())),
                static_cast<double>(TimelineBranches().Bytes()) / (1024.0 * 1024.0));
  return text;
}

// The "Branch:" list: every branch, the shown one chosen.
void ListBranches(TComboBox& list) {
  const branches& b = TimelineBranches();
  if (list.GetCount() == b.Count() && list.GetSelIndex() == b.Shown()) {
    bool same = true;
    for (int i = 0; i < b.Count() && same; ++i) same = list.GetString(i) == b.At(i).Name;
    if (same) return;
  }
  list.ClearList();
  for (int i = 0; i < b.Count(); ++i) list.AddString(b.At(i).Name);
  list.SetSelIndex(b.Shown());
}

// Shows the branches, the kept range, the cycle shown and the memory held in the group.
void ShowTimeline() {
  if (auto* list = GroupControl<TComboBox>(id_timeline_branch)) ListBranches(*list);
  if (auto* slider = GroupControl<TSlider>(id_timeline_slider)) {
    slider->SetRange(SliderValue(OldestCycle()), SliderValue(NewestCycle()));
    slider->SetPosition(SliderValue(ShownCycle()));
  }
  if (auto* field = GroupControl<TEdit>(id_timeline_cycle))
    field->SetText(std::to_string(CycleName(ShownCycle())));
  if (auto* kept = GroupControl<TStatic>(id_timeline_kept)) kept->SetText(KeptText());
}

void Tell(timeline_news news) {
  if (news == timeline_news::shown) {
    ShowTimeline();
    return;
  }
  if (auto* pause = GroupControl<TButton>(id_timeline_pause))
    pause->SetStops(news == timeline_news::play_starts);
}

// The group shows the timeline for the program's whole life, whether or not it is open.
const bool shows = (ShowTimelineIn(&Tell), true);

}  // namespace

void AddTimelineGroup(rows& into) {
  TWindow& window = into.RowsWindow();
  into.AddGroup("Timeline");
  ListBranches(
      *into.AddChoice(id_timeline_branch, "Branch:", 8, combo_kind::drop_down, max_branch_name));
  window.OnControl(id_timeline_branch, [&window](TMessage& msg) {
    auto* list = static_cast<TComboBox*>(window.Control(id_timeline_branch));
    if (msg.NotifyCode() == notify_sel_change) ChooseBranch(list->GetSelIndex());
    // Typed into, the list renames the branch shown, as a pattern's label is renamed.
    if (msg.NotifyCode() == notify_edit_change && RenameBranch(list->Text())) ListBranches(*list);
  });
  TSlider* slider = into.AddSlider(id_timeline_slider);
  slider->SetRange(SliderValue(OldestCycle()), SliderValue(NewestCycle()));
  slider->SetPosition(SliderValue(ShownCycle()));
  into.AddField(id_timeline_cycle, "Cycle:", std::to_string(CycleName(ShownCycle())), 12);
  auto go = [&window] {
    const std::string text = window.Control(id_timeline_cycle)->Text();
    char* end = nullptr;
    const long long name = std::strtoll(text.c_str(), &end, 10);
    std::string why;
    if (end == text.c_str() || !GoToCycle(CycleNamed(name), &why)) {
      if (!why.empty()) MessageBox(window.HWindow, why, "Error", mb_ok);
      ShowTimeline();
    }
  };
  into.AddButtons({
      {id_timeline_go, "Go", 60, go},
      {id_timeline_back, "Back", 60, [] { GoToCycle(ShownCycle() - 1, nullptr); }},
      {id_timeline_forward, "Forward", 70, [] { GoToCycle(ShownCycle() + 1, nullptr); }},
  });
  into.AddField(id_timeline_rate, "Cycles/s:", TimelineFields().Rate, 7);
  into.AddButtons({
      {id_timeline_play, "Play", 60, [&window] { Play(window, true); }},
      {id_timeline_play_back, "Play back", 80, [&window] { Play(window, false); }},
      {id_timeline_pause, "Pause", 60, nullptr},
  });
  into.AddField(id_timeline_pause_when, "Pause when:", TimelineFields().PauseWhen, 200);
  into.AddField(id_timeline_memory, "Memory (MB):", TimelineFields().Memory, 6);
  // The window being built is not yet the published one: its line is filled here.
  into.AddText(id_timeline_kept, KeptText());
  into.AddButtons({
      {id_timeline_undo, "Undo", 60, [] { Undo(); }},
      {id_timeline_redo, "Redo", 60, [] { Redo(); }},
      {id_timeline_compare, "Compare…", 80,
       [&window] { OpenCompareWindow(&window, "main", "main"); }},
  });
  window.OnControl(id_timeline_slider, [&window](TMessage&) {
    GoToCycle(static_cast<TSlider*>(window.Control(id_timeline_slider))->Position(), nullptr);
  });
  window.OnControl(id_timeline_rate, [&window](TMessage&) {
    TimelineFields().Rate = window.Control(id_timeline_rate)->Text();
  });
  window.OnControl(id_timeline_pause_when, [&window](TMessage&) {
    TimelineFields().PauseWhen = window.Control(id_timeline_pause_when)->Text();
  });
  window.OnControl(id_timeline_memory, [&window](TMessage&) {
    std::string& memory = TimelineFields().Memory;
    memory = window.Control(id_timeline_memory)->Text();
    char* end = nullptr;
    const long mb = std::strtol(memory.c_str(), &end, 10);
    if (end != memory.c_str() && mb >= 1) {
      TimelineBranches().SetBudget(static_cast<std::size_t>(mb) << 20);
      ShowTimeline();
    }
  });
}

}  // namespace vorn
