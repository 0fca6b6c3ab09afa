#pragma once
// The open windows of one kind, oldest first, and the globals that name the newest of them.
// A window joins when it is made and leaves when it closes or is deleted, so the list never holds
// a window that has gone. Whenever the newest window changes, the kind's publish function names
// it (or null) in the registry pointer and in the global pointers to its controls, so those
// globals never name a closed window or one of its controls.

#include <algorithm>
#include <vector>

namespace vorn {

template <class W>
class open_windows {
 public:
  // publish(newest) sets the kind's globals to the newest open window and its controls, or to
  // null when newest is null.
  using publish_fn = void (*)(W* newest);
  explicit open_windows(publish_fn publish) : publish_(publish) {}

  void Add(W* window) {
    windows_.push_back(window);
    publish_(window);
  }
  // Removes the window; when it was the newest, the next newest one is named instead.
  void Remove(const W* window) {
    const bool was_newest = !windows_.empty() && windows_.back() == window;
    std::erase(windows_, window);
    if (was_newest) publish_(Newest());
  }
  bool Contains(const W* window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
  }
  // The most recently made window still open, or null.
  W* Newest() const { return windows_.empty() ? nullptr : windows_.back(); }
  bool Empty() const { return windows_.empty(); }
  // Forgets every window and names none.
  void Clear() {
    windows_.clear();
    publish_(nullptr);
  }

 private:
  publish_fn publish_;
  std::vector<W*> windows_;
};

}  // namespace vorn
