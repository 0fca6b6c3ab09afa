#pragma once
// What a group of controls is added to a window with, row by row (the Session window lays its
// rows out, shell/session_window.h), so that a group can be built by a file that knows no more of
// the window than this.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace vorn {

class TComboBox;
enum class combo_kind : uint8_t;
class TEdit;
class TSlider;
class TStatic;
class TWindow;

class rows {
 public:
  // A button of a button row: its id, its text, its width and what a press does.
  struct button {
    int16_t Id;
    std::string_view Text;
    int16_t W;
    std::function<void()> Action;
  };

  // Starts a group of rows under a title.
  virtual void AddGroup(std::string_view title) = 0;
  // A row of a label and an edit field taking at most text_limit characters; returns the field.
  virtual TEdit* AddField(int16_t id, std::string_view label, std::string_view text,
                          int16_t text_limit) = 0;
  // A row of a label and a drop-down list showing up to `entries` entries, not typed in unless
  // kind says so; returns the list.
  virtual TComboBox* AddChoice(int16_t id, std::string_view label, int16_t entries, combo_kind kind,
                               int16_t text_limit) = 0;
  TComboBox* AddChoice(int16_t id, std::string_view label, int16_t entries) {
    return AddChoice(id, label, entries, combo_kind::drop_down_list, 0);
  }
  // A row of buttons, left to right. A button without an action answers what OnControl gives it.
  virtual void AddButtons(std::initializer_list<button> buttons) = 0;
  // A row holding a slider across the window; returns it.
  virtual TSlider* AddSlider(int16_t id) = 0;
  // A row of text across the window; returns it.
  virtual TStatic* AddText(int16_t id, std::string_view text) = 0;
  // The window the rows are added to, for its controls and their notifications.
  virtual TWindow& RowsWindow() = 0;

 protected:
  ~rows() = default;
};

}  // namespace vorn
