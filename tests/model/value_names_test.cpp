#include "model/value_names.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model_test.h"

namespace vorn {
namespace {

// Two sets as the experiment makes them (a small input set fully connected to a map), a
// parameter, and a set whose name holds colons.
class ValueNamesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The parameter is installed by address, so the fixture's own float is what the name lrate
    // resolves to.
    InstallParameter("lrate", &lrate_);
    input_ = MakeSet("InputSet", 1, 4);
    output_ = MakeSet("OutputSet", 10, 10);
    // Links run only from InputSet to OutputSet. The reverse direction and the set map:a have
    // none, and the cases about missing links depend on that.
    ConnectSets(input_, output_, 0.5f, -0.5f);
    odd_ = MakeSet("map:a", 1, 3);
  }

  // The names resolved, or the message, as one text for a table's expectation.
  static std::vector<std::string> Columns(std::string_view name) {
    // A fresh list for each name, so the result holds the columns of that name alone.
    value_list list;
    const std::string error = AddValues(list, name);
    if (!error.empty()) return {"error: " + error};
    return list.Names;
  }

  float lrate_ = 0.05f;
  set* input_ = nullptr;
  set* output_ = nullptr;
  set* odd_ = nullptr;
};

TEST_F(ValueNamesTest, NamesResolveToTheAddressesOfTheirFloats) {
  value_list list;
  // A set and a feature without an index stand for every unit of the set, so these five names give
  // 1 + 1 + 4 + 1 + 1 = 8 values.
  for (const char* name : {"lrate", "OutputSet:37:Output", "InputSet:Free2",
                           "OutputSet:37<-InputSet:3:Weight", "OutputSet:0<-InputSet:1:Free3"}) {
    ASSERT_EQ(AddValues(list, name), "") << name;
  }
  unit* u37 = output_->Members[37];
  // A link's name puts the receiver before the arrow and the sender after it, while GetLink takes
  // the sender first.
  const std::vector<float*> expected = {
      &lrate_,
      &u37->Output,
      &input_->Members[0]->Free2,
      &input_->Members[1]->Free2,
      &input_->Members[2]->Free2,
      &input_->Members[3]->Free2,
      &GetLink(input_->Members[3], u37)->Weight,
      &GetLink(input_->Members[1], output_->Members[0])->Free3,
  };
  // Compares the pointers, not the numbers behind them: many floats here could hold equal values.
  EXPECT_EQ(list.Values, expected);
  EXPECT_EQ(list.Names, (std::vector<std::string>{
                            "lrate", "OutputSet:37:Output", "InputSet:0:Free2", "InputSet:1:Free2",
                            "InputSet:2:Free2", "InputSet:3:Free2",
                            "OutputSet:37<-InputSet:3:Weight", "OutputSet:0<-InputSet:1:Free3"}));

  // Read each cycle: what the records hold now.
  lrate_ = 0.25f;
  u37->Output = -1.5f;
  input_->Members[2]->Free2 = 7.0f;
  GetLink(input_->Members[3], u37)->Weight = 0.125f;
  // ReadValues writes one float for each entry, so the buffer must have room for Size() of them.
  std::vector<float> now(list.Size());
  ReadValues(list, now.data());
  EXPECT_EQ(now[0], 0.25f);
  EXPECT_EQ(now[1], -1.5f);
  // Entries 2 to 5 are the four InputSet units, so entry 4 is unit 2; the link's weight follows
  // them at 6.
  EXPECT_EQ(now[4], 7.0f);
  EXPECT_EQ(now[6], 0.125f);
}

// One name with the columns it must give. Errors share the same field, marked by the prefix that
// Columns() puts before a message.
struct name_case {
  const char* name;
  std::vector<std::string> columns;  // or one entry "error: <message>"
};

