// The Unit control window: its layout, the designated unit read anew from the Set/index field,
// showing and changing features, and binding a feature to a file or a plot axis.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model/model.h"
#include "shell/files_window.h"
#include "shell/plots_window.h"
#include "unit_views_test.h"

namespace vorn {
namespace {

// Drives the Unit control window as a user would, by typing, choosing and pressing, and checks the
// result in the model, in the file and plot binding tables and in the message boxes. The fixture
// gives the units of OutputSet known values before it opens the control for unit 37, so the
// starting values follow from the index. A test usually designates a unit by text, then chooses a
// feature, which refreshes the value field, and only then types a value or presses a button. The
// order matters, because choosing a feature overwrites what was typed as a value. The tests also
// cover input that names no unit, which must leave the model and the tables as they were.
class UnitControlTest : public UnitViewsTest {
 protected:
  void SetUp() override {
    UnitViewsTest::SetUp();
    // Every feature of every unit a different value, so a wrong unit or feature shows.
    for (int16_t i = 0; i < 100; ++i) {
      unit* u = OutputUnit(i);
      // Unit 37 gets 0.38, -0.38, 38, 39 and 40, the numbers the tests below expect. Unit 0 gets
      // 0.01 and not 0, so its Output can be told from the 0.0000 shown when no unit is
      // designated.
      u->Output = 0.01f * static_cast<float>(i + 1);
      u->Netinput = -0.01f * static_cast<float>(i + 1);
      u->Free1 = 1.0f + static_cast<float>(i);
      u->Free2 = 2.0f + static_cast<float>(i);
      u->Free3 = 3.0f + static_cast<float>(i);
    }
    // Cell 37 is column 7 of row 3, so both presses land at x = 5 + 7 * 24 + 12 = 185 and y = 5 +
    // 3 * 24 + 12 = 89.
    control_ = OpenUnitControlAt(37);
    ASSERT_NE(control_, nullptr);
  }

  UnitWindow* Control() const { return control_; }
  // The field has the id -1, as the labels do, so it is reached by pointer and not by id. A failed
  // ASSERT in these helpers leaves only the helper; the test itself runs on.
  void Designate(std::string_view text) {
    ASSERT_TRUE(TypeInto(control_, control_->NameField(), text));
  }
  // The code is the position in the list: 0 Output, 1 Netinput, 2 Free1, 3 Free2, 4 Free3.
  void ChooseFeature(int code) {
    ASSERT_TRUE(Driver().Choose(control_, UnitWindow::id_features, code));
  }
  std::string Value() const { return control_->ValueField()->Text(); }
  void TypeValue(std::string_view text) {
    ASSERT_TRUE(TypeInto(control_, control_->ValueField(), text));
  }
  void Update() { ASSERT_TRUE(Driver().Press(control_, UnitWindow::id_update)); }

