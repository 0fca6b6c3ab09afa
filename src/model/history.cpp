/*
 * Holds a run as full snapshots at some positions and one entry per cycle between them, so that a
 * position without a snapshot can be reached by replay from an earlier one. The caller fills the
 * snapshot StateSlot gives and KeepState files it under the newest position, which AddCycle moves
 * on by one. A running byte total follows what is added and dropped, and thinning works it down
 * toward the budget. Dropped snapshots go to a spare list, from which later captures reuse the
 * storage.
 */
#include "model/history.h"

#include <cstring>
#include <iterator>

namespace vorn {

namespace {

// What a cycle entry and a word of file input take in their deques.
constexpr std::size_t entry_bytes = sizeof(cycle_entry);
constexpr std::size_t word_bytes = sizeof(float);

// Compares bits, not values: a NaN equals a NaN of the same bits, while 0 and -0 differ. The empty
// case is kept away from memcmp, as data() may then be null.
template <typename T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// A capacity of 30 adds 31 bytes, one for the terminator.
std::size_t TextBytes(const std::string& text) {
  // Short texts live inside the string itself.
  return sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0);
}

}  // namespace

// A size equal to the sum of the members means no padding, whose undefined bytes would make equal
// states compare as different.
static_assert(sizeof(unit_state) == 5 * sizeof(float), "unit_state is compared as bytes");
static_assert(sizeof(link_state) == 4 * sizeof(float) + 2 * sizeof(unit*),
              "link_state is compared as bytes");

// Parameters and sets are matched by place, so the same ones in another order count as a
// difference.
bool SameNetwork(const network_snapshot& a, const network_snapshot& b) {
  if (a.RandomState != b.RandomState || a.Seed != b.Seed || !SameBits(a.Units, b.Units) ||
      !SameBits(a.Links, b.Links) || a.UnitNames != b.UnitNames ||
      a.Parameters.size() != b.Parameters.size() || a.Sets.size() != b.Sets.size())
    return false;
  for (std::size_t i = 0; i < a.Parameters.size(); ++i) {
    const parameter_state& p = a.Parameters[i];
    const parameter_state& q = b.Parameters[i];
    if (p.Name != q.Name || std::memcmp(&p.Value, &q.Value, sizeof p.Value) != 0) return false;
  }
  for (std::size_t i = 0; i < a.Sets.size(); ++i) {
    const set_state& s = a.Sets[i];
    const set_state& t = b.Sets[i];
    if (s.Slot != t.Slot || s.Name != t.Name || s.Rows != t.Rows || s.Columns != t.Columns ||
        s.SquareSize != t.SquareSize)
      return false;
  }
  return true;
}

// Counts capacity rather than size, since a reused snapshot keeps its larger storage.
std::size_t history::StateBytes(const network_snapshot& state) {
  std::size_t bytes = sizeof(network_snapshot) + state.Units.capacity() * sizeof(unit_state) +
                      state.Links.capacity() * sizeof(link_state) +
                      state.Sets.capacity() * sizeof(set_state) +
                      state.Parameters.capacity() * sizeof(parameter_state);
  for (const std::string& name : state.UnitNames) bytes += TextBytes(name);
  bytes += (state.UnitNames.capacity() - state.UnitNames.size()) * sizeof(std::string);
  // The string object itself is already inside sizeof(set_state), so only its text outside the
  // object is added; the same holds for the parameters below.
  for (const set_state& s : state.Sets) bytes += TextBytes(s.Name) - sizeof(std::string);
  for (const parameter_state& p : state.Parameters)
    bytes += TextBytes(p.Name) - sizeof(std::string);
  return bytes;
}

