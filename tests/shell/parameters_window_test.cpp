// The Parameters window (layout, shown values, Update) and the Commands window (list, Do,
// Parameter(n)), each with two windows open where a window might act through the other's controls.

#include <malloc.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "shell_test.h"

namespace vorn {
namespace {

// Variables the test experiment installs as parameters, named "p0", "p1", ...
float values[max_parameters];
// String literals, so the pointers given to InstallParameter stay valid for the whole run. The
// position in this table is also the index into values.
const char* const value_names[max_parameters] = {"p0", "p1", "p2",  "p3",  "p4",  "p5",  "p6", "p7",
                                                 "p8", "p9", "p10", "p11", "p12", "p13", "p14"};

// Fixture for tests that read and write values directly and compare them with what a Parameters
// window shows or stores. The parameters are installed by a hook that runs during Start, so
// StartWithParameters has to come before any window is opened.
class ParametersTest : public ShellTest {
 protected:
  // Starts the test experiment with n parameters, all 0.
  void StartWithParameters(int n) {
    // n is captured by copy because the hook is stored outside this function and may outlive the
    // call.
    on_test_build = [n] {
      for (int i = 0; i < n; ++i) {
        // values is shared by all tests of the file, so numbers left by an earlier test are wiped
        // here.
        values[i] = 0.0f;
        InstallParameter(value_names[i], &values[i]);
      }
    };
    Start(test_experiment);
  }

