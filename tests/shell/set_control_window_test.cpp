// The Set control window: its layout, and what it tells the user when the Files window, a feature
// or the file is missing.

#include <cstdint>
#include <string>
#include <vector>

#include "unit_views_test.h"

namespace vorn {
namespace {

class SetControlTest : public UnitViewsTest {
 protected:
  void SetUp() override {
    UnitViewsTest::SetUp();
    control_ = OpenSetControl();
    ASSERT_NE(control_, nullptr);
  }
  SetControlWindow* Control() const { return control_; }
  void Press(int16_t id) { ASSERT_TRUE(Driver().Press(control_, id)); }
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
  struct child {
    control_kind Kind;
    int16_t Id;
    const char* Text;
    int16_t X, Y, W, H;
  };
  using k = control_kind;
  const child layout[] = {
      {k::static_text, -1, "Set:", 5, 5, 30, 24},
      {k::edit, -1, "OutputSet", 40, 5, 80, 24},
      {k::static_text, -1, "Features:", 5, 25, 70, 24},
      {k::combo_box, 211, "", 5, 45, 90, 115},
      {k::button, 207, "File", 100, 45, 50, 25},
      {k::button, 212, "Pattern to file", 5, 73, 100, 25},
      {k::button, 213, "Pattern from file", 5, 101, 120, 25},
  };
  const auto& controls = Control()->Controls();
  ASSERT_EQ(controls.size(), std::size(layout));
  for (size_t i = 0; i < std::size(layout); ++i) {
    SCOPED_TRACE(i);
    const TControl& c = *controls[i];
    EXPECT_EQ(c.Kind(), layout[i].Kind);
    EXPECT_EQ(c.Id(), layout[i].Id);
    EXPECT_EQ(c.Text(), layout[i].Text);
    EXPECT_EQ(c.Attr.X, layout[i].X);
    EXPECT_EQ(c.Attr.Y, layout[i].Y);
    EXPECT_EQ(c.Attr.W, layout[i].W);
    EXPECT_EQ(c.Attr.H, layout[i].H);
    if (c.Kind() == k::button) {
      EXPECT_TRUE(static_cast<const TButton&>(c).IsDefault());
    }
  }
  EXPECT_FALSE(Control()->SetNameField()->HasBorder());
  EXPECT_EQ(Control()->SetNameField()->TextLimit(), 19);
  EXPECT_EQ(Control()->FeatureList()->ComboKind(), combo_kind::drop_down_list);
  EXPECT_EQ(Control()->FeatureList()->GetSelIndex(), -1);
  const std::vector<std::string> features{"Output", "Netinput", "Free1", "Free2", "Free3"};
  EXPECT_EQ(ComboSetFeatureNames->Entries(), features);
  EXPECT_EQ(SetNameEdit, Control()->SetNameField());
}

TEST_F(SetControlTest, TheSetNameFieldNamesASetExactly) {
  set* long_named = MakeSet("ExactlyNineteenChar", 1, 1);
  ASSERT_NE(long_named, nullptr);
  struct name_case {
    const char* Text;
    set* Named;
  };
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
  const std::vector<std::string> expected{"No filename specified. Push button 'Files'!",
                                          "No filename specified. Push the button 'Files'!",
                                          "No filename specified. Push button 'Files'!"};
  EXPECT_EQ(BoxTexts(), expected);
}

TEST_F(SetControlTest, FileAsksForAFeatureBeforeTheFileName) {
  // The Files window is open with an empty name field.
  filewindow_open = 1;
  Press(SetControlWindow::id_file);
  ASSERT_TRUE(Driver().Choose(Control(), SetControlWindow::id_features, 1));
  Press(SetControlWindow::id_file);
  Press(SetControlWindow::id_pattern_to_file);
  Press(SetControlWindow::id_pattern_from_file);
  const std::vector<std::string> expected{"Select a feature!", "No filename specified!",
                                          "No filename specified!", "No filename specified!"};
  EXPECT_EQ(BoxTexts(), expected);
}

}  // namespace
}  // namespace vorn
