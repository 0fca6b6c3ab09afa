// The Set control window: its layout, and what it tells the user when the Files window, a feature
// or the file is missing.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/model.h"
#include "shell/run_windows.h"

#include "unit_views_test.h"

namespace vorn {
namespace {

// Presses the buttons of one control window and compares the outputs of units, the contents of
// files and the boxes shown. SetControlTest opens that window before a test starts; SetPatternTest
// adds a set of three units, types its name into the control and opens the Files window, so that
// only a file is missing. Its tests open one through Reading or Writing, put known outputs into
// the units, press a button and look at the result. The buttons act on the file last named in the
// Files window, so the order of opening files and pressing buttons decides which file is used.
class SetControlTest : public UnitViewsTest {
 protected:
  void SetUp() override {
    UnitViewsTest::SetUp();
    control_ = OpenSetControl();
    ASSERT_NE(control_, nullptr);
  }
  SetControlWindow* Control() const { return control_; }
  // A fatal check ends only this helper: if the button cannot be pressed, the failure is recorded
  // and the calling test still goes on to its own comparisons.
  void Press(int16_t id) { ASSERT_TRUE(Driver().Press(control_, id)); }
  // Gives the texts in the order the boxes were shown, so a test can match them one by one with
  // its presses. The checks inside are EXPECT because a function that returns a value cannot use
  // ASSERT. The list is not cleared here.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const shown_box& box : Driver().Boxes()) {
      EXPECT_EQ(box.Caption, "Error");
      EXPECT_EQ(box.Style, mb_ok);
      EXPECT_EQ(box.Owner, control_->HWindow);
      texts.push_back(box.Text);
    }
    return texts;
  }

 private:
  SetControlWindow* control_ = nullptr;
};

TEST_F(SetControlTest, Layout) {
  EXPECT_EQ(Control()->Title(), "Set control");
  EXPECT_EQ(Control()->Attr.Style, style_popup_window);
  EXPECT_EQ(Control()->Attr.W, 235);
  EXPECT_EQ(Control()->Attr.H, 155);
  using k = control_kind;
  // One row per child in creation order: kind, id, text, position and size. The ids are plain
  // numbers, not the named constants the presses use, so a changed id shows up as a failure here.
  const child_layout layout[] = {
      {k::static_text, -1, "Set:", 5, 5, 30, 24},
      {k::edit, -1, "OutputSet", 40, 5, 80, 24},
      {k::static_text, -1, "Features:", 5, 25, 70, 24},
      {k::combo_box, 211, "", 5, 45, 90, 115},
      {k::button, 207, "File", 100, 45, 50, 25},
      {k::button, 212, "Pattern to file", 5, 73, 100, 25},
      {k::button, 213, "Pattern from file", 5, 101, 120, 25},
  };
  ExpectChildren(*Control(), layout);
  EXPECT_FALSE(Control()->SetNameField()->HasBorder());
  EXPECT_EQ(Control()->SetNameField()->TextLimit(), 19);
  // The order matters beyond the display: tests choose a feature by its position in this list, so
  // 0 is Output and 1 is Netinput.
  const std::vector<std::string> features{"Output", "Netinput", "Free1", "Free2", "Free3"};
  EXPECT_EQ(ComboSetFeatureNames->Entries(), features);
  EXPECT_EQ(SetNameEdit, Control()->SetNameField());
}

TEST_F(SetControlTest, TheSetNameFieldNamesASetExactly) {
  // Nineteen characters is exactly the text limit of the field, so this name is the longest that
  // can be typed whole.
  set* long_named = MakeSet("ExactlyNineteenChar", 1, 1);
  ASSERT_NE(long_named, nullptr);
  struct name_case {
    const char* Text;
    set* Named;
  };
  // The name must match in full: a difference in case, a mere beginning such as "Output", or one
  // trailing space names no set, and neither does an empty field.
  const name_case cases[] = {
      {"OutputSet", Output()},
      {"InputSet", FindSet("InputSet")},
      {"ExactlyNineteenChar", long_named},
      {"outputset", nullptr},
      {"Output", nullptr},
      {"OutputSet ", nullptr},
      {"", nullptr},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(TypeInto(Control(), Control()->SetNameField(), c.Text));
    EXPECT_EQ(Control()->NamedSet(), c.Named);
  }
}