TEST_F(ValueNamesTest, EachNameGivesItsColumnsOrTheMessageNamingTheBadWord) {
  // The error cases fix which part is blamed. Index 100 is the first beyond 100 units, and an
  // index too long for any integer type must still be called beyond the set, with its digits as
  // written. In OutputSet:37<-InputSet:3 the last colon parts off the feature, so the 3 is refused
  // as a link feature.
  const std::vector<name_case> cases = {
      // Column names are written plainly, whatever the spelling of the index.
      {"OutputSet:007:Netinput", {"OutputSet:7:Netinput"}},
      {"OutputSet:99:Free1", {"OutputSet:99:Free1"}},
      // A set name may hold colons: the last one parts the index, or the feature.
      {"map:a:2:Output", {"map:a:2:Output"}},
      {"map:a:Output", {"map:a:0:Output", "map:a:1:Output", "map:a:2:Output"}},
      {"map:a:2<-map:a:0:Weight", {"error: map:a:2 has no link from map:a:0"}},
      {"", {"error: empty value name"}},
      {"lrat", {"error: no parameter named \"lrat\""}},
      {"Outputset:37:Output", {"error: no set named \"Outputset\""}},
      {"Outputset:Output", {"error: no set named \"Outputset\""}},
      {"OutputSet:37:output",
       {"error: no unit feature named \"output\" (a unit's are Output, Netinput, Free1, Free2, "
        "Free3)"}},
      {"OutputSet:37:Weight",
       {"error: no unit feature named \"Weight\" (a unit's are Output, Netinput, Free1, Free2, "
        "Free3)"}},
      {"OutputSet:200:Output", {"error: index 200 is beyond OutputSet's 100 units"}},
      {"OutputSet:100:Output", {"error: index 100 is beyond OutputSet's 100 units"}},
      {"OutputSet:99999999999999999999:Output",
       {"error: index 99999999999999999999 is beyond OutputSet's 100 units"}},
      {"OutputSet:-1:Output", {"error: \"-1\" is not a unit index (a unit is set:index)"}},
      {"OutputSet:x:Output", {"error: \"x\" is not a unit index (a unit is set:index)"}},
      {"OutputSet:37<-InputSet:3:Output",
       {"error: no link feature named \"Output\" (a link's are Weight, Free1, Free2, Free3)"}},
      {"OutputSet:37<-InputSet:9:Weight", {"error: index 9 is beyond InputSet's 4 units"}},
      {"OutputSet:37<-InputSet:Weight",
       {"error: \"InputSet\" names no unit (a unit is set:index, as OutputSet:37)"}},
      {"InputSet:3<-OutputSet:37:Weight", {"error: InputSet:3 has no link from OutputSet:37"}},
      {"OutputSet<-InputSet:3:Weight",
       {"error: \"OutputSet\" names no unit (a unit is set:index, as OutputSet:37)"}},
      {"OutputSet:37<-InputSet:3",
       {"error: no link feature named \"3\" (a link's are Weight, Free1, Free2, Free3)"}},
  };
  for (const name_case& c : cases) EXPECT_EQ(Columns(c.name), c.columns) << c.name;

  // A name with a NUL character names no set, though a C string lookup would find InputSet.
  EXPECT_EQ(Columns(std::string_view("InputSet\0x:Output", 17)).size(), 1u);
  // rfind with start 0 can match only at the front, so a result of 0 means that the message begins
  // with this text.
  EXPECT_EQ(Columns(std::string_view("InputSet\0x:Output", 17))[0].rfind("error: no set", 0), 0u);
}

// A unit may be named by its own name where its index would stand, as a data map's input units
// are named by their columns.
TEST_F(ValueNamesTest, AUnitsOwnNameStandsForItsIndex) {
  SetUnitName(input_->Members[2], "sepal length");
  SetUnitName(input_->Members[3], "sepal length");
  EXPECT_EQ(Columns("InputSet:sepal length:Free1"), (std::vector<std::string>{"InputSet:2:Free1"}));
  EXPECT_EQ(Columns("OutputSet:37<-InputSet:sepal length:Weight"),
            (std::vector<std::string>{"OutputSet:37<-InputSet:2:Weight"}));
  EXPECT_EQ(
      Columns("InputSet:petal:Output"),
      (std::vector<std::string>{"error: \"petal\" is not a unit index (a unit is set:index)"}));
}

// The windows write a unit's value with spaces where the colons are: both spellings name the
// same floats under the same column names, and a spaced name that is wrong is told in colons.
TEST_F(ValueNamesTest, TheWindowsSpellingNamesTheSameValues) {
  const std::vector<name_case> cases = {
      {"OutputSet 44 Output", {"OutputSet:44:Output"}},
      {"  OutputSet 44 Output ", {"OutputSet:44:Output"}},
      {"OutputSet  044  Free1", {"OutputSet:44:Free1"}},
      {"InputSet Output",
       {"InputSet:0:Output", "InputSet:1:Output", "InputSet:2:Output", "InputSet:3:Output"}},
      {"OutputSet 37 <- InputSet 3 Weight", {"OutputSet:37<-InputSet:3:Weight"}},
      {"OutputSet 37<-InputSet 3 Free2", {"OutputSet:37<-InputSet:3:Free2"}},
      {"Outputset 44 Output", {"error: no set named \"Outputset\""}},
      {"OutputSet 44",
       {"error: no unit feature named \"44\" (a unit's are Output, Netinput, "
        "Free1, Free2, Free3)"}},
  };
  for (const name_case& c : cases) EXPECT_EQ(Columns(c.name), c.columns) << c.name;
  value_list spaced, colons;
  ASSERT_EQ(AddValues(spaced, "OutputSet 37 <- InputSet 3 Weight"), "");
  ASSERT_EQ(AddValues(colons, "OutputSet:37<-InputSet:3:Weight"), "");
  EXPECT_EQ(spaced.Values, colons.Values);
  condition c;
  ASSERT_EQ(ParseCondition("OutputSet 44 Output >= 0.5", c), "");
  EXPECT_EQ(c.Value, &output_->Members[44]->Output);
  EXPECT_EQ(c.Name, "OutputSet:44:Output");
}