  // The value field of parameter i in a Parameters window.
  static TEdit* Field(TWindow* window, int i) {
    // The cast is unchecked: the window must be a Parameters window and not null.
    return static_cast<ParametersWindow*>(window)->Field(i);
  }
  // A failed press ends only this helper, so the test carries on to its own checks.
  void Update(TWindow* window) { ASSERT_TRUE(Driver().Press(window, ParametersWindow::id_update)); }
};

// Adds the number of parameters as the test's argument.
class ParametersLayoutTest : public ParametersTest, public ::testing::WithParamInterface<int> {};

// For 0, 1 and 3 parameters the heights are 65, 93 and 149. The button moves down with the rows:
// for three it sits at 15 + 84 = 99.
TEST_P(ParametersLayoutTest, WindowGrowsByOneRowPerParameter) {
  const int n = GetParam();
  StartWithParameters(n);
  TWindow* window = Open(VornWindow::id_parameters, "Parameters");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Attr.W, 180);
  EXPECT_EQ(window->Attr.H, 65 + 28 * n);
  // The button is created first, then a label and a field per parameter: three parameters give 7
  // children. The loop below indexes by this order, so the count must be right before it starts.
  ASSERT_EQ(window->Controls().size(), static_cast<std::size_t>(1 + 2 * n));
  const auto* update = static_cast<const TButton*>(window->Controls()[0].get());
  EXPECT_EQ(update->Id(), 113);
  EXPECT_EQ(update->Text(), "Update");
  EXPECT_TRUE(update->IsDefault());
  EXPECT_EQ(update->Attr.X, 5);
  EXPECT_EQ(update->Attr.Y, 15 + 28 * n);
  EXPECT_EQ(update->Attr.W, 80);
  EXPECT_EQ(update->Attr.H, 25);
  EXPECT_EQ(ParameterChangeButton, update);
  for (int i = 0; i < n; ++i) {
    // Labels take the odd places and fields the even ones: for i = 2 the label is child 5 and the
    // field child 6.
    const TControl& name = *window->Controls()[static_cast<std::size_t>(1 + 2 * i)];
    const auto& field =
        static_cast<const TEdit&>(*window->Controls()[static_cast<std::size_t>(2 + 2 * i)]);
    // Rows start at 5, 33 and 61; the label sits 3 pixels lower than its field.
    const int16_t y = static_cast<int16_t>(5 + 28 * i);
    EXPECT_EQ(name.Kind(), control_kind::static_text);
    EXPECT_EQ(name.Id(), -1);
    EXPECT_EQ(name.Text(), value_names[i]);
    EXPECT_EQ(std::vector<int16_t>({name.Attr.X, name.Attr.Y, name.Attr.W, name.Attr.H}),
              std::vector<int16_t>({5, static_cast<int16_t>(y + 3), 75, 24}));
    EXPECT_EQ(field.Kind(), control_kind::edit);
    EXPECT_EQ(field.Id(), -1);
    EXPECT_EQ(field.TextLimit(), 14);
    EXPECT_EQ(std::vector<int16_t>({field.Attr.X, field.Attr.Y, field.Attr.W, field.Attr.H}),
              std::vector<int16_t>({82, y, 90, 24}));
    // The global table must hold this window's fields in installation order.
    EXPECT_EQ(parameters[i], &field);
  }
  // The slot after the last field is null and marks the end of the table. With no parameters that
  // is already parameters[0].
  EXPECT_EQ(parameters[n], nullptr);
  Update(window);  // with no parameter it changes nothing, and nothing fails
}
// No row, a single row and several rows, so both the fixed part of the height and the step per row
// are covered.
INSTANTIATE_TEST_SUITE_P(Rows, ParametersLayoutTest, ::testing::Values(0, 1, 3));

// The width of ten is a minimum, not a limit: 0.05 is padded with five spaces, 123456.000 fills it
// exactly, and 1e10 takes 15 characters.
TEST_F(ParametersTest, ValuesAreShownWithTenPlacesAndThreeDecimals) {
  const struct {
    float Value;
    const char* Shown;
  } cases[] = {
      {0.0001f, "     0.000"},
      {0.05f, "     0.050"},
      {-2.5f, "    -2.500"},
      {123456.0f, "123456.000"},
      // Wider than the field's 14 characters: shown whole, not cut.
      {1e10f, "10000000000.000"},
  };
  StartWithParameters(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    // Set before the window opens, because the fields are filled at that moment. Each case opens
    // another window and reads that one; the earlier ones stay open.
    values[0] = c.Value;
    TWindow* window = Open(VornWindow::id_parameters, "Parameters");
    EXPECT_EQ(Field(window, 0)->Text(), c.Shown);
  }
}

// Conversion stops at the first character that does not fit: "  -3x" gives -3, and text without a
// number gives 0 instead of keeping the old value.
TEST_F(ParametersTest, UpdateReadsEveryFieldAsStrtodDoes) {
  const struct {
    const char* Text;
    float Value;
  } cases[] = {
      {"abc", 0.0f},
      {"2.5e-1", 0.25f},
      {"  -3x", -3.0f},
      {"", 0.0f},
      // The user types at most 14 characters.
      {"12345678901234567", 12345678901234.0f},
  };
  StartWithParameters(1);
  TWindow* window = Open(VornWindow::id_parameters, "Parameters");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.Text + "\"");
    // No case yields 99, so a value of 0 afterwards shows that Update really stored it.
    values[0] = 99.0f;
    // The field is passed as a pointer because the value fields share the id -1 with their labels
    // and cannot be looked up by id.
    ASSERT_TRUE(App().Type(window->HWindow, Field(window, 0), c.Text, 0));
    Update(window);
    EXPECT_EQ(values[0], c.Value);
  }
}

// A parameter the experiment keeps up to date shows in its row like the others, takes no typing,
// and "Update" leaves it as the experiment has it, however stale its field.
TEST_F(ParametersTest, ReadOnlyParameterIsShownButNeitherTypedIntoNorUpdated) {
  on_test_build = [] {
    for (int i = 0; i < 3; ++i) values[i] = 1.0f;
    InstallParameter(value_names[0], &values[0]);
    InstallParameter(value_names[1], &values[1], parameter_access::read_only);
    InstallParameter(value_names[2], &values[2]);
  };
  Start(test_experiment);
  TWindow* window = Open(VornWindow::id_parameters, "Parameters");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Attr.H, 65 + 28 * 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Field(window, i)->IsReadOnly(), i == 1);
    EXPECT_EQ(Field(window, i)->Text(), "     1.000");
  }
  EXPECT_FALSE(Driver().Type(window, Field(window, 1), "5"));
  EXPECT_EQ(Field(window, 1)->Text(), "     1.000");
  ASSERT_TRUE(Driver().Type(window, Field(window, 0), "2"));
  ASSERT_TRUE(Driver().Type(window, Field(window, 2), "3"));
  values[1] = 7.0f;  // moved on by the experiment since the field was written
  Update(window);
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 7.0f);
  EXPECT_EQ(values[2], 3.0f);
}