 private:
  UnitWindow* control_ = nullptr;
};

TEST_F(UnitControlTest, Layout) {
  EXPECT_EQ(Control()->Title(), "Unit control");
  EXPECT_EQ(Control()->Attr.Style, style_popup_window);
  EXPECT_EQ(Control()->Attr.W, 230);
  EXPECT_EQ(Control()->Attr.H, 207);

  using k = control_kind;
  // ExpectChildren compares by index, so a control added in the middle of the window needs its row
  // at the same place here. The two edits and the labels share the id -1 and are told apart only
  // by their position.
  const child_layout layout[] = {
      {k::static_text, -1, "Set/index:", 5, 5, 70, 24},
      {k::edit, -1, "OutputSet 37", 80, 5, 145, 24},
      {k::static_text, -1, "Name:  ", 5, 25, 220, 24},
      {k::static_text, -1, "Features:", 5, 45, 70, 24},
      {k::static_text, -1, "Value:", 110, 45, 70, 24},
      {k::combo_box, 204, "", 5, 65, 90, 115},
      {k::edit, -1, "0", 110, 65, 90, 24},
      {k::button, 199, "File", 90, 93, 50, 25},
      {k::button, 200, "X", 145, 93, 20, 25},
      {k::button, 201, "Y", 167, 93, 20, 25},
      {k::button, 202, "Z", 189, 93, 20, 25},
      {k::button, 123, "Update", 5, 93, 80, 25},
      {k::button, 132, "Links to set", 5, 129, 100, 25},
      {k::combo_box, 130, "", 110, 129, 110, 72},
      {k::button, 133, "Links from set", 5, 155, 100, 25},
      {k::combo_box, 131, "", 110, 155, 110, 72},
  };
  ExpectChildren(*Control(), layout);
  // The Set/index field has no border; the value field has one.
  EXPECT_FALSE(Control()->NameField()->HasBorder());
  EXPECT_EQ(Control()->NameField()->TextLimit(), 34);
  EXPECT_TRUE(Control()->ValueField()->HasBorder());
  EXPECT_EQ(Control()->ValueField()->TextLimit(), 14);

  const std::vector<std::string> features{"Output", "Netinput", "Free1", "Free2", "Free3"};
  const std::vector<std::string> sets{"InputSet", "OutputSet"};
  EXPECT_EQ(ComboFeatureNames->Entries(), features);
  EXPECT_EQ(ComboLinksToSet->Entries(), sets);
  EXPECT_EQ(ComboLinksFromSet->Entries(), sets);
  // These globals must point to the controls of the window just opened, not to copies or to an
  // earlier window.
  EXPECT_EQ(NameEdit, Control()->NameField());
  EXPECT_EQ(EditFeatureValues, Control()->ValueField());
  EXPECT_EQ(TStaticName, Control()->NameLabel());
}

TEST_F(UnitControlTest, ChoosingAFeatureShowsItsValue) {
  // Each value is shown ten characters wide with four decimals, padded on the left with spaces, so
  // the padding is part of what is compared.
  const char* expected[] = {"    0.3800", "   -0.3800", "   38.0000", "   39.0000", "   40.0000"};
  for (int code = 0; code < 5; ++code) {
    SCOPED_TRACE(code);
    ChooseFeature(code);
    EXPECT_EQ(Value(), expected[code]);
  }
  // The model changes behind the window's back; choosing the feature again must read the unit anew
  // and not repeat the earlier -0.3800.
  OutputUnit(37)->Netinput = 0.25f;
  ChooseFeature(1);
  EXPECT_EQ(Value(), "    0.2500");

  // Only a change of selection shows anything.
  OutputUnit(37)->Netinput = 0.5f;
  // The notification code sits in the upper 16 bits of the last field. The handler is called
  // directly with a code other than a selection change, and the field must stay at 0.2500 although
  // the unit now holds 0.5.
  TMessage other{msg_command, UnitWindow::id_features, int32_t{notify_edit_change} << 16};
  Control()->ChangeFeatureName(other);
  EXPECT_EQ(Value(), "    0.2500");
}

TEST_F(UnitControlTest, TheSetIndexFieldDesignatesTheUnit) {
  // A set whose name has a space cannot be designated: the designation splits at spaces.
  set* spaced = MakeSet("Two words", 1, 3);
  ASSERT_NE(spaced, nullptr);
  // A value other than 0, so that "Two words 1" would show 0.7500 if it did reach this unit.
  SetMember(spaced, 1)->Output = 0.75f;
  SetMember(FindSet("InputSet"), 3)->Output = -0.5f;

  struct designation_case {
    const char* Text;
    const char* Shown;  // the Output shown
  };
  // An index is read from its leading digits, and one outside the set designates nothing, which
  // shows as 0.0000. The large numbers guard against wrapping: 65537 is 65536 + 1 and 4294967297
  // is 2^32 + 1, so an index cut to 16 or 32 bits would become unit 1 and show 0.0200. Set names
  // must match whole and in case.
  const designation_case cases[] = {
      {"OutputSet 37", "    0.3800"},
      {"OutputSet 0", "    0.0100"},
      {"OutputSet 99", "    1.0000"},
      {"InputSet 3", "   -0.5000"},
      {"  OutputSet   5  ", "    0.0600"},
      {"OutputSet 5 and more", "    0.0600"},
      {"OutputSet 7abc", "    0.0800"},
      {"OutputSet +7", "    0.0800"},
      {"OutputSet abc", "    0.0100"},  // no digits read as index 0
      {"OutputSet 100", "    0.0000"},
      {"OutputSet -1", "    0.0000"},
      {"OutputSet 65537", "    0.0000"},
      {"OutputSet 4294967297", "    0.0000"},
      {"OutputSet 99999999999999999999999999", "    0.0000"},
      {"OutputSet", "    0.0000"},
      {"", "    0.0000"},
      {"outputset 5", "    0.0000"},
      {"Unknown 5", "    0.0000"},
      {"Two words 1", "    0.0000"},
      {"Two 1", "    0.0000"},
  };
  for (const designation_case& c : cases) {
    SCOPED_TRACE(c.Text);
    Designate(c.Text);
    ChooseFeature(0);
    EXPECT_EQ(Value(), c.Shown);
  }
}

TEST_F(UnitControlTest, UpdateStoresTheTypedValueInTheSelectedFeature) {
  struct update_case {
    int Code;
    const char* Typed;
    float Stored;
  };
  const float infinity = std::numeric_limits<float>::infinity();
  // Text is read as far as it is a number, and text without one stores 0. The rows run in order on
  // one unit, so the last row replaces the 0.25 stored by the second and proves that an empty
  // field really writes 0. Values too large for a float become infinity with their sign.
  const update_case cases[] = {
      {3, "-1.5", -1.5f},  {0, "0.25", 0.25f},     {1, "letters", 0.0f},     {2, "  2.5xyz", 2.5f},
      {4, "1e3", 1000.0f}, {4, "1e999", infinity}, {2, "-1e999", -infinity}, {0, "", 0.0f},
  };
  // Indexed by feature code and pointing straight into the unit, so the check does not depend on
  // what the window shows.
  float* features[] = {&OutputUnit(37)->Output, &OutputUnit(37)->Netinput, &OutputUnit(37)->Free1,
                       &OutputUnit(37)->Free2, &OutputUnit(37)->Free3};
  for (const update_case& c : cases) {
    SCOPED_TRACE(c.Typed);
    ChooseFeature(c.Code);
    TypeValue(c.Typed);
    Update();
    EXPECT_EQ(*features[c.Code], c.Stored);
    // The field keeps what was typed.
    EXPECT_EQ(Value(), c.Typed);
  }
}

// A picture of every feature of every unit of the experiment, to see that nothing changed.
std::vector<float> AllFeatures() {
  // The order is set, unit, feature code, so two pictures compare place by place. With 30 input
  // and 100 output units that is 130 * 5 = 650 values.
  std::vector<float> all;
  for (int s = 0; s < currentset; ++s) {
    for (int16_t i = 0; i < SetArray[s]->Length; ++i) {
      for (int16_t code = 0; code < 5; ++code) {
        all.push_back(GetUnitParam(SetMember(SetArray[s], i), code));
      }
    }
  }
  return all;
}

TEST_F(UnitControlTest, UpdateWithoutAUnitOrAFeatureChangesNothing) {
  const std::vector<float> before = AllFeatures();
  TypeValue("7");
  Update();  // no feature chosen yet
  for (const char* text : {"OutputSet 100", "OutputSet", "Unknown 1", "OutputSet 65537"}) {
    SCOPED_TRACE(text);
    Designate(text);
    ChooseFeature(2);
    // Typed again in each round, because choosing the feature has just replaced the field's text
    // with the shown value.
    TypeValue("7");
    Update();
  }
  EXPECT_EQ(AllFeatures(), before);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(UnitControlTest, UpdateOfAShownValueKeepsIt) {
  // A value shown wider than the user may type is read whole, not cut to a different number.
  OutputUnit(37)->Free1 = 1e20f;
  ChooseFeature(2);
  // The field's limit for typing is 14 characters, while 1e20 has 21 digits before the point. Cut
  // to 14 characters it would be read back as about 1e13.
  EXPECT_GT(Value().size(), 14u);
  Update();
  EXPECT_EQ(OutputUnit(37)->Free1, 1e20f);
}

TEST_F(UnitControlTest, TheFieldMayDesignateAnotherUnitAndTheNameLabelStays) {
  SetUnitName(OutputUnit(37), "first");
  // The label takes the unit's name when the control opens, so the name is set first and the
  // control opened anew. With the old control closed, the newest one can only be the one opened
  // here.
  Driver().Close(Control());
  UnitWindow* control = OpenUnitControlAt(37, 50000);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->NameLabel()->Text(), "Name:  first");
  ASSERT_TRUE(TypeInto(control, control->NameField(), "InputSet 2"));
  ASSERT_TRUE(Driver().Choose(control, UnitWindow::id_features, 3));
  ASSERT_TRUE(TypeInto(control, control->ValueField(), "4.5"));
  ASSERT_TRUE(Driver().Press(control, UnitWindow::id_update));
  EXPECT_EQ(SetMember(FindSet("InputSet"), 2)->Free2, 4.5f);
  EXPECT_EQ(OutputUnit(37)->Free2, 39.0f);
  EXPECT_EQ(control->NameLabel()->Text(), "Name:  first");
}

TEST_F(UnitControlTest, TheFileButtonNeedsTheFilesWindowAndAName) {
  ChooseFeature(0);
  // This press must come before the first call of Files(), which opens the window; after that the
  // case of a missing window can no longer be reached.
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  // The Files window is open but its name field is empty: the same message.
  ASSERT_NE(Files(), nullptr);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  ASSERT_EQ(Driver().Boxes().size(), 2u);
  for (const shown_box& box : Driver().Boxes()) {
    EXPECT_EQ(box.Text, "No filename specified!");
    EXPECT_EQ(box.Caption, "Error");
    EXPECT_EQ(box.Style, mb_ok);
    EXPECT_EQ(box.Owner, Control()->HWindow);
  }
}

TEST_F(UnitControlTest, ThePlotButtonsNeedThePlotsWindowAndAName) {
  ChooseFeature(1);
  for (int16_t id : {UnitWindow::id_plot_x, UnitWindow::id_plot_y, UnitWindow::id_plot_z}) {
    ASSERT_TRUE(Driver().Press(Control(), id));
  }
  TWindow* plots = Open(VornWindow::id_plots, "Plots");
  ASSERT_NE(plots, nullptr);
  // The Plots window opens with a name already in the field, which the next test relies on, so it
  // has to be emptied to get the second message.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, ""));
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_y));
  const std::string no_plots = "Open 'Plots!' window first";
  const std::vector<std::string> expected{no_plots, no_plots, no_plots, "No plotname specified!"};
  ASSERT_EQ(Driver().Boxes().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Driver().Boxes()[i].Text, expected[i]);
    EXPECT_EQ(Driver().Boxes()[i].Caption, "Error");
    EXPECT_EQ(Driver().Boxes()[i].Owner, Control()->HWindow);
  }
  for (int k = 0; k < plot_axis_slots; ++k) {
    EXPECT_EQ(plot_parameter_pointers_array_y[k][0], nullptr);
  }
}

