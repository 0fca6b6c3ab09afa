// The seven child controls. Each lives in its parent window's client area at a fixed position and
// size, belongs to the window that made it, and reports to that window by its id.
//
// Supported: push buttons (default or plain), static texts, single- and multi-line edits with a
// limit on what the user may type, with or without a border, combo boxes of three kinds with
// sorted or unsorted lists, list boxes, check boxes, horizontal sliders over a range of whole
// numbers. Not supported: owner drawing, focus handling, keyboard navigation, colours.
//
// Setters called by the program change the control and tell the backend; they never notify the
// parent. What the user does arrives through TApplication's input operations, which change the
// control and then notify the parent (one path for the presenter and the headless driver alike).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace vorn {

class TWindow;

enum class control_kind : uint8_t {
  button,
  static_text,
  edit,
  combo_box,
  list_box,
  check_box,
  slider,
};

class TControl {
 public:
  TControl(TWindow* parent, control_kind kind, int16_t id, std::string_view text, int16_t x,
           int16_t y, int16_t w, int16_t h);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // Position and size in the parent's client area. They may be changed freely until the parent is
  // made; afterwards use SetGeometry so the backend learns of it.
  struct {
    int16_t X, Y, W, H;
  } Attr;
  void SetGeometry(int16_t x, int16_t y, int16_t w, int16_t h);

  control_kind Kind() const { return kind_; }
  int16_t Id() const { return id_; }
  TWindow* Parent() const { return parent_; }

  // The control's text: a button's or check box's caption, a static's text, an edit's contents,
  // a combo box's field (for a drop-down list: the selected entry).
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }
  // Copies at most max_chars - 1 characters and a terminator into buffer; returns the number of
  // characters copied. REQUIRES: max_chars >= 1.
  int GetText(char* buffer, int max_chars) const;

 protected:
  // Tells the backend that something of this control changed, if its window is on screen.
  void Changed();
  std::string text_;

 private:
  TWindow* parent_;
  control_kind kind_;
  int16_t id_;
};

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y, int16_t w,
          int16_t h, bool is_default);
  bool IsDefault() const { return is_default_; }
  // A stop button: clicked while a handler runs, it asks that handler to stop (see
  // TApplication::Interrupted) instead of notifying its window.
  void SetStops(bool stops) { stops_ = stops; }
  bool Stops() const { return stops_; }

 private:
  bool is_default_;
  bool stops_ = false;
};

class TStatic : public TControl {
 public:
  // text_limit is the longest text the static is meant for; longer texts are still shown.
  TStatic(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y, int16_t w,
          int16_t h, int16_t text_limit = 0);
};

class TEdit : public TControl {
 public:
  // text_limit is the most characters the user may type (0 = no limit). The program itself may
  // set longer texts.
  TEdit(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y, int16_t w,
        int16_t h, int16_t text_limit, bool multiline = false);
  int16_t TextLimit() const { return text_limit_; }
  bool IsMultiline() const { return multiline_; }
  // An edit is drawn with a border unless told otherwise; a borderless one reads like a label
  // that can still be typed into.
  bool HasBorder() const { return border_; }
  void SetBorder(bool shown);
  // A read-only edit shows a text the program keeps up to date; it takes no typing.
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);

 private:
  friend class TApplication;
  int16_t text_limit_;
  bool multiline_;
  bool border_ = true;
  bool read_only_ = false;
};

// Shared by list boxes and combo boxes: a list of texts and the selected entry (-1 when none).
class TListControl : public TControl {
 public:
  TListControl(TWindow* parent, control_kind kind, int16_t id, int16_t x, int16_t y, int16_t w,
               int16_t h, bool sorted);

  // Adds an entry: at the end, or at its place in alphabetical order for a sorted list.
  // Returns its index.
  int AddString(std::string_view text);
  void ClearList();
  int GetCount() const { return static_cast<int>(entries_.size()); }
  // The entry at index, or an empty text when there is none.
  const std::string& GetString(int index) const;
  const std::vector<std::string>& Entries() const { return entries_; }
  bool IsSorted() const { return sorted_; }

  int GetSelIndex() const { return selected_; }
  // Selects index (-1 or an index outside the list selects nothing); returns the new selection.
  virtual int SetSelIndex(int index);
  // The first entry that equals text exactly, or -1.
  int FindExact(std::string_view text) const;

 protected:
  std::vector<std::string> entries_;
  int selected_ = -1;

 private:
  bool sorted_;
};

class TListBox : public TListControl {
 public:
  TListBox(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h,
           bool sorted = false);
  // Copies the selected entry like TControl::GetText; returns -1 when nothing is selected.
  int GetSelString(char* buffer, int max_chars) const;
};

enum class combo_kind : uint8_t {
  simple,          // an edit field with its list always shown below it
  drop_down,       // an edit field with a list that drops down
  drop_down_list,  // a list that drops down; the field shows the chosen entry and is not typed in
};

class TComboBox : public TListControl {
 public:
  // h is the height of the field and its list together. text_limit is the most characters the
  // user may type into the field (0 = no limit).
  TComboBox(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h,
            combo_kind kind, int16_t text_limit, bool sorted = false);
  combo_kind ComboKind() const { return combo_kind_; }
  int16_t TextLimit() const { return text_limit_; }
  // Selecting an entry also puts it into the field.
  int SetSelIndex(int index) override;

 private:
  combo_kind combo_kind_;
  int16_t text_limit_;
};

class TCheckBox : public TControl {
 public:
  TCheckBox(TWindow* parent, int16_t id, std::string_view text, int16_t x, int16_t y, int16_t w,
            int16_t h);
  bool GetCheck() const { return checked_; }
  void SetCheck(bool checked);

 private:
  bool checked_ = false;
};

// A horizontal slider: a position within a range of whole numbers. The user's moves arrive as
// notify_scroll, the program's SetRange and SetPosition notify nobody; the position always lies
// within the range.
class TSlider : public TControl {
 public:
  TSlider(TWindow* parent, int16_t id, int16_t x, int16_t y, int16_t w, int16_t h);
  // An empty range (high below low) becomes low to low.
  void SetRange(int32_t low, int32_t high);
  int32_t Low() const { return low_; }
  int32_t High() const { return high_; }
  void SetPosition(int32_t position);
  int32_t Position() const { return position_; }

 private:
  int32_t low_ = 0;
  int32_t high_ = 0;
  int32_t position_ = 0;
};

}  // namespace vorn
