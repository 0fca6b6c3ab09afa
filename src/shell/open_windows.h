#pragma once
// The open windows of one kind, oldest first, and the globals that name the newest of them.
// A window joins when it is made and leaves when it closes or is deleted, so the list never holds
// a window that has gone. Whenever the newest window changes, the kind's publish function names
// it (or null) in the registry pointer and in the global pointers to its controls, so those
// globals never name a closed window or one of its controls. A kind registers in one line: its
// class derives from listed_window<Kind, its list>. Its publish function is, by custom, the static
// Kind::Publish(newest), which names newest (or none) in the registry and control pointers; it
// names the controls in one call of PublishControls below.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace vorn {

template <class W>
class open_windows {
 public:
  // publish(newest) sets the kind's globals to the newest open window and its controls, or to
  // null when newest is null.
  using publish_fn = void (*)(W* newest);
  explicit open_windows(publish_fn publish) : publish_(publish) {}

  void Add(W* window) {
    windows_.emplace_back(window, window);
    publish_(window);
  }
  // Removes the window; when it was the newest, the next newest one is named instead. It may be
  // called while the window is being deleted: the window is found by its TWindow part alone.
  void Remove(const TWindow* window) {
    const bool was_newest = !windows_.empty() && windows_.back().first == window;
    std::erase_if(windows_, [window](const entry& e) { return e.first == window; });
    if (was_newest) publish_(Newest());
  }
  bool Contains(const TWindow* window) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [window](const entry& e) { return e.first == window; });
  }
  // The listed window made with this handle, or null: a lookup without the application's table
  // or run-time type information, for those made after every cycle of a run. A listed window
  // keeps its handle until it leaves the list.
  W* WithHandle(window_handle handle) const {
    if (handle == 0) return nullptr;
    for (const entry& e : windows_) {
      if (e.first->HWindow == handle) return e.second;
    }
    return nullptr;
  }
  // The most recently made window still open, or null.
  W* Newest() const { return windows_.empty() ? nullptr : windows_.back().second; }
  bool Empty() const { return windows_.empty(); }
  // Forgets every window and names none.
  void Clear() {
    windows_.clear();
    publish_(nullptr);
  }

 private:
  // Each window with its TWindow part, taken while the window is whole.
  using entry = std::pair<const TWindow*, W*>;
  publish_fn publish_;
  std::vector<entry> windows_;
};

// A window of a kind whose open windows are in list: it joins when it is made (SetupWindow) and
// leaves when it closes (WMDestroy) or is deleted. A kind that overrides SetupWindow or WMDestroy
// calls this class's first.
template <class W, open_windows<W>& list>
class listed_window : public TWindow {
 public:
  using TWindow::TWindow;
  ~listed_window() override { list.Remove(this); }

  void SetupWindow() override {
    TWindow::SetupWindow();
    list.Add(static_cast<W*>(this));
  }
  void WMDestroy(TMessage&) override { list.Remove(this); }
};

// A global pointer and the member of window kind W that holds the control it names.
template <class W, class T>
struct published {
  T*& Global;
  T* W::*Member;

  void Name(const W* newest) const { Global = newest != nullptr ? newest->*Member : nullptr; }
};
// The deduction guides spell out what C++20 deduces for aggregates, which clang 14 does not.
template <class W, class T>
published(T*&, T* W::*) -> published<W, T>;

// Globals that name, in order, the elements of an array member of window kind W.
template <class W, class T, std::size_t N>
struct published_each {
  T* (W::*Member)[N];
  T** Globals[N];

  void Name(const W* newest) const {
    for (std::size_t i = 0; i < N; ++i)
      *Globals[i] = newest != nullptr ? (newest->*Member)[i] : nullptr;
  }
};
template <class W, class T, std::size_t N>
published_each(T* (W::*)[N], T** const (&)[N]) -> published_each<W, T, N>;

// A global array whose elements name, in order, the elements of an array member of kind W.
template <class W, class T, std::size_t N>
struct published_array {
  T* (&Globals)[N];
  T* (W::*Member)[N];

  void Name(const W* newest) const {
    for (std::size_t i = 0; i < N; ++i)
      Globals[i] = newest != nullptr ? (newest->*Member)[i] : nullptr;
  }
};
template <class W, class T, std::size_t N>
published_array(T* (&)[N], T* (W::*)[N]) -> published_array<W, T, N>;

// Names in each global the control of newest it stands for, or null in every one when newest is
// null: PublishControls(newest, published{EditRun, &RunWindow::edit_run_}, ...).
template <class W, class... Controls>
void PublishControls(const W* newest, const Controls&... controls) {
  (controls.Name(newest), ...);
}

}  // namespace vorn