TEST_F(UnitControlTest, ThePlotButtonsBindTheFeatureToTheAxesOfThePlotBeingPrepared) {
  TWindow* plots = Open(VornWindow::id_plots, "Plots");
  ASSERT_NE(plots, nullptr);
  ChooseFeature(1);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_x));
  ChooseFeature(4);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_y));
  Designate("InputSet 2");
  ChooseFeature(0);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_z));
  // The name only has to be there: the plot being prepared takes the binding.
  ASSERT_TRUE(Driver().Type(plots, PlotsWindow::id_name, "Elsewhere"));
  ChooseFeature(2);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_y));
  // The first index is the slot on the axis and the second the plot. Each axis fills its own
  // slots, so the second Y press goes to slot 1 while X and Z stay at slot 0. A binding holds the
  // address of the feature, so designating another unit later does not move it.
  EXPECT_EQ(plot_parameter_pointers_array_x[0][0], &OutputUnit(37)->Netinput);
  EXPECT_EQ(plot_parameter_pointers_array_y[0][0], &OutputUnit(37)->Free3);
  EXPECT_EQ(plot_parameter_pointers_array_z[0][0], &SetMember(FindSet("InputSet"), 2)->Output);
  EXPECT_EQ(plot_parameter_pointers_array_y[1][0], &SetMember(FindSet("InputSet"), 2)->Free1);
  EXPECT_TRUE(Driver().Boxes().empty());

  // No unit, or no plot left to prepare, binds nothing.
  Designate("OutputSet 100");
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[1][0], nullptr);
  Designate("OutputSet 1");
  // Unit 1 and feature 2 are both valid here, so only the lack of a plot to prepare can stop the
  // binding.
  currentplot = max_plots;
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[1][0], nullptr);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(UnitControlTest, WithoutAFeatureThePlotButtonsBindNothing) {
  ASSERT_NE(Open(VornWindow::id_plots, "Plots"), nullptr);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_plot_x));
  EXPECT_EQ(plot_parameter_pointers_array_x[0][0], nullptr);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(UnitControlTest, TheFileButtonBindsTheFeatureToTheNamedFile) {
  const std::string path = TempPath("unit.txt");
  FilesButton(FilesWindow::id_open_writing, path);
  const int f = FindFile(path.c_str());
  ASSERT_LT(f, max_files);
  ChooseFeature(2);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  Designate("InputSet 1");
  ChooseFeature(0);
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  // The first index is the slot in the file's list and the second the file, so features bound one
  // after the other take slots 0 and 1.
  EXPECT_EQ(file_parameter_pointers_array[0][f], &OutputUnit(37)->Free1);
  EXPECT_EQ(file_parameter_pointers_array[1][f], &SetMember(FindSet("InputSet"), 1)->Output);

  // No unit, or no feature, binds nothing; nor does a name that is not in the table.
  Designate("OutputSet 100");
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  EXPECT_EQ(file_parameter_pointers_array[2][f], nullptr);
  ASSERT_TRUE(Driver().Type(Files(), FilesWindow::id_name, TempPath("other.txt")));
  // Designates a valid unit again, with feature 0 still chosen, so that only the unknown file name
  // can be the reason nothing is bound.
  Designate("OutputSet 3");
  ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  EXPECT_EQ(file_parameter_pointers_array[2][f], nullptr);
  EXPECT_TRUE(Driver().Boxes().empty());

  // The bound features are written every cycle.
  ASSERT_TRUE(Driver().Press(Main(), VornWindow::id_run));
  TWindow* run = Driver().Find("Run");
  ASSERT_NE(run, nullptr);
  OutputUnit(37)->Free1 = 0.5f;
  SetMember(FindSet("InputSet"), 1)->Output = -0.25f;
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  // The name field still holds the other path, so the right one is typed again before Close. The
  // file is closed before it is read, so that no text is still waiting in a buffer.
  FilesButton(FilesWindow::id_close, path);
  const std::string written = Contents(path);
  EXPECT_EQ(written.substr(0, 8), "0.50000 ");
}

