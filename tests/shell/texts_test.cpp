// Unit designations read from fields, with texts the fuzz target of the parser found wrong fed to
// the parser and to the Link control's lookup.

#include "shell/texts.h"
#include "batch/designations.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/model.h"
#include "model/testing.h"
#include "shell/link_window.h"

namespace vorn {
namespace {

using namespace std::string_literals;

class DesignationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    input_ = MakeSet("Input", 1, 1);
    in_ = MakeSet("In", 1, 3);
    output_ = MakeSet("OutputSet", 10, 10);
    MakeSet("M\xE4nner", 1, 5);
    ConnectUnits(SetMember(in_, 2), SetMember(output_, 7), 0.5f, 0.5f);
  }
  void TearDown() override { ResetModel(); }

  set* input_ = nullptr;
  set* in_ = nullptr;
  set* output_ = nullptr;
};

TEST_F(DesignationTest, AFirstWordHoldingANulNamesNoSet) {
  struct designation_case {
    std::string Text;
    set* Set;  // the set of the unit designated, null for none
    int16_t Index;
  };
  const designation_case cases[] = {
      {"Input 0", input_, 0},
      {"Input\0\0 -0"s, nullptr, 0},
      {"In\0put 0"s, nullptr, 0},
      {"\0Input 0"s, nullptr, 0},
      {"OutputSet\0 7"s, nullptr, 0},
      // The index is read as far as its leading digits go, a NUL ending them as any letter does.
      {"OutputSet 3\0 7"s, output_, 3},
      {"OutputSet 3\0"s, output_, 3},
      // The spelling of recordings and conditions designates the same units.
      {"OutputSet:44", output_, 44},
      {"Input:2", input_, 2},
      {"OutputSet:", nullptr, 0},
      {"OutputSet:100", nullptr, 0},
      {"Outputset:4", nullptr, 0},
  };
  for (const designation_case& c : cases) {
    SCOPED_TRACE(c.Text);
    unit* u = DesignatedUnit(c.Text);
    if (c.Set == nullptr) {
      EXPECT_EQ(u, nullptr);
    } else {
      EXPECT_EQ(u, SetMember(c.Set, c.Index));
    }
  }
  EXPECT_NE(LinkBetween("In 2", "OutputSet 7"), nullptr);
  EXPECT_EQ(LinkBetween("In\0 2"s, "OutputSet 7"), nullptr);
  EXPECT_EQ(LinkBetween("In 2", "OutputSet\0 7"s), nullptr);
}

TEST_F(DesignationTest, TheFieldsTheFuzzTargetFoundDesignateNothing) {
  // From and To as the target split its input at the first line feed: the To field's first word
  // is "Input" and two NULs, which was taken for the set "Input".
  const std::string from =
      "M\xE4\0\0\0\0\0\0\0\0\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9F"
      "\x9F\x9F\x9F\x9F\x9F\x9F\x9F\x9Fnnr -0"s;
  const std::string to = "Input\0\0 -0\nIInput\xAE +0"s;
  EXPECT_EQ(DesignatedUnit(from), nullptr);
  EXPECT_EQ(DesignatedUnit(to), nullptr);
  EXPECT_EQ(DesignatedUnit(from + "\n" + to), nullptr);
  EXPECT_EQ(LinkBetween(from, to), nullptr);
}

}  // namespace
}  // namespace vorn