// Pressing Update without typing must not damage values whose text is longer than a user may type.
// 1e14f is stored as 100000000376832 and shown with 19 characters; cut to 14 it would come back as
// 10000000037683, a tenth of its size.
TEST_F(ParametersTest, UpdateOnUntouchedFieldsKeepsTheValuesShown) {
  const float largest = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float Value;
    float Kept;  // what Update leaves: the value as "%10.3f" shows it
  } cases[] = {
      {0.05f, 0.05f},
      {-2.5f, -2.5f},
      {123456.0f, 123456.0f},
      {1e13f, 1e13f},
      // Wider than the 14 characters the user may type.
      {1e14f, 1e14f},
      {-1e14f, -1e14f},
      {1e20f, 1e20f},
      {1e38f, 1e38f},
      {largest, largest},
      {-largest, -largest},
      {inf, inf},
      {-inf, -inf},
      // Three decimals are all the field shows.
      {0.0001f, 0.0f},
      {0.1234f, 0.123f},
      {-7.0006f, -7.001f},
  };
  // Each case takes one parameter, so the table of cases may not outgrow the parameter slots.
  static_assert(std::size(cases) <= max_parameters);
  StartWithParameters(static_cast<int>(std::size(cases)));
  // Has to come after the start, which sets the values to 0, and before the window opens and shows
  // them.
  for (std::size_t i = 0; i < std::size(cases); ++i) values[i] = cases[i].Value;
  TWindow* window = Open(VornWindow::id_parameters, "Parameters");
  Update(window);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(values[i], cases[i].Kept)
        << "shown as \"" << Field(window, static_cast<int>(i))->Text() << "\"";
  }
  // A second Update changes nothing more.
  Update(window);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(values[i], cases[i].Kept) << i;
  // Not a number is unequal to itself, so it cannot be a row in the table above and needs isnan.
  values[0] = std::numeric_limits<float>::quiet_NaN();
  // The window is already open and still shows the old text; without this refresh Update would
  // store that old number again.
  ShowParameterValues(parameters);
  Update(window);
  EXPECT_TRUE(std::isnan(values[0])) << Field(window, 0)->Text();
}

TEST_F(ParametersTest, UpdateReplacesEveryParameterAndTheRefreshShowsNewValues) {
  StartWithParameters(3);
  // This field is never edited, yet it is shown as 0.000, so Update writes back 0 in place of
  // 0.0001.
  values[1] = 0.0001f;
  TWindow* window = Open(VornWindow::id_parameters, "Parameters");
  Field(window, 0)->SetText("1.5");
  Field(window, 2)->SetText("-2");
  Update(window);
  EXPECT_EQ(values[0], 1.5f);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], -2.0f);

  // Doubles the value once per cycle: two cycles take 1.5 to 3 and then to 6, and the open window
  // must show the result without being reopened.
  on_test_run = [] { values[0] = values[0] * 2.0f; };
  RunCycles(Open(VornWindow::id_run, "Run"), "2");
  EXPECT_EQ(Field(window, 0)->Text(), "     6.000");
  // The typed "-2" has been replaced by the formatted value, so the refresh covers parameters the
  // run did not change too.
  EXPECT_EQ(Field(window, 2)->Text(), "    -2.000");
}

