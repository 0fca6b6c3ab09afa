#pragma once
// The open windows of one kind, oldest first. A window joins when it is made and leaves when it
// closes or is deleted, so the list never holds a window that has gone; the newest entry is the
// one a registry pointer falls back to when a newer window of the kind closes.

#include <algorithm>
#include <vector>

namespace vorn {

template <class W>
class open_windows {
 public:
  void Add(W* window) { windows_.push_back(window); }
  // Removes the window; false when it was not listed.
  bool Remove(const W* window) { return std::erase(windows_, window) > 0; }
  bool Contains(const W* window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
  }
  // The most recently made window still open, or null.
  W* Newest() const { return windows_.empty() ? nullptr : windows_.back(); }
  bool Empty() const { return windows_.empty(); }
  void Clear() { windows_.clear(); }

 private:
  std::vector<W*> windows_;
};

}  // namespace vorn