TEST_F(SetControlTest, WithoutTheFilesWindowEachButtonSaysSo) {
  Press(SetControlWindow::id_file);
  Press(SetControlWindow::id_pattern_to_file);
  Press(SetControlWindow::id_pattern_from_file);
  // The second text has one word more than its neighbours. The comparison is literal, so the three
  // messages cannot be merged into one without changing this test.
  const std::vector<std::string> expected{"No filename specified. Push button 'Files'!",
                                          "No filename specified. Push the button 'Files'!",
                                          "No filename specified. Push button 'Files'!"};
  EXPECT_EQ(BoxTexts(), expected);
}

TEST_F(SetControlTest, FileAsksForAFeatureBeforeTheFileName) {
  // The Files window is open with an empty name field.
  ASSERT_NE(Files(), nullptr);
  // No feature is chosen yet, so this press stops at the missing feature. The same press after the
  // choice gets as far as the empty name. The two pattern buttons ask for no feature.
  Press(SetControlWindow::id_file);
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 1));
  Press(SetControlWindow::id_file);
  Press(SetControlWindow::id_pattern_to_file);
  Press(SetControlWindow::id_pattern_from_file);
  const std::vector<std::string> expected{"Select a feature!", "No filename specified!",
                                          "No filename specified!", "No filename specified!"};
  EXPECT_EQ(BoxTexts(), expected);
}

// The set control on a set of three units ("Three") and files opened in the Files window.
class SetPatternTest : public SetControlTest {
 protected:
  // The base must run first, because it opens the control whose name field is filled here. A test
  // that needs another set types over "Three".
  void SetUp() override {
    SetControlTest::SetUp();
    three_ = MakeSet("Three", 1, 3);
    ASSERT_NE(three_, nullptr);
    ASSERT_TRUE(TypeInto(Control(), Control()->SetNameField(), "Three"));
    // This call is what opens the Files window; a test that leaves it out gets the messages about
    // pushing the button 'Files'.
    ASSERT_NE(Files(), nullptr);
  }
  void SetOutputs(float a, float b, float c) {
    SetMember(three_, 0)->Output = a;
    SetMember(three_, 1)->Output = b;
    SetMember(three_, 2)->Output = c;
  }
  // The vectors are compared without a tolerance, which works because the numbers used, such as 3,
  // 12.5 and -0.25, have exact float values.
  std::vector<float> Outputs() const {
    return {SetMember(three_, 0)->Output, SetMember(three_, 1)->Output,
            SetMember(three_, 2)->Output};
  }
  // A file with this text, opened for reading under its path.
  std::string Reading(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    // The file has to exist with its text before the button opens it for reading.
    Put(path, text);
    FilesButton(FilesWindow::id_open_reading, path);
    return path;
  }
  // Leaves the new file as the one named in the Files window, so the next button pressed in the
  // control works on it even while an earlier file is still open.
  std::string Writing(const std::string& name) {
    const std::string path = TempPath(name);
    FilesButton(FilesWindow::id_open_writing, path);
    return path;
  }
  set* Three() const { return three_; }

 private:
  set* three_ = nullptr;
};