// Both windows show the same variable but have separate fields, so the stored number tells whose
// field was read.
TEST_F(ParametersTest,
       EachParametersWindowActsOnItsOwnFieldsAndTheOlderOneTakesOverWhenTheNewerCloses) {
  StartWithParameters(1);
  TWindow* older = Open(VornWindow::id_parameters, "Parameters");
  TWindow* newer = Open(VornWindow::id_parameters, "Parameters");
  Field(older, 0)->SetText("1");
  Field(newer, 0)->SetText("2");
  // The newer window holds 2 and owns the global table, so a result of 1 proves that the older
  // window used its own field.
  Update(older);
  EXPECT_EQ(values[0], 1.0f);

  ASSERT_TRUE(Driver().Close(newer));
  // The window pointer, the field table and the button pointer must move back together; one left
  // behind would point into the closed window.
  EXPECT_EQ(ParWind, older);
  EXPECT_EQ(parameters[0], Field(older, 0));
  EXPECT_EQ(ParameterChangeButton, older->Control(ParametersWindow::id_update));
  Field(older, 0)->SetText("7");
  Update(older);
  EXPECT_EQ(values[0], 7.0f);

  // After the fallback a run has to refresh the older window, which it can only reach through the
  // restored table.
  on_test_run = [] { values[0] = 8.0f; };
  RunCycles(Open(VornWindow::id_run, "Run"), "1");
  EXPECT_EQ(Field(older, 0)->Text(), "     8.000");

  ASSERT_TRUE(Driver().Close(older));
  EXPECT_EQ(ParWind, nullptr);
  EXPECT_EQ(parameters[0], nullptr);
  // With no Parameters window open the run must still complete, having nothing to refresh. The
  // count of 2 covers this cycle and the one before.
  RunCycles(Driver().Find("Run"), "1");
  EXPECT_EQ(test_runs, 2);
}

// Commands window.

// What the test commands did, in order.
std::vector<std::string> calls;
// Parameter(1) .. Parameter(4) and Parameter(0), as the recording command saw them.
std::vector<std::optional<std::string>> words;

// Copies the words into strings at once, so the record does not depend on how long the returned
// pointers last. A missing word is kept as nullopt, distinct from an empty one.
void RecordWords() {
  words.clear();
  for (int16_t n : {1, 2, 3, 4, 0}) {
    const char* word = Parameter(n);
    words.push_back(word != nullptr ? std::optional<std::string>(word) : std::nullopt);
  }
}

// A name and the function to call for it; a repeated name is allowed.
struct installed_command {
  const char* Name;
  command_proc Proc;
};

// Fixture for tests that install commands, fill a Commands window and press its button. Commands
// take no arguments and return nothing, so they report through the file's calls and words.
class CommandsTest : public ShellTest {
 protected:
  // Both records outlive a single test, so they are emptied before each one.
  void SetUp() override {
    ShellTest::SetUp();
    calls.clear();
    words.clear();
  }

  void StartWithCommands(std::vector<installed_command> commands) {
    // The hook keeps its own copy of the list, because the parameter is gone once this function
    // returns.
    on_test_build = [commands] {
      for (const installed_command& c : commands) InstallCommand(c.Name, c.Proc);
    };
    Start(test_experiment);
  }

  // Chooses or types a command name and presses "Do".
  void Do(TWindow* window, std::string_view name) {
    ASSERT_TRUE(Driver().Type(window, CommandsWindow::id_combo, name));
    ASSERT_TRUE(Driver().Press(window, CommandsWindow::id_do));
  }
  void SetArguments(TWindow* window, std::string_view text) {
    ASSERT_TRUE(Driver().Type(window, CommandsWindow::id_parameters_field, text));
  }
  static TComboBox* Combo(TWindow* window) {
    // Unchecked cast: the window must be a Commands window.
    return static_cast<TComboBox*>(window->Control(CommandsWindow::id_combo));
  }
};

