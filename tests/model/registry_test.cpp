// The parameter and command tables: installing, finding, refusing past the last slot and
// resetting.
#include "model_test.h"

namespace vorn {
namespace {

using RegistryTest = ModelTest;

// One longer than the table's limit, so the refusal test has a real address to offer once all
// max_parameters slots are taken.
float parameters[max_parameters + 1];
// Commands take no arguments and return nothing, so they report through these counters, which
// outlive a test and must be zeroed before counting.
int calls[2];
void FirstCommand() { ++calls[0]; }
void SecondCommand() { ++calls[1]; }

TEST_F(RegistryTest, ParametersFillSlotsInInstallationOrder) {
  InstallParameter("rate", &parameters[0]);
  InstallParameter("rate", &parameters[1]);  // names need not differ
  EXPECT_EQ(up_index, 2);
  EXPECT_EQ(up[0], &parameters[0]);
  EXPECT_EQ(up[1], &parameters[1]);
  EXPECT_STREQ(up_names[0], "rate");
  EXPECT_STREQ(up_names[1], "rate");
  EXPECT_EQ(up_installed[0], 1);
  EXPECT_EQ(up_installed[1], 1);
  EXPECT_EQ(up_installed[2], 0);
  *up[1] = 0.75f;  // as the parameters window writes it
  // The slot holds the variable's own address, not a copy, so a write through up[1] shows here.
  EXPECT_EQ(parameters[1], 0.75f);
}

TEST_F(RegistryTest, ParameterNamedFindsTheLastInstalledOfThatWholeName) {
  EXPECT_EQ(ParameterNamed("rate"), nullptr);  // nothing installed
  InstallParameter("rate", &parameters[0]);
  InstallParameter("size", &parameters[1]);
  InstallParameter("rate", &parameters[2]);
  // Slots 0 and 2 both carry this name; the later one wins.
  EXPECT_EQ(ParameterNamed("rate"), &parameters[2]);
  EXPECT_EQ(ParameterNamed("size"), &parameters[1]);
  // A prefix, a longer word and another case all miss, so the match is exact.
  for (const char* other : {"", "rat", "rates", "Rate"}) EXPECT_EQ(ParameterNamed(other), nullptr);
  // Slots 0 to 2 are filled: 2 is the last in use, 3 the first free.
  EXPECT_TRUE(IsInstalled(2));
  EXPECT_FALSE(IsInstalled(3));
  EXPECT_FALSE(IsInstalled(-1));
}

TEST_F(RegistryTest, AParameterPastTheFifteenthIsRefused) {
  for (int i = 0; i < max_parameters; ++i) InstallParameter("p", &parameters[i]);
  EXPECT_EQ(up_index, max_parameters);
  InstallParameter("extra", &parameters[max_parameters]);
  EXPECT_EQ(up_index, max_parameters);
  // Runs to parameter_slots, so a refused install that still wrote past the limit would show.
  for (int i = max_parameters; i < parameter_slots; ++i) {
    EXPECT_EQ(up[i], nullptr) << i;
    EXPECT_EQ(up_names[i], nullptr) << i;
  }
  EXPECT_EQ(up[max_parameters - 1], &parameters[max_parameters - 1]);
}

TEST_F(RegistryTest, CommandsFillSlotsAndAThirtyFirstIsRefused) {
  calls[0] = calls[1] = 0;
  InstallCommand("first", FirstCommand);
  InstallCommand("second", SecondCommand);
  EXPECT_EQ(uc_index, 2);
  EXPECT_STREQ(uc_names[1], "second");
  // Unequal call counts, one and two, would expose swapped slots.
  uc[0]();
  uc[1]();
  uc[1]();
  EXPECT_EQ(calls[0], 1);
  EXPECT_EQ(calls[1], 2);

  for (int i = 2; i < max_commands; ++i) InstallCommand("more", FirstCommand);
  EXPECT_EQ(uc_index, max_commands);
  InstallCommand("extra", SecondCommand);
  EXPECT_EQ(uc_index, max_commands);
  // The refused command has another name, so overwriting the last slot would show.
  EXPECT_STREQ(uc_names[max_commands - 1], "more");
}

TEST_F(RegistryTest, ResetModelEmptiesTheTablesAndRestoresStartValues) {
  InstallParameter("p", &parameters[0]);
  InstallCommand("c", FirstCommand);
  MakeSet("S", 2, 2);
  Squaresize = 3;
  // Makes the next set run out of memory, so the reset has a failure to clear.
  FailAllocationsAfter(0);
  MakeSet("T", 1, 1);
  ResetModel();
  EXPECT_EQ(up_index, 0);
  EXPECT_EQ(up[0], nullptr);
  EXPECT_EQ(up_installed[0], 0);
  EXPECT_EQ(uc_index, 0);
  EXPECT_EQ(uc[0], nullptr);
  EXPECT_EQ(currentset, 0);
  EXPECT_EQ(SetArray[0], nullptr);
  EXPECT_EQ(nr_all_units, 0);
  EXPECT_EQ(unit_error, 0);
  EXPECT_EQ(Squaresize, 15);
  EXPECT_EQ(rand(), 16838);                            // the start state again
  // Comes last because a new set would upset the counts checked above.
  EXPECT_NE(MakeSet("U", 1, 1)->Members[0], nullptr);  // allocations succeed again
}

}  // namespace
}  // namespace vorn