// A reading is named after the parameters and before the sets; the first time it is found it is
// measured, so that what binds it reads a value at once.
TEST_F(ValueNamesTest, AReadingIsFoundByItsNameAndMeasuredWhenFirstAsked) {
  static float qe = 0.0f;
  static int measured = 0;
  measured = 0;
  AddReading("QE", &qe, [] {
    ++measured;
    qe = 2.5f;
  });
  EXPECT_FALSE(ReadingAsked(&qe));
  EXPECT_EQ(BindableNames(), (std::vector<std::string>{"lrate", "QE"}));
  value_list list;
  ASSERT_EQ(AddValues(list, "QE"), "");
  EXPECT_EQ(list.Values, std::vector<float*>{&qe});
  EXPECT_EQ(qe, 2.5f);
  EXPECT_TRUE(ReadingAsked(&qe));
  EXPECT_EQ(BindableNamed("QE"), &qe);
  EXPECT_EQ(measured, 1);
  EXPECT_EQ(BindableNamed("lrate"), &lrate_);
  EXPECT_EQ(BindableNamed("TE"), nullptr);
  // A parameter of the same name comes first.
  static float own_qe = 0.0f;
  InstallParameter("QE", &own_qe);
  EXPECT_EQ(BindableNamed("QE"), &own_qe);
  ForgetReadings();
  EXPECT_EQ(ReadingNamed("QE"), nullptr);
}

TEST_F(ValueNamesTest, AFailedNameLeavesTheListAsItWas) {
  value_list list;
  ASSERT_EQ(AddValues(list, "lrate"), "");
  // InputSet exists but Weight is no unit feature; in the next name the receiver is good and the
  // sender's index 8 is past InputSet's 4 units. Failing late must not leave part of a name in the
  // list.
  EXPECT_NE(AddValues(list, "InputSet:Weight"), "");
  EXPECT_NE(AddValues(list, "OutputSet:37<-InputSet:8:Weight"), "");
  EXPECT_EQ(list.Names, std::vector<std::string>{"lrate"});
  EXPECT_EQ(list.Values.size(), 1u);
}

// Without the parameter this name would give the four outputs of InputSet. A single address shows
// that parameters are looked up first and that the set's values are not added as well.
TEST_F(ValueNamesTest, AParameterNameWinsOverTheSetItWouldOtherwiseName) {
  float odd = 3.0f;
  InstallParameter("InputSet:Output", &odd);
  value_list list;
  ASSERT_EQ(AddValues(list, "InputSet:Output"), "");
  EXPECT_EQ(list.Values, std::vector<float*>{&odd});
}

// A condition's text and the three parts expected from it; column is the value's name with the
// blanks around it removed.
struct condition_case {
  const char* text;
  comparison test;
  float threshold;
  const char* column;
};

TEST_F(ValueNamesTest, ConditionsParseWithOrWithoutBlanks) {
  // The text may have blanks at either end and around the comparison, or none, and the number may
  // carry a plus sign, an exponent or be infinite. In Weight<-0.5 the second "<-" has to be read
  // as less than -0.5, though the first one in the same text is an arrow.
  const std::vector<condition_case> cases = {
      {"OutputSet:37:Output >= 0.5", comparison::greater_or_equal, 0.5f, "OutputSet:37:Output"},
      {"lrate<0.1", comparison::less, 0.1f, "lrate"},
      {"  lrate   <=   +2e-3 ", comparison::less_or_equal, 2e-3f, "lrate"},
      {"lrate > -inf", comparison::greater, -std::numeric_limits<float>::infinity(), "lrate"},
      // The arrow of a link is not a comparison; "<-0.5" after the name is one.
      {"OutputSet:37<-InputSet:3:Weight > 0", comparison::greater, 0.0f,
       "OutputSet:37<-InputSet:3:Weight"},
      {"OutputSet:37<-InputSet:3:Weight<-0.5", comparison::less, -0.5f,
       "OutputSet:37<-InputSet:3:Weight"},
      // The threshold is the float nearest the text, so a value stored from the same text is
      // equal to it.
      {"lrate >= 0.7", comparison::greater_or_equal, 0.7f, "lrate"},
  };
  for (const condition_case& c : cases) {
    condition parsed;
    ASSERT_EQ(ParseCondition(c.text, parsed), "") << c.text;
    EXPECT_EQ(parsed.Test, c.test) << c.text;
    // Exact equality is meant: the threshold has to be the very float that the compiler makes from
    // the same digits.
    EXPECT_EQ(parsed.Threshold, c.threshold) << c.text;
    EXPECT_EQ(parsed.Name, c.column) << c.text;
  }
}