// The names are installed out of order, so a list that merely kept installation order would fail.
TEST_F(CommandsTest, TheListIsSortedAndSizedByTheNumberOfCommands) {
  StartWithCommands({{"zeta", [] {}}, {"alpha", [] {}}, {"mid", [] {}}});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  EXPECT_EQ(Combo(window)->Entries(), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  // One row of 17 more than there are commands, plus 25: three commands give 93.
  EXPECT_EQ(Combo(window)->Attr.H, (3 + 1) * 17 + 25);
  EXPECT_EQ(ComboCommands, Combo(window));
  EXPECT_EQ(EditCommand, window->Control(CommandsWindow::id_parameters_field));
}

TEST_F(CommandsTest, DoWithoutCommandsDoesNothing) {
  StartWithCommands({});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  // The same formula with no commands: 17 + 25 = 42.
  EXPECT_EQ(Combo(window)->Attr.H, 42);
  EXPECT_TRUE(Combo(window)->Entries().empty());
  // Pressed first with the box still empty, then with a name that matches nothing; neither may
  // raise a message box.
  ASSERT_TRUE(Driver().Press(window, CommandsWindow::id_do));
  Do(window, "go");
  EXPECT_TRUE(Driver().Boxes().empty());
}

// The whole name must match, including case and blanks: "go" does not start "gone", and "go " and
// "Go" call nothing. A name installed twice calls both functions, the first installed first.
TEST_F(CommandsTest, DoCallsEveryCommandOfThatNameInInstallationOrder) {
  StartWithCommands({{"go", [] { calls.push_back("first go"); }},
                     {"gone", [] { calls.push_back("gone"); }},
                     {"go", [] { calls.push_back("second go"); }},
                     {"nineteen_characters", [] { calls.push_back("long name"); }}});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  const struct {
    const char* Text;
    std::vector<std::string> Calls;
  } cases[] = {
      {"go", {"first go", "second go"}},
      {"gone", {"gone"}},
      {"nineteen_characters", {"long name"}},
      {"nineteen_character", {}},
      {"Go", {}},
      {"go ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("combo \"") + c.Text + "\"");
    calls.clear();
    Do(window, c.Text);
    EXPECT_EQ(calls, c.Calls);
  }
  calls.clear();
  // Picks the entry from the list instead of typing it, which must lead to the same call.
  ASSERT_TRUE(Driver().Choose(window, CommandsWindow::id_combo, "gone"));
  ASSERT_TRUE(Driver().Press(window, CommandsWindow::id_do));
  EXPECT_EQ(calls, (std::vector<std::string>{"gone"}));
}

// Runs of spaces count as one separator and leading ones are skipped. Parameter(0) gives the first
// word, the same as Parameter(1).
TEST_F(CommandsTest, ParameterSplitsTheArgumentsAtSpaces) {
  using words_t = std::vector<std::optional<std::string>>;
  const struct {
    const char* Arguments;
    words_t Words;  // Parameter(1) .. Parameter(4), then Parameter(0)
  } cases[] = {
      {"  10   20 x", {"10", "20", "x", std::nullopt, "10"}},
      {"", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"   ", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"one", {"one", std::nullopt, std::nullopt, std::nullopt, "one"}},
  };
  StartWithCommands({{"words", RecordWords}});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("arguments \"") + c.Arguments + "\"");
    SetArguments(window, c.Arguments);
    Do(window, "words");
    EXPECT_EQ(words, c.Words);
  }
}

// While a command runs, the arguments come from the window whose button was pressed; at other
// times from the newest window still open.
TEST_F(CommandsTest, ParameterReadsTheWindowWhoseDoRunsOtherwiseTheNewest) {
  StartWithCommands({{"words", RecordWords}});
  TWindow* older = Open(VornWindow::id_commands, "Commands");
  TWindow* newer = Open(VornWindow::id_commands, "Commands");
  SetArguments(older, "a b");
  SetArguments(newer, "c d");
  // The newer window is the registered one here, so reading "a" shows that the pressed window
  // takes precedence.
  Do(older, "words");
  EXPECT_EQ(words.at(0), "a");
  Do(newer, "words");
  EXPECT_EQ(words.at(0), "c");
  // Outside a command, the newest window's field is read.
  EXPECT_STREQ(Parameter(2), "d");

  // Each window's Do reads its own combo box.
  words.clear();
  // The older window's box still holds "words", so a press that read the wrong box would fill the
  // record again.
  ASSERT_TRUE(Driver().Type(newer, CommandsWindow::id_combo, ""));
  ASSERT_TRUE(Driver().Press(newer, CommandsWindow::id_do));
  EXPECT_TRUE(words.empty());

  ASSERT_TRUE(Driver().Close(newer));
  EXPECT_EQ(CommandsWind, older);
  EXPECT_EQ(ComboCommands, Combo(older));
  // The older window is the newest one left, and its own arguments are read from now on.
  EXPECT_STREQ(Parameter(1), "a");
  ASSERT_TRUE(Driver().Close(older));
  EXPECT_EQ(CommandsWind, nullptr);
  EXPECT_EQ(EditCommand, nullptr);
  EXPECT_EQ(Parameter(1), nullptr);
}

