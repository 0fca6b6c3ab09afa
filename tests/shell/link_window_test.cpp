// The Link control and the link hover window: layout, reading and changing a link's features,
// binding them to a file or a plot axis, and the global pointers to their controls.

#include <stdlib.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "link_maps_test.h"
#include "shell/files_window.h"
#include "shell/plots_window.h"
#include "unit_views_test.h"

namespace vorn {
namespace {

// Drives the Link control and the link hover window through the headless driver and checks what
// they show and store. The fixture builds the small network, opens the map of links from Source 0
// to Target and double-clicks cell 1, so the tests begin with a control for that link. From there
// they type unit names, choose a feature and press buttons, then look at the link's own fields,
// the file and plot pointer tables or the message boxes. Those tables and the control pointers are
// globals, so the order of steps within a test matters.
class LinkControlTest : public LinkMapTest {
 protected:
  // The base SetUp runs first, then the network is started, because the map can only be opened on
  // sets that exist.
  void SetUp() override {
    LinkMapTest::SetUp();
    StartSmall({{0, 1.0f}, {1, 0.25f}, {3, -0.5f}});
    // The map shows the Target set as seen from Source 0, so cell q stands for the link from
    // Source 0 to Target q.
    map = OpenMap(true, "Target", "Source 0");
    ASSERT_NE(map, nullptr);
    // A double click on cell 1.
    Driver().Mouse(map, msg_left_button_down, key_left_button, 41, 17, 1000);
    // Cells are 25 wide but share borders, so they start at 5 + 24q. Cell 1 spans x 29 to 53 and
    // row 0 spans y 5 to 29, which puts (41, 17) at its centre. The second press falls on the same
    // point 100 later and completes the double click.
    Driver().Mouse(map, msg_left_button_down, key_left_button, 41, 17, 1100);
    control = dynamic_cast<LinkWindow*>(Driver().Find("Link control"));
    ASSERT_NE(control, nullptr);
  }

  // Types into a field of this control only. The ASSERT ends this helper on failure, not the
  // calling test, which goes on to its own checks.
  void TypeInto(TEdit* field, std::string_view text) {
    ASSERT_TRUE(App().Type(control->HWindow, field, text, 0));
  }
  // Selects a feature by its list text, as a user would. The control answers by rewriting the
  // Value field, so a number to be stored has to be typed after this call.
  void ChooseFeature(const char* name) {
    ASSERT_TRUE(Driver().Choose(control, LinkWindow::id_features, std::string_view(name)));
  }
  // Gives the text on display and not the link's number, so the tests also check the formatting.
  std::string Value() const { return control->Value()->Text(); }