TEST_F(SetPatternTest, PatternToFileWritesOneLineOfOutputsPerPress) {
  ASSERT_TRUE(TypeInto(Control(), Control()->SetNameField(), "OutputSet"));
  for (int16_t i = 0; i < 100; ++i) OutputUnit(i)->Output = 0.01f * static_cast<float>(i);
  OutputUnit(5)->Output = -0.25f;
  OutputUnit(6)->Output = 12.5f;
  const std::string path = Writing("patterns.txt");
  // The feature list plays no part: the pattern is always Output.
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 2));
  for (int i = 0; i < 3; ++i) Press(SetControlWindow::id_pattern_to_file);
  std::string line;
  for (int16_t i = 0; i < 100; ++i) {
    char value[32];
    // Seven is a minimum width: 0.03 becomes 0.03000 and fills it exactly, while -0.25000 and
    // 12.50000 take eight characters and are not cut. The space after the last number stays in the
    // line.
    std::snprintf(value, sizeof value, "%7.5f ", static_cast<double>(OutputUnit(i)->Output));
    line += value;
  }
  line += "\n";
  // Pins two values as literal text, so the format is not checked only against the same format
  // string.
  EXPECT_NE(line.find("-0.25000 12.50000 "), std::string::npos);
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(Contents(path), line + line + line);
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(SetPatternTest, PatternFromFileReadsOnePatternPerPressAndStartsOverAtTheEnd) {
  struct read_case {
    const char* Name;
    const char* Text;
    std::vector<std::vector<float>> Presses;  // the outputs after each press
  };
  // A press takes as many numbers as the set has units, wherever the lines break. With "1 2",
  // units 0 and 1 get 1 and 2, the file ends, and unit 2 gets the last number read, 2; the next
  // press starts over and gives the same. If no number is read at all, the outputs stay at 9.
  const read_case cases[] = {
      {"two lines", "1 2 3\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
      {"one line", "1 2 3 4 5 6", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
      {"one number a line", "1\n2\n3\n4\n5\n6\n", {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}},
      {"a number short", "1 2", {{1, 2, 2}, {1, 2, 2}}},
      // The word stays unread: the next press reads no number before it and changes nothing.
      {"a word stops the reading", "1 x 3\n", {{1, 1, 1}, {9, 9, 9}}},
      {"nothing before the word", "x 1 2 3", {{9, 9, 9}, {9, 9, 9}}},
      {"an empty file", "", {{9, 9, 9}, {9, 9, 9}}},
      {"written by the program", "-0.25000 12.50000 0.00000 \n", {{-0.25f, 12.5f, 0}}},
  };
  int n = 0;
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Reading("in" + std::to_string(n++) + ".txt", c.Text);
    for (const auto& expected : c.Presses) {
      // Nine occurs in none of the files, so a unit the press leaves alone is recognised by it.
      SetOutputs(9, 9, 9);
      Press(SetControlWindow::id_pattern_from_file);
      EXPECT_EQ(Outputs(), expected);
    }
    FilesButton(FilesWindow::id_close, path);
  }
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(SetPatternTest, APatternReadIsShownAtOnceAndLeavesTheOtherFeatures) {
  SetWindow* window = OpenSet("Three");
  ASSERT_NE(window, nullptr);
  SetMember(Three(), 1)->Netinput = 0.5f;
  Reading("in.txt", "1 -1 0\n");
  Press(SetControlWindow::id_pattern_from_file);
  // The interiors of cells 0, 1 and 2 begin at x = 6, 30 and 54.
  EXPECT_EQ(Driver().Pixel(window, 17, 17), (rgb{255, 0, 0}));
  EXPECT_EQ(Driver().Pixel(window, 41, 17), (rgb{0, 0, 255}));
  EXPECT_EQ(Driver().Pixel(window, 65, 17), (rgb{192, 192, 192}));
  EXPECT_EQ(SetMember(Three(), 1)->Netinput, 0.5f);
}

TEST_F(SetPatternTest, AWritingFileIsNeitherReadNorRewound) {
  const std::string path = Writing("out.txt");
  SetOutputs(1, 2, 3);
  Press(SetControlWindow::id_pattern_to_file);
  Press(SetControlWindow::id_pattern_to_file);
  SetOutputs(7, 8, 9);
  Press(SetControlWindow::id_pattern_from_file);
  EXPECT_EQ(Outputs(), (std::vector<float>{7, 8, 9}));
  // The third line must follow the first two. Had the press before it rewound the file, this one
  // would have written over the start.
  Press(SetControlWindow::id_pattern_to_file);
  EXPECT_EQ(Contents(path),
            "1.00000 2.00000 3.00000 \n1.00000 2.00000 3.00000 \n7.00000 8.00000 9.00000 \n");
}

TEST_F(SetPatternTest, PatternToFileWritesNothingIntoAReadingFile) {
  const std::string path = Reading("in.txt", "1 2 3\n");
  Press(SetControlWindow::id_pattern_to_file);
  EXPECT_EQ(Contents(path), "1 2 3\n");
  // The refused write has not moved the reading position either: the first pattern is still the
  // next one.
  Press(SetControlWindow::id_pattern_from_file);
  EXPECT_EQ(Outputs(), (std::vector<float>{1, 2, 3}));
}

TEST_F(SetPatternTest, ANameThatIsNoSetBindsWritesAndReadsNothing) {
  const std::string out = Writing("out.txt");
  ASSERT_TRUE(TypeInto(Control(), Control()->SetNameField(), "Nothing"));
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 0));
  Press(SetControlWindow::id_file);
  Press(SetControlWindow::id_pattern_to_file);
  const int f = FindFile(out.c_str());
  ASSERT_LT(f, max_files);
  // A null set and a 0 in the first slot mean that nothing is bound to the file, although a
  // feature was chosen and File was pressed.
  EXPECT_EQ(file_set_array[f], nullptr);
  EXPECT_EQ(write_file_array[0][f], 0);
  EXPECT_EQ(Contents(out), "");

  Reading("in.txt", "1 2 3\n4 5 6\n");
  Press(SetControlWindow::id_pattern_from_file);
  // The stream has not moved: the set named next reads the first pattern.
  ASSERT_TRUE(TypeInto(Control(), Control()->SetNameField(), "Three"));
  Press(SetControlWindow::id_pattern_from_file);
  EXPECT_EQ(Outputs(), (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(SetPatternTest, AFileNotInTheTableIsNotOpen) {
  // Only fills in the name and presses no button in the Files window, so the file never gets an
  // entry.
  ASSERT_TRUE(Driver().Type(Files(), FilesWindow::id_name, TempPath("never-opened.txt")));
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 0));
  Press(SetControlWindow::id_file);
  Press(SetControlWindow::id_pattern_to_file);
  Press(SetControlWindow::id_pattern_from_file);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"File is not open!", "File is not open!",
                                                  "File is not open!"}));
}