// Parameter(1) .. Parameter(4), "-" for none, joined by spaces.
std::string Joined() {
  std::string text;
  for (int16_t n = 1; n <= 4; ++n) {
    const char* word = Parameter(n);
    // A missing word still takes a place, so "a b" gives "a b - -" and the records can be compared
    // as whole strings.
    text += std::string(n > 1 ? " " : "") + (word != nullptr ? word : "-");
  }
  return text;
}

// For commands that act on windows: the window they close and the one they press "Do" in.
TWindow* window_to_close = nullptr;
// Commands have no parameters, so a test passes windows to them through these two globals, set
// before the press.
TWindow* window_to_press = nullptr;

// Notes what the command reads, closes window_to_close, and notes what it reads then.
void NoteAroundClosing(const std::string& command) {
  calls.push_back(command + " " + Joined());
  // Destroys the window in the middle of the command; for "close" it is the one whose button is
  // being handled. The pointer must not be used after this.
  ASSERT_TRUE(DestroyWindow(window_to_close->HWindow));
  calls.push_back(command + " " + Joined());
}

// The two records must be equal: the arguments belong to the running command and not to the field,
// which is gone by the second read. The other window's "c d" must not slip in.
TEST_F(CommandsTest, ACommandThatClosesItsOwnWindowStillReadsItsArguments) {
  StartWithCommands({{"close", [] { NoteAroundClosing("close"); }}});
  TWindow* older = Open(VornWindow::id_commands, "Commands");
  TWindow* newer = Open(VornWindow::id_commands, "Commands");
  SetArguments(older, "a  b");
  SetArguments(newer, "c d");
  window_to_close = older;
  Do(older, "close");
  EXPECT_EQ(calls, (std::vector<std::string>{"close a b - -", "close a b - -"}));
  EXPECT_EQ(Driver().FindAll("Commands"), std::vector<TWindow*>{newer});

  // The last Commands window too: no other field is left to read.
  calls.clear();
  SetArguments(newer, "e");
  window_to_close = newer;
  Do(newer, "close");
  EXPECT_EQ(calls, (std::vector<std::string>{"close e - - -", "close e - - -"}));
  EXPECT_EQ(Driver().Find("Commands"), nullptr);
  // Once the command has ended its arguments are dropped, and with no window left there is nothing
  // to read.
  EXPECT_EQ(Parameter(1), nullptr);
}

// Arguments are kept per running command, as on a stack: the inner command sees "c" before and
// after the outer window closes, and on return the outer one sees "a b" again although its window
// no longer exists.
TEST_F(CommandsTest, ANestedDoReadsItsOwnArgumentsAndTheOuterCommandKeepsItsOwn) {
  // "outer" presses "Do" for "inner" in another window; "inner" closes the outer window.
  StartWithCommands({{"outer",
                      [] {
                        calls.push_back("outer " + Joined());
                        // No input is served while a handler runs: the command presses it itself.
                        auto* other = static_cast<CommandsWindow*>(window_to_press);
                        other->CommandCombo()->SetText("inner");
                        // Runs the inner command to its end within this call, so its two records
                        // stand between the outer command's two.
                        other->DoCommand();
                        calls.push_back("outer " + Joined());
                      }},
                     {"inner", [] { NoteAroundClosing("inner"); }}});
  TWindow* first = Open(VornWindow::id_commands, "Commands");
  TWindow* second = Open(VornWindow::id_commands, "Commands");
  SetArguments(first, "a b");
  SetArguments(second, "c");
  window_to_press = second;
  window_to_close = first;
  Do(first, "outer");
  EXPECT_EQ(calls, (std::vector<std::string>{"outer a b - -", "inner c - - -", "inner c - - -",
                                             "outer a b - -"}));
  EXPECT_EQ(Driver().FindAll("Commands"), std::vector<TWindow*>{second});
}

