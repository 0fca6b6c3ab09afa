#pragma once
// The fixture every model test starts from: a fresh model and a seed clock the test sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/model.h"
#include "model/testing.h"

namespace vorn {

// The seconds the test clock shows; tests change it to stand for a later second.
inline int32_t test_seconds = 0;
inline int32_t TestClock() { return test_seconds; }

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    test_seconds = 4242;
    SetSeedClock(TestClock);
  }
  void TearDown() override { ResetModel(); }

  // Every unit's Output from a list of values, in index order.
  static set* SetWithOutputs(const std::vector<float>& outputs) {
    set* s = MakeSet("Values", 1, static_cast<int16_t>(outputs.size()));
    for (std::size_t i = 0; i < outputs.size(); ++i) s->Members[i]->Output = outputs[i];
    return s;
  }

  // The Froms of a unit's links, head first.
  static std::vector<unit*> LinkSources(const unit* u) {
    std::vector<unit*> froms;
    for (const link* l = u->Links; l != nullptr; l = l->Next) froms.push_back(l->From);
    return froms;
  }

  static int32_t CountLinks(const unit* u) { return static_cast<int32_t>(LinkSources(u).size()); }
};

}  // namespace vorn