// Budget and gap settings stay as they are. Entries start at 1 because position 0 is the state
// before cycle 1.
void history::Clear() {
  for (auto& [cycle, k] : states_) spare_.push_back(std::move(k.State));
  for (auto& [cycle, k] : keys_) spare_.push_back(std::move(k.State));
  states_.clear();
  keys_.clear();
  entries_.clear();
  file_words_.clear();
  entries_start_ = 1;
  file_start_ = 0;
  newest_ = 0;
  newest_state_ = 0;
  bytes_ = 0;
  begun_ = false;
}

// Begun at 2000, the history holds the state of position 2000 and its first entry will be cycle
// 2001.
void history::Begin(const network_snapshot& start, int64_t at) {
  Clear();
  begun_ = true;
  newest_ = at;
  newest_state_ = at;
  entries_start_ = at + 1;
  StateSlot() = start;
  KeepState();
}

void history::SetBudget(std::size_t bytes) {
  budget_ = bytes;
  Thin();
}

// Takes the old share out first, so a snapshot replaced at the same position is counted once.
void history::Recount(kept& k) {
  bytes_ -= k.Bytes;
  k.Bytes = StateBytes(*k.State);
  bytes_ += k.Bytes;
}

// Gives the same snapshot until KeepState takes it. A recycled one still holds its old contents,
// so the caller must overwrite all of it.
network_snapshot& history::StateSlot() {
  if (!slot_) {
    if (!spare_.empty()) {
      slot_ = std::move(spare_.back());
      spare_.pop_back();
    } else {
      slot_ = std::make_unique<network_snapshot>();
    }
  }
  return *slot_;
}

// A state already kept at this position is replaced and its storage recycled.
void history::KeepState() {
  StateSlot();
  kept& k = states_[newest_];
  if (k.State) spare_.push_back(std::move(k.State));
  k.State = std::move(slot_);
  Recount(k);
  newest_state_ = newest_;
  Thin();
}

