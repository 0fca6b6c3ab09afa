#include "model/branches.h"

#include <algorithm>

namespace vorn {

branches::branches() {
  branch main;
  main.Name = "main";
  main.History = std::make_unique<history>();
  branches_.push_back(std::move(main));
}

void branches::Clear() {
  branches_.resize(1);
  branches_[0].History->Clear();
  branches_[0].History->SetBudget(budget_);
  shown_ = 0;
  shows_ = 0;
}

int branches::Named(std::string_view name) const {
  for (int b = 0; b < Count(); ++b)
    if (At(b).Name == name) return b;
  return -1;
}

void branches::Show(int b) {
  if (b < 0 || b >= Count()) return;
  shown_ = b;
  At(b).LastShown = ++shows_;
}

int branches::OwnerOf(int b, int64_t t, bool entry) const {
  // Up the line while t lies at or before this branch's fork (before or at, for an entry,
  // which the fork's own history does not hold).
  while (At(b).Parent >= 0 && (entry ? t <= At(b).Fork : t < At(b).Fork)) b = At(b).Parent;
  return b;
}

int64_t branches::Oldest(int b) const {
  int64_t oldest = At(b).History->Oldest();
  // A parent reaches further back only as long as it still holds the fork.
  while (At(b).Parent >= 0) {
    const branch& parent = At(At(b).Parent);
    if (parent.History->Oldest() > At(b).Fork) break;
    oldest = parent.History->Oldest();
    b = At(b).Parent;
  }
  return oldest;
}

int branches::Fork(int64_t t, const network_snapshot& at, int64_t name) {
  const history& from = StatesOf(t);
  branch b;
  b.Name = "branch " + std::to_string(Count()) + " (from " + std::to_string(name) + ")";
  b.Parent = OwnerOf(shown_, t, false);
  b.Fork = t;
  b.History = std::make_unique<history>();
  b.History->SetInterval(from.Interval());
  b.History->SetMaxGap(from.MaxGap());
  b.History->SetKeepFirst(true);
  b.History->Begin(at, t);
  branches_.push_back(std::move(b));
  Show(Count() - 1);
  Balance();
  return Count() - 1;
}

void branches::SetBudget(std::size_t bytes) {
  budget_ = bytes;
  Balance();
}

std::size_t branches::Bytes() const {
  std::size_t bytes = 0;
  for (const branch& b : branches_) bytes += b.History->Bytes();
  return bytes;
}

void branches::Balance() {
  std::vector<int> order;
  for (int b = 0; b < Count(); ++b)
    if (b != shown_) order.push_back(b);
  std::sort(order.begin(), order.end(),
            [this](int x, int y) { return At(x).LastShown < At(y).LastShown; });
  std::size_t held = Bytes();
  for (int b : order) {
    if (held <= budget_) break;
    history& h = *At(b).History;
    const std::size_t had = h.Bytes();
    h.SetBudget(had > held - budget_ ? had - (held - budget_) : 0);
    held -= had - h.Bytes();
  }
  std::size_t others = 0;
  for (int b : order) others += At(b).History->Bytes();
  // The shown branch records on within what the others leave.
  Current().SetBudget(budget_ > others ? budget_ - others : 0);
}

}  // namespace vorn
