// The table of pattern labels.
#include "batch/pattern_labels.h"

#include <utility>

namespace vorn {

namespace {

std::vector<std::string> labels;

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
  if (labels.size() != rows) PutDeclaredPatternLabels(t);
}

void PutDeclaredPatternLabels(const pattern_table& t) {
  const std::size_t rows = t.Rows > 0 ? static_cast<std::size_t>(t.Rows) : 0;
  labels.assign(rows, std::string());
  for (std::size_t p = 0; p < rows; ++p) labels[p] = t.Label(static_cast<int16_t>(p));
}

std::string JoinedLabels(const std::vector<int16_t>& patterns) {
  std::string joined;
  for (int16_t p : patterns) {
    if (!joined.empty()) joined += ' ';
    joined += PatternLabel(p);
  }
  return joined;
}

void ResetPatternLabels() { labels.clear(); }

}  // namespace vorn
