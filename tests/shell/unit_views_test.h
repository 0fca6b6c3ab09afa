#pragma once
// The fixture of the unit-view tests: the built-in experiment ("InputSet" 2 x 15, "OutputSet"
// 10 x 10, both with cells of side 25) with the window of "OutputSet" open, and the mouse as the
// user works it there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "shell/files_window.h"
#include "shell/main_window.h"
#include "shell/mouse.h"
#include "shell/set_control_window.h"
#include "shell/set_windows.h"
#include "shell/unit_hover_window.h"
#include "shell/unit_window.h"
#include "shell_test.h"

namespace vorn {

// One child control as a window's layout gives it.
struct child_layout {
  control_kind Kind;
  int16_t Id;
  const char* Text;
  int16_t X, Y, W, H;
};

// The window's children are exactly these, in creation order; every button is a default one.
template <size_t N>
void ExpectChildren(const TWindow& window, const child_layout (&layout)[N]) {
  const auto& controls = window.Controls();
  ASSERT_EQ(controls.size(), N);
  for (size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    const TControl& c = *controls[i];
    EXPECT_EQ(c.Kind(), layout[i].Kind);
    EXPECT_EQ(c.Id(), layout[i].Id);
    EXPECT_EQ(c.Text(), layout[i].Text);
    EXPECT_EQ(c.Attr.X, layout[i].X);
    EXPECT_EQ(c.Attr.Y, layout[i].Y);
    EXPECT_EQ(c.Attr.W, layout[i].W);
    EXPECT_EQ(c.Attr.H, layout[i].H);
    if (c.Kind() == control_kind::button) {
      EXPECT_TRUE(static_cast<const TButton&>(c).IsDefault());
    }
    if (c.Kind() == control_kind::combo_box) {
      const auto& combo = static_cast<const TComboBox&>(c);
      EXPECT_EQ(combo.ComboKind(), combo_kind::drop_down_list);
      EXPECT_FALSE(combo.IsSorted());
      EXPECT_EQ(combo.GetSelIndex(), -1);
    }
  }
}

class UnitViewsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    output_window_ = OpenSet("OutputSet");
    ASSERT_NE(output_window_, nullptr);
  }

  void TearDown() override {
    ShellTest::TearDown();
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  // A path in a directory of the test's own, removed when the test ends.
  std::string TempPath(const std::string& name) {
    if (dir_.empty()) {
      char pattern[] = "/tmp/vorn-units-XXXXXX";
      if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
    }
    return (dir_ / name).string();
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The Files window, opened on first use.
  TWindow* Files() {
    if (files_ == nullptr) files_ = Open(VornWindow::id_files, "Files");
    return files_;
  }
  // Types the name into the Files window and presses one of its buttons; the name stays there.
  void FilesButton(int16_t button, const std::string& name) {
    ASSERT_NE(Files(), nullptr);
    ASSERT_TRUE(Driver().Type(Files(), FilesWindow::id_name, name));
    ASSERT_TRUE(Driver().Press(Files(), button));
  }

  // Opens the window of a set of the experiment, or returns null.
  static SetWindow* OpenSet(const char* name) {
    for (int i = 0; i < currentset; ++i) {
      if (SetArray[i] != nullptr && std::string_view(SetArray[i]->Name) == name) {
        return OpenSetWindowOf(i);
      }
    }
    return nullptr;
  }

  SetWindow* OutputWindow() const { return output_window_; }
  static set* Output() { return FindSet("OutputSet"); }
  static unit* OutputUnit(int16_t i) { return SetMember(FindSet("OutputSet"), i); }

  // The middle of cell q of a 10-column grid of side 25 (pitch 24).
  static int16_t CellX(int q) { return static_cast<int16_t>(5 + (q % 10) * 24 + 12); }
  static int16_t CellY(int q) { return static_cast<int16_t>(5 + (q / 10) * 24 + 12); }

  // The mouse in a window, at message time `time`.
  bool Move(TWindow* window, uint16_t keys, int16_t x, int16_t y, int32_t time = 0) {
    return Driver().Mouse(window, msg_mouse_move, keys, x, y, time);
  }
  bool MoveToCell(uint16_t keys, int q, int32_t time = 0) {
    return Move(output_window_, keys, CellX(q), CellY(q), time);
  }
  bool PressCell(message_kind kind, uint16_t keys, int q, int32_t time) {
    return Driver().Mouse(output_window_, kind, keys, CellX(q), CellY(q), time);
  }
  // Two left presses 100 ms apart on cell q: opens the Unit control for its unit.
  UnitWindow* OpenUnitControlAt(int q, int32_t time = 10000) {
    PressCell(msg_left_button_down, key_left_button, q, time);
    PressCell(msg_left_button_down, key_left_button, q, time + 100);
    return open_unit_controls.Newest();
  }
  SetControlWindow* OpenSetControl(int32_t time = 10000) {
    PressCell(msg_right_button_down, key_right_button, 0, time);
    PressCell(msg_right_button_down, key_right_button, 0, time + 100);
    return open_set_controls.Newest();
  }

  // Types into a field as the user does; fields without an id are found by pointer.
  bool TypeInto(TWindow* window, const TControl* field, std::string_view text) {
    return App().Type(window->HWindow, field, text, 0);
  }

  // The hover window that U_Wind names, if it is a unit hover window.
  UnitWindow2* Hover() { return dynamic_cast<UnitWindow2*>(App().FindWindow(U_Wind)); }

 private:
  SetWindow* output_window_ = nullptr;
  TWindow* files_ = nullptr;
  std::filesystem::path dir_;
};

}  // namespace vorn
