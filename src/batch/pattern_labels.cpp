// The table of pattern labels.
#include "batch/pattern_labels.h"

#include <unordered_map>
#include <utility>

namespace vorn {

namespace {

// The index is the pattern number; renaming or replacing entries can invalidate a view that
// PatternLabel gave out earlier.
std::vector<std::string> labels;

// The sign is tested first, since a negative number cast to size_t would become a huge index.
bool IsPattern(int16_t p) { return p >= 0 && static_cast<std::size_t>(p) < labels.size(); }

}  // namespace

std::string_view PatternLabel(int16_t p) {
  return IsPattern(p) ? std::string_view(labels[static_cast<std::size_t>(p)]) : "";
}

bool SetPatternLabel(int16_t p, std::string_view label) {
  if (!IsPattern(p)) return false;
  labels[static_cast<std::size_t>(p)] = label;
  return true;
}

const std::vector<std::string>& PatternLabels() { return labels; }

void SetPatternLabels(std::vector<std::string> replacement) { labels = std::move(replacement); }

void TakePatternLabels(const pattern_table& t) {
  const std::size_t rows = t.Rows > 0 ? static_cast<std::size_t>(t.Rows) : 0;
  // Only the counts are compared, so renamed labels survive a table with equally many rows, even a
  // different one.
  if (labels.size() != rows) PutDeclaredPatternLabels(t);
}

void PutDeclaredPatternLabels(const pattern_table& t) {
  const std::size_t rows = t.Rows > 0 ? static_cast<std::size_t>(t.Rows) : 0;
  labels.assign(rows, std::string());
  for (std::size_t p = 0; p < rows; ++p) labels[p] = t.Label(static_cast<int16_t>(p));
}

std::string JoinedLabels(const std::vector<int16_t>& patterns) {
  std::vector<std::pair<std::string, int>> counted;  // in the order the labels first come
  std::unordered_map<std::string, std::size_t> place;
  for (int16_t p : patterns) {
    std::string label(PatternLabel(p));
    // The stored index is the place the next entry of counted will take. For labels a, b, a: a
    // gets 0, b gets 1, and the second a finds 0 and raises its count, giving "a ×2 b".
    const auto [at, first] = place.try_emplace(label, counted.size());
    if (first)
      counted.emplace_back(std::move(label), 1);
    else
      ++counted[at->second].second;
  }
  std::string joined;
  for (const auto& [label, count] : counted) {
    if (!joined.empty()) joined += ' ';
    joined += label;
    // The bytes are the UTF-8 multiplication sign; a count of one is left out.
    if (count > 1) joined += " \xC3\x97" + std::to_string(count);
  }
  return joined;
}

void ResetPatternLabels() { labels.clear(); }

}  // namespace vorn