void history::AddKey(const network_snapshot& state) {
  kept& k = keys_[newest_];
  if (!k.State) {
    if (spare_.empty()) {
      k.State = std::make_unique<network_snapshot>();
    } else {
      k.State = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  *k.State = state;
  Recount(k);
  Thin();
}

void history::AddCycle(cycle_entry entry, std::span<const float> file_words) {
  // FileStart counts from the first word recorded, not from the front of the deque, so trimming
  // leaves older entries valid. With 100 words trimmed and 20 held, the next entry gets 120, which
  // FileWordsOf turns back into index 20.
  entry.FileStart = file_start_ + file_words_.size();
  entry.FileWords = static_cast<uint32_t>(file_words.size());
  if (!file_words.empty())
    file_words_.insert(file_words_.end(), file_words.begin(), file_words.end());
  entries_.push_back(entry);
  ++newest_;
  bytes_ += entry_bytes + file_words.size() * word_bytes;
  if (bytes_ > budget_) Thin();
}

void history::FileWordsOf(int64_t t, std::vector<float>& out) const {
  const cycle_entry& e = Entry(t);
  const auto from = file_words_.begin() + static_cast<std::ptrdiff_t>(e.FileStart - file_start_);
  out.assign(from, from + e.FileWords);
}

// Erasing from a map leaves iterators to other states valid, which the walk in Thin relies on.
void history::Drop(std::map<int64_t, kept>::iterator at) {
  bytes_ -= at->second.Bytes;
  spare_.push_back(std::move(at->second.State));
  states_.erase(at);
}

// A state at c stays, but a key state at c goes with the later ones. With c = 7 and newest 10,
// entries 10, 9 and 8 are removed.
void history::DiscardAfter(int64_t c) {
  while (!states_.empty() && std::prev(states_.end())->first > c) Drop(std::prev(states_.end()));
  for (auto at = keys_.lower_bound(c); at != keys_.end();) {
    bytes_ -= at->second.Bytes;
    spare_.push_back(std::move(at->second.State));
    at = keys_.erase(at);
  }
  while (newest_ > c && !entries_.empty()) {
    const cycle_entry& e = entries_.back();
    bytes_ -= entry_bytes + e.FileWords * word_bytes;
    // Words lie in cycle order, so those of the last entry are at the back.
    file_words_.resize(file_words_.size() - e.FileWords);
    entries_.pop_back();
    --newest_;
  }
  newest_ = c;
  newest_state_ = states_.empty() ? c : std::prev(states_.end())->first;
}

// With states at 0, 100 and 200, cycle 150 starts from 100 and cycle 200 from 200 itself. A c
// before them all gives the oldest position.
int64_t history::StartFor(int64_t c) const {
  auto at = states_.upper_bound(c);
  return at == states_.begin() ? Oldest() : std::prev(at)->first;
}

const network_snapshot* history::StateAt(int64_t c) const {
  auto at = states_.find(c);
  return at == states_.end() ? nullptr : at->second.State.get();
}

const network_snapshot* history::KeyAt(int64_t c) const {
  auto at = keys_.find(c);
  return at == keys_.end() ? nullptr : at->second.State.get();
}

// Run after the oldest state is dropped. If 100 is now the oldest, entries up to and including 100
// go, and a key state at 100 stays.
void history::TrimFront() {
  const int64_t oldest = Oldest();
  while (!keys_.empty() && keys_.begin()->first < oldest) {
    bytes_ -= keys_.begin()->second.Bytes;
    spare_.push_back(std::move(keys_.begin()->second.State));
    keys_.erase(keys_.begin());
  }
  // Entry t is needed for the replay of cycle t, so every cycle after the oldest state stays.
  while (entries_start_ <= oldest && !entries_.empty()) {
    const cycle_entry& e = entries_.front();
    bytes_ -= entry_bytes + e.FileWords * word_bytes;
    file_words_.erase(file_words_.begin(), file_words_.begin() + e.FileWords);
    file_start_ += e.FileWords;
    entries_.pop_front();
    ++entries_start_;
  }
}

void history::Thin() {
  // The newest state is never dropped, nor the first when keep_first_ is set.
  const std::size_t least = keep_first_ ? 2 : 1;
  while (bytes_ > budget_ && states_.size() > least) {
    bool dropped = false;
    // Every other state of the older half, where the gap it leaves stays within MaxGap and it
    // carries no key state.
    const std::size_t half = states_.size() / 2;
    auto at = std::next(states_.begin());
    for (std::size_t i = 1; i < half && bytes_ > budget_ && at != states_.end(); ++i) {
      auto next = std::next(at);
      if (next == states_.end()) break;
      const int64_t before = std::prev(at)->first;
      // With states at 0, 10, 20 and 30, half is 2 and a pass may drop 10, leaving a gap of 20, if
      // max_gap_ allows that.
      if (next->first - before <= max_gap_ && !keys_.contains(at->first)) {
        Drop(at);
        dropped = true;
        at = next;
        if (at != states_.end()) ++at;  // keep the one after
      } else {
        at = next;
      }
    }
    // Nothing could go within the gap rule, so one state goes regardless of it, and the loop then
    // tries the gentler pass again.
    if (!dropped && bytes_ > budget_) {
      if (keep_first_) {
        // The first stays: the oldest after it that carries no key state goes, and the replay
        // from the one before it grows; none such: nothing more can go.
        auto oldest = std::next(states_.begin());
        while (oldest != std::prev(states_.end()) && keys_.contains(oldest->first)) ++oldest;
        // Only the newest is left to choose, so thinning ends with the total still above the
        // budget.
        if (oldest == std::prev(states_.end())) break;
        Drop(oldest);
      } else {
        // Here the history gives up reach instead: its range now begins at the next state, and
        // what lay before it is trimmed.
        Drop(states_.begin());
        TrimFront();
      }
    }
  }
  // Thinned states are storage no longer counted; a few are kept to capture into.
  if (spare_.size() > 4) spare_.resize(4);
}

}  // namespace vorn