  LinkMapWindow* map = nullptr;
  LinkWindow* control = nullptr;
};

TEST_F(LinkControlTest, TheLinkControlHoldsItsControlsInTheirPlaces) {
  EXPECT_EQ(control->Parent(), map);
  EXPECT_EQ(control->Attr.W, 220);
  EXPECT_EQ(control->Attr.H, 145);
  EXPECT_EQ(control->Attr.Style, style_popup_window);
  // The table is in creation order. Entries with id -1 are reached through the control's
  // accessors, while the combo box and the buttons have ids the driver can use.
  const child_layout layout[] = {
      {control_kind::static_text, -1, "From:", 5, 5, 60, 24},
      {control_kind::edit, -1, "Source 0", 70, 5, 145, 24},
      {control_kind::static_text, -1, "To:", 5, 25, 60, 24},
      {control_kind::edit, -1, "Target 1", 70, 25, 145, 24},
      {control_kind::static_text, -1, "Features:", 5, 45, 70, 24},
      {control_kind::static_text, -1, "Value:", 110, 45, 70, 24},
      {control_kind::combo_box, 206, "", 5, 65, 90, 90},
      {control_kind::edit, -1, "0", 110, 65, 90, 24},
      {control_kind::button, 134, "File", 90, 93, 50, 25},
      {control_kind::button, 135, "X", 145, 93, 20, 25},
      {control_kind::button, 136, "Y", 167, 93, 20, 25},
      {control_kind::button, 137, "Z", 189, 93, 20, 25},
      {control_kind::button, 144, "Update", 5, 93, 80, 25},
  };
  ExpectChildren(*control, layout);
  EXPECT_EQ(control->From()->TextLimit(), 34);
  EXPECT_EQ(control->To()->TextLimit(), 34);
  EXPECT_EQ(control->Value()->TextLimit(), 14);
  EXPECT_EQ(control->Features()->ComboKind(), combo_kind::drop_down_list);
  EXPECT_FALSE(control->Features()->IsSorted());
  EXPECT_EQ(control->Features()->Entries(),
            (std::vector<std::string>{"Weight", "Free1", "Free2", "Free3"}));
  // Nothing is selected at first, which is why the Value field above holds a plain "0" and not a
  // formatted number.
  EXPECT_EQ(control->Features()->GetSelIndex(), -1);
  // The global pointers name this window's controls.
  EXPECT_EQ(FromEdit, control->From());
  EXPECT_EQ(ToEdit, control->To());
  EXPECT_EQ(ComboLinkFeatureNames, control->Features());
  EXPECT_EQ(EditLinkFeatureValues, control->Value());
  EXPECT_EQ(GetLinkFromLinkWindow(), network.Link(1));
  // Closing must clear the global pointers and the open flag, or later code would reach controls
  // that are gone.
  Driver().Close(control);
  EXPECT_EQ(FromEdit, nullptr);
  EXPECT_EQ(EditLinkFeatureValues, nullptr);
  EXPECT_EQ(GetLinkFromLinkWindow(), nullptr);
  EXPECT_EQ(linkcontrolwindow_open, 0);
}

TEST_F(LinkControlTest, ChoosingAFeatureShowsItOrZeroWhenTheFieldsNameNoLink) {
  // Written straight into the link after the control opened, so the expected -2.5 shows that
  // choosing a feature reads the link at that moment.
  network.Link(1)->Free1 = -2.5f;
  ChooseFeature("Weight");
  // Numbers are right-aligned in ten characters with four decimals: 0.25 becomes four spaces and
  // "0.2500", and -2.5 gets three spaces because of its sign.
  EXPECT_EQ(Value(), "    0.2500");
  ChooseFeature("Free1");  // the second entry is link feature 2
  EXPECT_EQ(Value(), "   -2.5000");
  ChooseFeature("Free3");
  EXPECT_EQ(Value(), "    1.0000");

  // The rows go through an unlinked pair, an existing unit without links, a unit number one past
  // the end (Target has units 0 to 99), a missing number and an unknown set. The last row returns
  // to the first link, so a zero must not stick.
  const struct {
    const char* From;
    const char* To;
    const char* Shown;
  } cases[] = {
      {"Source 0", "Target 3", "   -0.5000"},  // another link, typed
      {"Source 0", "Target 2", "    0.0000"},  // not linked
      {"Source 1", "Target 1", "    0.0000"}, {"Source 0", "Target 100", "    0.0000"},
      {"Source 0", "Target", "    0.0000"},   {"Nowhere 0", "Target 1", "    0.0000"},
      {"Source 0", "Target 1", "    0.2500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " -> " + c.To);
    TypeInto(control->From(), c.From);
    TypeInto(control->To(), c.To);
    // Both names are typed before any choice is made. Going to Free2 and back makes Weight a new
    // choice, so the value shown belongs to this row's fields and is not left from the row before.
    ChooseFeature("Free2");
    ChooseFeature("Weight");
    EXPECT_EQ(Value(), c.Shown);
  }
}

TEST_F(LinkControlTest, UpdateStoresTheTypedNumberInTheSelectedFeature) {
  link* l = network.Link(1);
  // The rows build on each other: the four numbers are the whole link after that row, with earlier
  // changes kept. The row without a feature must come first, since the control starts with no
  // selection. Text is read up to the first character that does not fit, so "0.75xyz" gives 0.75
  // and "letters" gives 0. 1e39 is beyond the range of a float and becomes infinity.
  const struct {
    const char* Feature;  // nullptr: nothing selected
    const char* Typed;
    float Weight, Free1, Free2, Free3;
  } cases[] = {
      {nullptr, "7", 0.25f, 0.0f, 0.0f, 1.0f},  // no feature: nothing changes
      {"Free2", "-1.5", 0.25f, 0.0f, -1.5f, 1.0f},
      {"Free2", "letters", 0.25f, 0.0f, 0.0f, 1.0f},
      {"Weight", "0.75xyz", 0.75f, 0.0f, 0.0f, 1.0f},
      {"Free1", "1e39", 0.75f, std::numeric_limits<float>::infinity(), 0.0f, 1.0f},
      {"Free3", "  -3", 0.75f, std::numeric_limits<float>::infinity(), 0.0f, -3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Feature ? c.Feature : "none") + " " + c.Typed);
    if (c.Feature != nullptr) ChooseFeature(c.Feature);
    // Typed after the choice, because choosing puts the feature's present value in this field.
    TypeInto(control->Value(), c.Typed);
    ASSERT_TRUE(Driver().Press(control, LinkWindow::id_update));
    // All four fields are compared, so a number stored in the wrong feature is noticed too.
    EXPECT_EQ(l->Weight, c.Weight);
    EXPECT_EQ(l->Free1, c.Free1);
    EXPECT_EQ(l->Free2, c.Free2);
    EXPECT_EQ(l->Free3, c.Free3);
  }
  // Fields that designate no link change nothing.
  TypeInto(control->To(), "Target 2");
  ChooseFeature("Weight");
  TypeInto(control->Value(), "9");
  Driver().Press(control, LinkWindow::id_update);
  EXPECT_EQ(l->Weight, 0.75f);
  // The weights of links 0 and 1 stay as they were, so the 9 did not land on a neighbouring link
  // or on the one the control was opened for.
  EXPECT_EQ(network.Link(0)->Weight, 1.0f);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(LinkControlTest, FileNeedsTheFilesWindowAndAName) {
  ChooseFeature("Weight");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "No filename specified!");
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  EXPECT_EQ(Driver().Boxes()[0].Owner, control->HWindow);
  // The first index is the value slot and the second the file, so this looks at all the slots of
  // file 0.
  for (int k = 0; k < max_files; ++k) EXPECT_EQ(file_parameter_pointers_array[k][0], nullptr);
  // A Files window whose name field is empty: the same message.
  filewindow_open = 1;
  // Only the flag was changed and no window was opened here. The box list still holds the first
  // message, so the new one is number 1.
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  ASSERT_EQ(Driver().Boxes().size(), 2u);
  EXPECT_EQ(Driver().Boxes()[1].Text, "No filename specified!");
}

TEST_F(LinkControlTest, ACsvFileNamesTheLinkReceiverFirst) {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/vorn_link_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  TWindow* files = Open(VornWindow::id_files, "Files");
  ASSERT_NE(files, nullptr);
  const std::string name = (dir / "weights.csv").string();
  ASSERT_TRUE(Driver().Type(files, FilesWindow::id_name, name));
  ASSERT_TRUE(Driver().Press(files, FilesWindow::id_open_writing));
  const int f = FindFile(name.c_str());
  ChooseFeature("Weight");
  // The fields as typed, spaces and all: the column names the units as the windows do.
  TypeInto(control->From(), "Source   0");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  // The receiver comes first, each unit as set:number, then the feature. The extra spaces typed in
  // "Source   0" do not reach the name.
  EXPECT_EQ(CsvColumnNames(f), std::vector<std::string>{"Target:1<-Source:0:Weight"});
  EXPECT_TRUE(Driver().Boxes().empty());
  // The file is closed before its directory is removed.
  CloseAllFiles();
  std::filesystem::remove_all(dir);
}

TEST_F(LinkControlTest, FileBindsTheSelectedFeatureToTheNamedFilesFirstFreeSlot) {
  char pattern[] = "/tmp/vorn_link_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  TWindow* files = Open(VornWindow::id_files, "Files");
  ASSERT_NE(files, nullptr);
  const std::string name = (dir / "weights").string();
  ASSERT_TRUE(Driver().Type(files, FilesWindow::id_name, name));
  ASSERT_TRUE(Driver().Press(files, FilesWindow::id_open_writing));
  const int f = FindFile(name.c_str());
  // An index below max_files means the name is in the file table. f is used as a column of the
  // pointer table below, so the test must stop here otherwise.
  ASSERT_LT(f, max_files);

  link* l = network.Link(1);
  ChooseFeature("Free2");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  // The table holds the address of the link's own field, not a copy of its value.
  EXPECT_EQ(file_parameter_pointers_array[0][f], &l->Free2);
  // No link designated, or no feature: nothing is bound.
  TypeInto(control->To(), "Target 2");
  // The press is reported as delivered even though nothing gets bound, so the table has to be
  // checked separately.
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  EXPECT_EQ(file_parameter_pointers_array[1][f], nullptr);
  // A name the table does not hold binds nothing anywhere.
  TypeInto(control->To(), "Target 1");
  ASSERT_TRUE(Driver().Type(files, FilesWindow::id_name, (dir / "other").string()));
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  // Searches the whole table apart from slot 0 of file f, the one binding made so far.
  for (int k = 0; k < max_files; ++k) {
    for (int g = 0; g < max_files; ++g) {
      if (k != 0 || g != f) {
        EXPECT_EQ(file_parameter_pointers_array[k][g], nullptr);
      }
    }
  }
  // Full value slots bind nothing more.
  ASSERT_TRUE(Driver().Type(files, FilesWindow::id_name, name));
  // Slot 0 is taken already, so max_files - 1 presses fill the rest, all with Free2, which is
  // still selected.
  for (int k = 1; k < max_files; ++k) Driver().Press(control, LinkWindow::id_file);
  // Switching to another feature makes an overwritten slot visible: any slot that took this press
  // would point to Weight.
  ChooseFeature("Weight");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_file));
  for (int k = 0; k < max_files; ++k) EXPECT_EQ(file_parameter_pointers_array[k][f], &l->Free2);
  EXPECT_TRUE(Driver().Boxes().empty());
  CloseAllFiles();
  std::filesystem::remove_all(dir);
}