TEST_F(ValueNamesTest, ConditionErrorsNameTheBadPart) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"lrate", "\"lrate\" has no comparison (value >, <, >= or <= number)"},
      {"OutputSet:37<-InputSet:3:Weight",
       "\"OutputSet:37<-InputSet:3:Weight\" has no comparison (value >, <, >= or <= number)"},
      {"lrate >= half", "\"half\" is not a number"},
      {"lrate > 1e99", "\"1e99\" is beyond the range of a float"},
      {"lrate > nan", "\"nan\" is no number to compare with"},
      {"QE <= -NaN", "\"-NaN\" is no number to compare with"},
      {"lrate = 0.5", "\"lrate = 0.5\" has no comparison (value >, <, >= or <= number)"},
      {">= 0.5", "no value before >="},
      {"lrat > 0.5", "no parameter named \"lrat\""},
      {"InputSet:Output > 0.5", "\"InputSet:Output\" names 4 values; a condition tests one"},
  };
  for (const auto& [text, message] : cases) {
    condition c;
    c.Threshold = 9.0f;
    EXPECT_EQ(ParseCondition(text, c), message) << text;
    EXPECT_EQ(c.Value, nullptr) << text;
    EXPECT_EQ(c.Threshold, 9.0f) << text;
  }
}

TEST_F(ValueNamesTest, ConditionsTestTheValueAsItIsNow) {
  struct holds_case {
    const char* text;
    float value;
    bool holds;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The float 0.7 lies slightly below the decimal 0.7 and the float 0.3 slightly above 0.3, so
  // those two cases would fail against a threshold kept in double. NaN fails each comparison, even
  // >= -inf, which any other value passes.
  const std::vector<holds_case> cases = {
      {"OutputSet:5:Output >= 0.5", 0.5f, true},  {"OutputSet:5:Output >= 0.5", 0.49f, false},
      {"OutputSet:5:Output > 0.5", 0.5f, false},  {"OutputSet:5:Output > 0.5", 0.51f, true},
      {"OutputSet:5:Output <= 0.5", 0.5f, true},  {"OutputSet:5:Output <= 0.5", 0.51f, false},
      {"OutputSet:5:Output < 0.5", 0.5f, false},  {"OutputSet:5:Output < 0.5", -0.0f, true},
      {"OutputSet:5:Output >= 0.7", 0.7f, true},  {"OutputSet:5:Output <= 0.3", 0.3f, true},
      {"OutputSet:5:Output >= -inf", nan, false}, {"OutputSet:5:Output < inf", nan, false},
      {"OutputSet:5:Output < inf", 1e38f, true},
  };
  for (const holds_case& c : cases) {
    condition parsed;
    ASSERT_EQ(ParseCondition(c.text, parsed), "") << c.text;
    // Set only after the parse, so Holds() must read through the stored address; a value copied
    // while parsing would give the wrong answer.
    output_->Members[5]->Output = c.value;
    EXPECT_EQ(parsed.Holds(), c.holds) << c.text << " with " << c.value;
  }
}

// Needs no network, hence no fixture. The two lookups report an unknown name differently: unit
// features start at 0 with Output, so none is -1, while link features start at 1 with Weight,
// which leaves 0 for none. A caller must not test both in the same way.
TEST(FeatureNamesTest, NamesFindTheirNumbersExactly) {
  EXPECT_EQ(UnitFeatureNamed("Output"), 0);
  EXPECT_EQ(UnitFeatureNamed("Free3"), 4);
  EXPECT_EQ(UnitFeatureNamed("output"), -1);
  EXPECT_EQ(UnitFeatureNamed("Weight"), -1);
  EXPECT_EQ(LinkFeatureNamed("Weight"), 1);
  EXPECT_EQ(LinkFeatureNamed("Free3"), 4);
  EXPECT_EQ(LinkFeatureNamed("Output"), 0);
  EXPECT_EQ(LinkFeatureNamed(""), 0);
}

}  // namespace
}  // namespace vorn