TEST_F(CommandsTest, ParameterReadsFortyEightCharactersOfTheField) {
  StartWithCommands({{"words", RecordWords}});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  // 46 characters, a space, then a word cut to its first character.
  const std::string first(46, 'f');
  // The text is 50 characters long; 46 + 1 + 1 = 48 leaves only the "x" of the last word.
  SetArguments(window, first + " xyz");
  Do(window, "words");
  EXPECT_EQ(words, (std::vector<std::optional<std::string>>{first, "x", std::nullopt, std::nullopt,
                                                            first}));
  // Twenty-four one-letter words fill the 48 characters.
  std::string many;
  // The letters a to x, each followed by a space, make 24 * 2 = 48 characters, so the "z" added
  // next is the 49th and is not read.
  for (char c = 'a'; c < 'a' + 24; ++c) many += std::string(1, c) + " ";
  SetArguments(window, many + "z");
  Do(window, "words");
  EXPECT_EQ(words, (std::vector<std::optional<std::string>>{"a", "b", "c", "d", "a"}));
  // Read outside a command, so the limit of 48 holds on that path as well.
  EXPECT_STREQ(Parameter(24), "x");
  EXPECT_EQ(Parameter(25), nullptr);
}

// Bytes malloc has handed out and not had back.
std::size_t HeldBytes() { return mallinfo2().uordblks; }

// At file scope because the command that fills it is a plain function without captures.
std::string last_arguments;

// The address sanitizer's allocator is not malloc's, so mallinfo2 sees nothing of what it hands
// out: built with it, the test only runs the path, a few thousand times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int presses = 10000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature is asked for in a nested condition, since a compiler without __has_feature could not
// parse it on the same line as the defined test.
constexpr int presses = 10000;
#else
constexpr int presses = 1000000;
#endif
#else
// Enough presses for a small leak to show: one lost block each, at least 32 bytes with 64-bit
// glibc, would add 32 million bytes against the million allowed.
constexpr int presses = 1000000;
#endif

TEST_F(CommandsTest, ArgumentsTypedAMillionTimesCostNoMemory) {
  // The command passes both words on unchecked, so the field must hold at least two words on every
  // press.
  StartWithCommands(
      {{"keep", [] { last_arguments.assign(Parameter(1)).append(" ").append(Parameter(2)); }}});
  TWindow* window = Open(VornWindow::id_commands, "Commands");
  ASSERT_TRUE(Driver().Type(window, CommandsWindow::id_combo, "keep"));
  // The number makes the arguments differ from press to press, so memory kept per distinct text
  // would show as well. Press 7 types "w7 v7".
  auto press = [&](int i) {
    const std::string n = std::to_string(i);
    ASSERT_TRUE(Driver().Type(window, CommandsWindow::id_parameters_field, "w" + n + " v" + n));
    ASSERT_TRUE(Driver().Press(window, CommandsWindow::id_do));
  };
  press(0);  // whatever is made once is made before the count starts
  const std::size_t before = HeldBytes();
  for (int i = 1; i <= presses; ++i) press(i);
  // Outside a command too (getword's own words, which the model's tests count a million of).
  for (int i = 0; i < presses / 10; ++i) {
    // This loop only reads the field and runs no command, so last_arguments keeps the words of the
    // last press.
    const std::string text = "u" + std::to_string(i);
    ASSERT_TRUE(Driver().Type(window, CommandsWindow::id_parameters_field, text));
    ASSERT_STREQ(Parameter(1), text.c_str());
  }
  EXPECT_EQ(last_arguments, "w" + std::to_string(presses) + " v" + std::to_string(presses));
  // The margin of a million bytes allows for the allocator's and the windows' own changes; growth
  // in step with the number of presses would exceed it.
  EXPECT_LT(HeldBytes(), before + 1000000) << "held " << before << " bytes before";
}

}  // namespace
}  // namespace vorn