TEST_F(SetPatternTest, FileBindsTheSetsFeatureForEveryCycle) {
  ASSERT_TRUE(Driver().Press(Main(), VornWindow::id_run));
  TWindow* run = Driver().Find("Run");
  ASSERT_NE(run, nullptr);
  Reading("in.txt", "1 2 3\n4 5 6\n");
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 1));
  Press(SetControlWindow::id_file);
  const std::string out = Writing("out.txt");
  Press(SetControlWindow::id_file);
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(SetMember(Three(), 0)->Netinput, 1.0f);
  EXPECT_EQ(SetMember(Three(), 2)->Netinput, 3.0f);
  ASSERT_TRUE(Driver().Press(run, RunWindow::id_run_one));
  EXPECT_EQ(SetMember(Three(), 1)->Netinput, 5.0f);
  FilesButton(FilesWindow::id_close, out);
  EXPECT_EQ(Contents(out), "1.00000 2.00000 3.00000 \n4.00000 5.00000 6.00000 \n");
  EXPECT_TRUE(Driver().Boxes().empty());
}

TEST_F(SetPatternTest, AWritingFileTakesTenSetFeaturesAndNoMore) {
  const std::string out = Writing("out.txt");
  const int f = FindFile(out.c_str());
  ASSERT_LT(f, max_files);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, i % 5));
    Press(SetControlWindow::id_file);
  }
  // A slot holds the position of the chosen feature plus one, because 0 marks a free slot: slot 0
  // holds 1, slot 4 holds 5 and slot 5 holds 1 again. The presses beyond the last slot add
  // nothing.
  for (int k = 0; k < max_files; ++k) EXPECT_EQ(write_file_array[k][f], k % 5 + 1) << k;
  EXPECT_EQ(file_set_array[f], Three());
}

}  // namespace
}  // namespace vorn
