// The labels a Winner map cell shows: one of each label in the order they first come, a label
// that several of the cell's patterns have written once with its count.
#include "batch/pattern_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(PatternLabelsTest, ACellsLabelsAreJoinedOnceEachWithTheirCounts) {
  SetPatternLabels({"setosa", "versicolor", "setosa", "virginica", "setosa", "versicolor"});
  struct cell {
    std::vector<int16_t> won;
    const char* shown;
  };
  for (const cell& c : {cell{{}, ""}, cell{{1}, "versicolor"}, cell{{0, 3}, "setosa virginica"},
                        cell{{0, 1, 2, 4, 5},
                             "setosa \xC3\x97"
                             "3 versicolor \xC3\x97"
                             "2"},
                        cell{{1, 2, 5},
                             "versicolor \xC3\x97"
                             "2 setosa"}}) {
    EXPECT_EQ(JoinedLabels(c.won), c.shown);
  }
  ResetPatternLabels();
}

}  // namespace
}  // namespace vorn