TEST_F(LinkControlTest, XYZNeedThePlotsWindowAndANameAndBindToThePlotBeingPrepared) {
  ChooseFeature("Weight");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_x));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "Open 'Plots!' window first");
  EXPECT_EQ(Driver().Boxes()[0].Caption, "Error");
  EXPECT_EQ(Driver().Boxes()[0].Owner, control->HWindow);

  TWindow* plots = Open(VornWindow::id_plots, "Plots");
  ASSERT_NE(plots, nullptr);
  // Empties the name field, so the next press gets past the missing window and meets the missing
  // name.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, ""));
  Driver().ClearBoxes();
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_y));
  ASSERT_EQ(Driver().Boxes().size(), 1u);
  EXPECT_EQ(Driver().Boxes()[0].Text, "No plotname specified!");
  EXPECT_EQ(plot_parameter_pointers_array_y[0][currentplot], nullptr);

  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "p"));
  Driver().ClearBoxes();
  link* l = network.Link(1);
  // Axis is the address of a slot and not its content, so the loop reads what the slot holds after
  // the press.
  const struct {
    int16_t Button;
    const char* Feature;
    float* const* Axis;  // slot 0 of the axis of plot 0
    const float* Bound;
  } cases[] = {
      {LinkWindow::id_x, "Weight", &plot_parameter_pointers_array_x[0][0], &l->Weight},
      {LinkWindow::id_y, "Free2", &plot_parameter_pointers_array_y[0][0], &l->Free2},
      {LinkWindow::id_z, "Free3", &plot_parameter_pointers_array_z[0][0], &l->Free3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Feature);
    ChooseFeature(c.Feature);
    ASSERT_TRUE(Driver().Press(control, c.Button));
    EXPECT_EQ(*c.Axis, c.Bound);
  }
  EXPECT_TRUE(Driver().Boxes().empty());

  // No link designated: nothing is stored, so the axis's list does not end early.
  TypeInto(control->To(), "Target 2");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[1][0], nullptr);
  // On a full axis the binding rule replaces slot 0, never with null.
  TypeInto(control->To(), "Target 1");
  ChooseFeature("Weight");
  // Slot 0 holds Weight from the loop above. These plot_axis_slots - 1 presses fill the remaining
  // slots, so the next press finds the axis full.
  for (int i = 1; i < plot_axis_slots; ++i) Driver().Press(control, LinkWindow::id_x);
  TypeInto(control->To(), "Target 3");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[0][0], &network.Link(3)->Weight);
  // Again a pair without a link, now on a full axis: slot 0 must keep link 3's weight.
  TypeInto(control->To(), "Target 2");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[0][0], &network.Link(3)->Weight);
  for (int i = 0; i < plot_axis_slots; ++i)
    EXPECT_NE(plot_parameter_pointers_array_x[i][0], nullptr);

  // With every plot opened there is no plot being prepared: nothing is bound.
  currentplot = max_plots;
  TypeInto(control->To(), "Target 1");
  ChooseFeature("Free1");
  ASSERT_TRUE(Driver().Press(control, LinkWindow::id_y));
  for (int i = 0; i < plot_axis_slots; ++i) {
    // Free1 was not bound to an axis before, so its address in any slot of any plot could only
    // come from this press.
    for (int p = 0; p < max_plots; ++p) EXPECT_NE(plot_parameter_pointers_array_y[i][p], &l->Free1);
  }
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(LinkControlTest, TheLinkHoverWindowHoldsItsTextsInTheirPlaces) {
  // Cell 3 spans x 77 to 101, so 89 is its centre. The move is sent with the left button held.
  Driver().Mouse(map, msg_mouse_move, key_left_button, 89, 17, 0);  // cell 3
  auto* hover = dynamic_cast<LinkWindow2*>(App().FindWindow(U_Wind));
  ASSERT_NE(hover, nullptr);
  const control_kind text = control_kind::static_text;
  const child_layout layout[] = {
      {text, -1, "Weight:", 5, 5, 100, 30},      {text, -1, "Free1:", 5, 20, 100, 30},
      {text, -1, "Free2:", 5, 35, 100, 30},      {text, -1, "Free3:", 5, 50, 100, 30},
      {text, -1, "From:", 5, 65, 100, 24},       {text, -1, "To:", 5, 80, 100, 30},
      {text, -1, "   -0.5000", 70, 5, 100, 30},  {text, -1, "    0.0000", 70, 20, 100, 30},
      {text, -1, "    0.0000", 70, 35, 100, 30}, {text, -1, "    1.0000", 70, 50, 100, 30},
      {text, -1, "Source 0", 70, 65, 100, 30},   {text, -1, "Target 3", 70, 80, 100, 30},
  };
  ExpectChildren(*hover, layout);
  // The six captions are created before the six values, so the values start at child 6 with the
  // weight and end at child 11 with the To name.
  EXPECT_EQ(WeightTStatic, hover->Controls()[6].get());
  EXPECT_EQ(ToTStatic, hover->Controls()[11].get());
  // Its values stay as they were when it opened: a cycle does not touch them.
  network.Link(3)->Weight = -0.75f;
  // The weight is changed first and then a cycle is run, so both a new number and a finished cycle
  // have had their chance to alter the text.
  TWindow* run = Open(VornWindow::id_run, "Run");
  RunCycles(run, "1");
  EXPECT_EQ(WeightTStatic->Text(), "   -0.5000");
}

}  // namespace
}  // namespace vorn