TEST_F(UnitControlTest, AFileTakesTenValuesAndNoMore) {
  const std::string path = TempPath("unit.txt");
  FilesButton(FilesWindow::id_open_writing, path);
  const int f = FindFile(path.c_str());
  ASSERT_LT(f, max_files);
  for (int16_t i = 0; i < 12; ++i) {
    Designate("OutputSet " + std::to_string(i));
    ChooseFeature(4);
    ASSERT_TRUE(Driver().Press(Control(), UnitWindow::id_file));
  }
  // Slot k must still hold unit k: the attempts past the last slot may neither replace an earlier
  // value nor show a box.
  for (int16_t k = 0; k < max_files; ++k) {
    EXPECT_EQ(file_parameter_pointers_array[k][f], &OutputUnit(k)->Free3) << k;
  }
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(UnitControlTest, AUnitOfASetWithALongNameIsDesignatedByItsOwnDesignation) {
  // Longer than the user may type into a set name field, but made by the program.
  set* long_named = MakeSet("ASetNameLongerThanNineteen", 1, 2);
  ASSERT_NE(long_named, nullptr);
  SetMember(long_named, 1)->Free3 = 0.125f;
  SetWindow* window = OpenSet("ASetNameLongerThanNineteen");
  ASSERT_NE(window, nullptr);
  Driver().Close(Control());
  // The point lies in cell 1, at x = 5 + 24 + 12 = 41 and y = 5 + 12 = 17, which is unit 1 of this
  // one-row set.
  Driver().Mouse(window, msg_left_button_down, key_left_button, 5 + 24 + 12, 17, 60000);
  Driver().Mouse(window, msg_left_button_down, key_left_button, 5 + 24 + 12, 17, 60100);
  UnitWindow* control = open_unit_controls.Newest();
  ASSERT_NE(control, nullptr);
  // The designation is 28 characters long, 26 for the name and 2 for the space and the index, and
  // must appear uncut for the unit to be found again.
  EXPECT_EQ(control->NameField()->Text(), "ASetNameLongerThanNineteen 1");
  ASSERT_TRUE(Driver().Choose(control, UnitWindow::id_features, 4));
  EXPECT_EQ(control->ValueField()->Text(), "    0.1250");
}

}  // namespace
}  // namespace vorn
